/*
 * Builds the settings in layers, each overwriting the one before: compiled defaults, then the
 * file, then the environment. Both later layers skip build-only keys. A lookup of an unknown key
 * gives an empty string, which getNumber treats like an empty value.
 */
#include "platform/core/Settings.h"

#include <cstdlib>
#include <fstream>

#include "BuildSettings.h"

namespace engine {

Settings Settings::fromBuild() {
    Settings s;
    for (const build::SettingDefault& d : build::kSettings) s.set(std::string(d.key), std::string(d.value));
    return s;
}

Settings Settings::load(const std::string& settingsFile) {
    Settings s = fromBuild();
    if (!settingsFile.empty()) s.loadFile(settingsFile);
    s.loadEnvironment();
    return s;
}

bool Settings::isBuildOnly(std::string_view key) {
    for (const build::SettingDefault& d : build::kSettings) {
        if (d.key == key) return d.buildOnly;
    }
    return false;
}

bool Settings::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // The first '=' splits the line, so "A = b=c" gives the key "A" and the value "b=c".
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(first, eq - first);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = line.substr(eq + 1);
        auto vfirst = value.find_first_not_of(" \t");
        value = vfirst == std::string::npos ? "" : value.substr(vfirst);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (!key.empty() && !isBuildOnly(key)) set(std::move(key), std::move(value));
    }
    return true;
}

void Settings::loadEnvironment() {
    // Only keys already in the map are looked up, so the file must be read first for the keys it
    // adds to be covered.
    for (auto& [key, value] : values_) {
        if (isBuildOnly(key)) continue;
        std::string name = "FIZZMARROW_" + key;
        if (const char* v = std::getenv(name.c_str())) value = v;
    }
    // The loop writes the values directly instead of through set, so the revision is raised here,
    // once, even when no variable was found.
    ++revision_;
}

std::string Settings::get(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? std::string() : it->second;
}

double Settings::getNumber(std::string_view key, double fallback) const {
    std::string v = get(key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The whole text has to parse: "2.5" gives 2.5, while "12px" stops at the 'p' and gives the
    // fallback.
    return (end && *end == '\0') ? d : fallback;
}

Settings& Settings::global() {
    static Settings s = fromBuild();
    return s;
}

}  // namespace engine
