// A preference store that lives in memory only (tests, and the fallback when no
// file can be had).
#pragma once

#include <map>
#include <variant>

#include "platform/store/PreferenceStore.h"

namespace engine {

// Keeps one value per key, and setting a key replaces its kind as well as its value: after setInt
// over a float, getFloat returns its fallback. Each setter and delete calls changed(), even when
// the contents stay the same, so the revision may rise without a real difference.
class MemoryPreferenceStore : public PreferenceStore {
  public:
    std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) override;
    float getFloat(const std::string& key, float fallback = 0.0f) override;
    std::string getString(const std::string& key, const std::string& fallback = "") override;
    void setInt(const std::string& key, std::int32_t value) override {
        values_[key] = value;
        changed();
    }
    void setFloat(const std::string& key, float value) override {
        values_[key] = value;
        changed();
    }
    void setString(const std::string& key, const std::string& value) override {
        values_[key] = value;
        changed();
    }
    bool hasKey(const std::string& key) override { return values_.count(key) > 0; }
    void deleteKey(const std::string& key) override {
        values_.erase(key);
        changed();
    }
    void deleteAll() override {
        values_.clear();
        changed();
    }
    // Nothing is written anywhere; the call is only counted, and deleteAll leaves that count as it
    // is.
    void save() override { ++saves_; }
    int saveCount() const { return saves_; }

  private:
    std::map<std::string, std::variant<std::int32_t, float, std::string>> values_;
    int saves_ = 0;
};

}  // namespace engine
