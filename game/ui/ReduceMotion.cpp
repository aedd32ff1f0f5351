#include "game/ui/ReduceMotion.h"

#include <cstdint>

#include "game/GameSettings.h"
#include "game/records/PrefKeys.h"
#include "platform/core/Settings.h"
#include "platform/store/Prefs.h"

namespace {
// Every piece asks every frame: the answer is kept for as long as the store in force,
// what it holds and the settings stay as they were when it was read.
struct Answer {
    bool known = false;
    bool on = false;
    std::uint64_t store = 0;  // the bound store's serial, 0 for none
    std::uint64_t storeRevision = 0;
    std::uint64_t settingsRevision = 0;
};
Answer gAnswer;
}  // namespace

bool ReduceMotion::on() {
    engine::PreferenceStore* store = engine::Prefs::currentOrNull();
    const std::uint64_t serial = store ? store->serial() : 0;
    const std::uint64_t revision = store ? store->revision() : 0;
    const std::uint64_t settings = engine::Settings::revision();
    if (gAnswer.known && gAnswer.store == serial && gAnswer.storeRevision == revision &&
        gAnswer.settingsRevision == settings)
        return gAnswer.on;
    bool on = false;
    if (store && store->hasKey(PrefKeys::kReduceMotion)) {
        on = store->getInt(PrefKeys::kReduceMotion) == 1;
    } else {
        on = engine::Settings::global().get(game::setting::kReduceMotion) == "1";
    }
    gAnswer = Answer{true, on, serial, revision, settings};
    return on;
}

void ReduceMotion::set(bool on) {
    gAnswer.known = false;
    engine::Prefs::setInt(PrefKeys::kReduceMotion, on ? 1 : 0);
    engine::Prefs::save();
}
