/*
 * Saves the bound preferences on focus loss and on quit, registered with the engine for its whole
 * lifetime.
 */
#include "platform/store/PrefsFlush.h"

#include "platform/store/Prefs.h"

namespace engine {

PrefsFlush::PrefsFlush(Engine& engine) : engine_(engine) { engine_.addSystem(this); }

PrefsFlush::~PrefsFlush() { engine_.removeSystem(this); }

void PrefsFlush::focusChanged(Engine&, bool focused) {
    if (!focused) Prefs::saveIfBound();
}

void PrefsFlush::applicationQuit(Engine&) { Prefs::saveIfBound(); }

}  // namespace engine
