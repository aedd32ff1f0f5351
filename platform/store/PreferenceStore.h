// The preference store: 32-bit integers, 32-bit floats and texts under text keys.
// A missing key reads as the getter's default (0, 0.0 or the empty text), and so
// does a key that holds a value of another kind.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

class PreferenceStore {
  public:
    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) : serial_(++made_) {}
    PreferenceStore& operator=(const PreferenceStore&) {
        changed();
        return *this;
    }
    virtual ~PreferenceStore() = default;

    // One number for each store made in the run, and a count of the changes to what
    // it holds: a reader may keep what it read while both are the same.
    std::uint64_t serial() const { return serial_; }
    std::uint64_t revision() const { return revision_; }

    virtual std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) = 0;
    virtual float getFloat(const std::string& key, float fallback = 0.0f) = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback = "") = 0;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    // Writes everything set so far to storage at once.
    virtual void save() = 0;

  protected:
    // Every store calls it whenever what it holds may have changed.
    void changed() { ++revision_; }

    // The getters' one rule, over a store's map of key to value of one kind: the value
    // when it is of the getter's kind T, otherwise (no key, another kind) the fallback.
    template <typename T, typename Values>
    static T valueOfKind(const Values& values, const std::string& key, T fallback) {
        auto it = values.find(key);
        if (it == values.end()) return fallback;
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return fallback;
    }

  private:
    static inline std::uint64_t made_ = 0;
    std::uint64_t serial_ = ++made_;
    std::uint64_t revision_ = 0;
};

}  // namespace engine
