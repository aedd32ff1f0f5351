/*
 * Answers typed reads from the in-memory map without converting between kinds: a key holding the
 * int 3 gives getFloat's fallback, not 3.0.
 */
#include "platform/store/MemoryPreferenceStore.h"

namespace engine {

std::int32_t MemoryPreferenceStore::getInt(const std::string& key, std::int32_t fallback) {
    return valueOfKind(values_, key, fallback);
}

float MemoryPreferenceStore::getFloat(const std::string& key, float fallback) {
    return valueOfKind(values_, key, fallback);
}

std::string MemoryPreferenceStore::getString(const std::string& key, const std::string& fallback) {
    return valueOfKind(values_, key, fallback);
}

}  // namespace engine
