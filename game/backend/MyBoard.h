// Reports the player's progress to the game services' leaderboard: one operation that
// signs the local player in and, when the player is signed in at that moment, reports
// the best level reached as the score. A control of the scene calls it.
#pragma once

#include <string>

#include "platform/core/Component.h"

class MyBoard : public engine::Component {
  public:
    static inline const std::string kDefaultLeaderboard = "LeaderBoard_Fizzmarrow";
    static constexpr const char* kSignedIn = "You've successfully logged in";
    static constexpr const char* kSignInFailed = "Login failed for some reason";

    std::string leaderboard = kDefaultLeaderboard;

    // The board that GetIntance hands out; none until one is made, and none again once
    // it is destroyed with its scene.
    static inline MyBoard* intance = nullptr;
    // intance, made first (on a scene object of its own) when there is none.
    static MyBoard* GetIntance();

    MyBoard() { disableUpdate(); }
    void awake() override;
    void onDestroy() override;

    // Asks for the sign-in, then checks at once (without waiting for it) whether the
    // player is signed in, and only then reports the best level. So the first call of a
    // process normally only signs in. Throws engine::Error when no game services are bound.
    void UpLeaderBoad();
};
