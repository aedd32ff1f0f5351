/*
 * Reads values from the in-memory map, giving the fallback for a missing key or one of another
 * kind.
 */
#include "platform/store/MemoryPreferenceStore.h"

namespace engine {

std::int32_t MemoryPreferenceStore::getInt(const std::string& key, std::int32_t fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Kinds are not converted: a float 3.0 read here with fallback 7 gives 7.
    if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return fallback;
}

float MemoryPreferenceStore::getFloat(const std::string& key, float fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string MemoryPreferenceStore::getString(const std::string& key, const std::string& fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

}  // namespace engine
