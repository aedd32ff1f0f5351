#include "game/ui/ReduceMotion.h"

#include "game/GameSettings.h"
#include "game/records/PrefKeys.h"
#include "platform/core/Settings.h"
#include "platform/store/Prefs.h"

bool ReduceMotion::on() {
    if (engine::Prefs::bound() && engine::Prefs::hasKey(PrefKeys::kReduceMotion))
        return engine::Prefs::getInt(PrefKeys::kReduceMotion) == 1;
    return engine::Settings::global().get(game::setting::kReduceMotion) == "1";
}

void ReduceMotion::set(bool on) {
    engine::Prefs::setInt(PrefKeys::kReduceMotion, on ? 1 : 0);
    engine::Prefs::save();
}
