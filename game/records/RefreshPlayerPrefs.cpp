/*
 * Looks for a marker key built from the product name and, when it is missing, empties the store
 * before writing the marker and both sound switches, since deleteAll would erase them.
 */
#include "game/records/RefreshPlayerPrefs.h"

#include "game/records/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"

void RefreshPlayerPrefs::start() {
    using engine::Prefs;
    const std::string key = PrefKeys::restarted(engine().application().productName());
    if (Prefs::hasKey(key)) return;
    Prefs::deleteAll();
    Prefs::setInt(key, 1);
    Prefs::setInt(PrefKeys::kMusicPlayer, 1);
    Prefs::setInt(PrefKeys::kSoundPlayer, 1);
}
