#include "game/backend/DetectorConexion.h"

#include "platform/base/Error.h"
#include "platform/services/ReachabilityChecker.h"

void DetectorConexion::awake() {
    disableUpdate();
    engine::ReachabilityChecker* checker = engine::ReachabilityChecker::currentOrNull();
    if (!checker) throw engine::Error("no reachability checker is running: the game cannot tell whether it is online");
    checker->useHttp204Method();
    // A second watch asks again; a check already under way goes on undisturbed.
    checker->startCheckingContinuously();
}
