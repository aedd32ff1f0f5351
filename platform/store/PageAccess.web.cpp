// The page's read of the store, for its tests and for a player's support request:
// the stored text or whole number of a key as the store holds it (encrypted values
// stay encrypted).
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/store/Prefs.h"

extern "C" EMSCRIPTEN_KEEPALIVE char* fz_pref_text(const char* key) {
    std::string value;
    if (engine::Prefs::bound() && engine::Prefs::hasKey(key)) value = engine::Prefs::getString(key);
    auto* out = static_cast<char*>(std::malloc(value.size() + 1));
    if (out) std::memcpy(out, value.c_str(), value.size() + 1);
    return out;
}

extern "C" EMSCRIPTEN_KEEPALIVE int fz_pref_int(const char* key) {
    return engine::Prefs::bound() ? engine::Prefs::getInt(key, 0) : 0;
}
