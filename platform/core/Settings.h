// Settings: defaults compiled in by CMake, overridden at run time by a settings
// file (KEY=value lines, '#' starts a comment line) and then by the environment
// (FIZZMARROW_<KEY>). Secrets never live here. The keys and their defaults are one
// table in cmake/BuildSettings.cmake (the engine's, engine::setting::k<Key>) and
// game/GameSettings.cmake (the game's, game::setting::k<Key>).
//
// The product name is a build setting only: it names the store's one-time wipe key
// and the player's records on the service, so a name changed at run time would wipe
// every record at the next start. Neither the file nor the environment changes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "EngineSettingKeys.h"  // generated

namespace engine {

class Settings {
  public:
    // The build's defaults only.
    static Settings fromBuild();
    // The build's defaults, then the settings file (if it exists), then the environment.
    static Settings load(const std::string& settingsFile);

    // Reads KEY=value lines; returns false when the file cannot be read.
    bool loadFile(const std::string& path);
    // Takes FIZZMARROW_<KEY> from the environment for every key known so far.
    void loadEnvironment();
    // The keys that only the build sets (the product name).
    static bool isBuildOnly(std::string_view key);

    Settings() = default;
    Settings(const Settings&) = default;
    Settings(Settings&&) = default;
    Settings& operator=(const Settings& other) {
        values_ = other.values_;
        ++revision_;
        return *this;
    }
    Settings& operator=(Settings&& other) noexcept {
        values_ = std::move(other.values_);
        ++revision_;
        return *this;
    }
    ~Settings() = default;

    std::string get(std::string_view key) const;
    double getNumber(std::string_view key, double fallback) const;
    void set(std::string key, std::string value) {
        values_[std::move(key)] = std::move(value);
        ++revision_;
    }
    // Counts the changes to any settings in the run: what was read from them still
    // holds while it is the same.
    static std::uint64_t revision() { return revision_; }
    bool has(std::string_view key) const { return values_.find(std::string(key)) != values_.end(); }

    // The settings in force for the whole program (the engine sets them at start).
    static Settings& global();

  private:
    std::map<std::string, std::string> values_;
    static inline std::uint64_t revision_ = 0;
};

}  // namespace engine
