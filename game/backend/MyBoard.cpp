/*
 * Keeps one shared board, made on demand and forgotten when destroyed, through which the stored
 * best level goes to the leaderboard.
 */
#include "game/backend/MyBoard.h"

#include "game/records/PlayerPrefsControll.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/GameServices.h"

MyBoard* MyBoard::GetIntance() {
    if (!intance) engine::Engine::current().createObject("MyBoard").addComponent<MyBoard>();
    return intance;
}

void MyBoard::awake() {
    // A second board leaves the first in place.
    if (!intance) intance = this;
}

void MyBoard::onDestroy() {
    if (intance == this) intance = nullptr;
}

void MyBoard::UpLeaderBoad() {
    engine::GameServices* services = engine::GameServices::currentOrNull();
    if (!services) throw engine::Error("no game services are bound");
    services->signIn([](bool success) { engine::Log::info(success ? kSignedIn : kSignInFailed); });
    if (!services->isSignedIn()) return;
    // The empty handler drops the result, so a failed report passes without a message.
    services->reportScore(PlayerPrefsControll::GetBest(), leaderboard, [](bool) {});
}
