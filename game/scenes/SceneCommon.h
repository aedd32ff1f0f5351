// Pieces every scene builder shares: the camera, the sound player, the palette.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace SceneCommon {

// Anchor points (0..1 of the parent, y up) the builders pin their widgets to.
inline constexpr engine::Vec2 kTop{0.5f, 1.0f};
inline constexpr engine::Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr engine::Vec2 kTopRight{1.0f, 1.0f};
inline constexpr engine::Vec2 kCentre{0.5f, 0.5f};
inline constexpr engine::Vec2 kBottom{0.5f, 0.0f};
inline constexpr engine::Vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr engine::Vec2 kBottomRight{1.0f, 0.0f};

inline constexpr engine::Color kInk = engine::Color::hex(0x3a1450);
inline constexpr engine::Color kCream = engine::Color::hex(0xfff6e8);
inline constexpr engine::Color kGold = engine::Color::hex(0xffd23f);

// The world camera framed on the board, the board centred between bandTop
// (reference pixels from the screen's top) and the bottom of the screen.
engine::SceneObject& boardCamera(engine::Engine& e, float bandTop);
// A sound player with every clip, and the background track beside it; only the first
// of each made in the process stays.
engine::SceneObject& soundPlayer(engine::Engine& e);

// The background track's clip and how loud its voice plays: a bed of fizz well under
// the music.
inline constexpr const char* kBackgroundTrack = "Fizz";
inline constexpr float kBackgroundTrackVolume = 0.25f;

}  // namespace SceneCommon
