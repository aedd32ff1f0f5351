// The store the game uses, reached from anywhere (static game code included).
// The game binds its store while it runs (a Prefs::Binding); tests bind an in-memory or a file store.
#pragma once

#include "platform/core/Locator.h"
#include "platform/store/PreferenceStore.h"

namespace engine {

class Prefs : public Locator<PreferenceStore, Prefs> {
  public:
    static bool bound() { return currentOrNull() != nullptr; }
    // Throws engine::Error when no store is bound.
    static PreferenceStore& store();

    static std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) {
        return store().getInt(key, fallback);
    }
    static float getFloat(const std::string& key, float fallback = 0.0f) { return store().getFloat(key, fallback); }
    static std::string getString(const std::string& key, const std::string& fallback = "") {
        return store().getString(key, fallback);
    }
    static void setInt(const std::string& key, std::int32_t v) { store().setInt(key, v); }
    static void setFloat(const std::string& key, float v) { store().setFloat(key, v); }
    static void setString(const std::string& key, const std::string& v) { store().setString(key, v); }
    static bool hasKey(const std::string& key) { return store().hasKey(key); }
    static void deleteKey(const std::string& key) { store().deleteKey(key); }
    static void deleteAll() { store().deleteAll(); }
    static void save() { store().save(); }
    // For PrefsFlush at focus loss and quit: a flush when a store is bound.
    static void saveIfBound() {
        if (PreferenceStore* store = currentOrNull()) store->save();
    }
};

}  // namespace engine
