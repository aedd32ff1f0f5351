// Which scenes the game has: each one's build index and name. Every controller that
// opens a scene names it from here, and the scene table registers exactly these
// (game/scenes/Scenes.cpp), so a number or a name is written once.
#pragma once

#include <array>

namespace SceneIds {

struct Id {
    int index;
    const char* name;
};

// The splash opens the menu: it is the next build index after its own.
inline constexpr Id kSplash{0, "Splash"};
inline constexpr Id kMap{1, "Map"};
inline constexpr Id kMainGame{2, "MainGame"};
inline constexpr Id kOptions{3, "Options"};
inline constexpr Id kCrypto{4, "Crypto"};
inline constexpr Id kWithdraw{5, "Withdraw"};

inline constexpr std::array kAll{kSplash, kMap, kMainGame, kOptions, kCrypto, kWithdraw};

}  // namespace SceneIds
