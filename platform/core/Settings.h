// Settings: defaults compiled in by CMake, overridden at run time by a settings
// file (KEY=value lines, '#' starts a comment line) and then by the environment
// (FIZZMARROW_<KEY>). Secrets never live here.
//
// The product name is a build setting only: it names the store's one-time wipe key
// and the player's records on the service, so a name changed at run time would wipe
// every record at the next start. Neither the file nor the environment changes it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

namespace setting {
inline constexpr const char* kHost = "HOST";
inline constexpr const char* kFrontendWeb = "FRONTEND_WEB";
inline constexpr const char* kBlockExplorer = "BLOCK_EXPLORER";
inline constexpr const char* kStoreBase = "STORE_BASE";
inline constexpr const char* kDeveloperPage = "DEVELOPER_PAGE";
inline constexpr const char* kAdGameId = "AD_GAME_ID";
inline constexpr const char* kFallbackKey = "FALLBACK_KEY";
inline constexpr const char* kProductName = "PRODUCT_NAME";
inline constexpr const char* kVersion = "VERSION";
inline constexpr const char* kPackageId = "PACKAGE_ID";
inline constexpr const char* kReachabilityUrl = "REACHABILITY_URL";
inline constexpr const char* kHttpConnectTimeout = "HTTP_CONNECT_TIMEOUT";
inline constexpr const char* kHttpStallTimeout = "HTTP_STALL_TIMEOUT";
inline constexpr const char* kBrowserOpener = "BROWSER_OPENER";
inline constexpr const char* kLanguage = "LANGUAGE";
// "1": less motion when the player has not chosen in the options.
inline constexpr const char* kReduceMotion = "REDUCE_MOTION";
// The name the player shows on the leaderboards; empty: one made from the installation.
inline constexpr const char* kPlayerName = "PLAYER_NAME";
}  // namespace setting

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

    std::string get(std::string_view key) const;
    double getNumber(std::string_view key, double fallback) const;
    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    bool has(std::string_view key) const { return values_.find(std::string(key)) != values_.end(); }

    // The settings in force for the whole program (the engine sets them at start).
    static Settings& global();

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace engine
