// Pieces every scene builder shares: the camera, the sound player, the palette.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace SceneCommon {

inline constexpr engine::Color kInk = engine::Color::hex(0x3a1450);
inline constexpr engine::Color kCream = engine::Color::hex(0xfff6e8);
inline constexpr engine::Color kGold = engine::Color::hex(0xffd23f);

// The world camera framed on the board.
engine::SceneObject& boardCamera(engine::Engine& e);
// A sound player with every clip; only the first one made in the process stays.
engine::SceneObject& soundPlayer(engine::Engine& e);

}  // namespace SceneCommon
