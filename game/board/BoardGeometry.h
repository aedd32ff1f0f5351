// Where the board lies: 9 rows by 7 columns of candies in the world, row 0 at the
// bottom and column 0 at the left, and where the board screen shows it. Whatever
// lays out, frames, clips or draws the board reads it from here; the board
// controller's constants and the level state start from these values.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Display.h"

namespace BoardGeometry {

inline constexpr int kRows = 9;
inline constexpr int kColumns = 7;
// A candy's scale. Its art is one world unit across at scale 1, so this is also the
// side of a cell.
inline constexpr float kCellSize = 0.38f;
// The gap between two neighbouring cells.
inline constexpr float kSpacing = 0.085f;
// The centre of the cell at row 0, column 0.
inline constexpr float kOriginX = -1.073f;
inline constexpr float kOriginY = -1.376f;
// From one cell's centre to the next one's.
inline constexpr float kPitch = kCellSize + kSpacing;
// The frame's rim around the lattice of cells, as its art draws it: 24 px of rim
// against 80 px a cell.
inline constexpr float kRim = kPitch * 24.0f / 80.0f;

// The centre of a cell.
constexpr engine::Vec2 cellCentre(int row, int column) {
    return {kOriginX + kPitch * static_cast<float>(column), kOriginY + kPitch * static_cast<float>(row)};
}

// World rectangles are given by their lower-left corner (x, y up) and size.

// From the outer edge of the first candy to the outer edge of the last.
constexpr engine::RectF cells() {
    return {kOriginX - kCellSize / 2, kOriginY - kCellSize / 2, kPitch * (kColumns - 1) + kCellSize,
            kPitch * (kRows - 1) + kCellSize};
}

// The frame drawn around the board: a whole pitch a cell, and the rim.
constexpr engine::RectF frame() {
    return {kOriginX - kPitch / 2 - kRim, kOriginY - kPitch / 2 - kRim, kPitch * kColumns + 2 * kRim,
            kPitch * kRows + 2 * kRim};
}

// Where the cells show on the reference screen (720 x 1280 pixels, y down): 600 px
// across and centred across, the frame centred from top to bottom in the band
// between bandTop and bandBottom.
constexpr engine::RectF onScreen(float bandTop, float bandBottom = engine::Display::kReferenceHeight) {
    constexpr float kWidth = 600.0f;
    constexpr float kHeight = kWidth * cells().h / cells().w;
    // The frame and the cells share their centre.
    const float centreY = (bandTop + bandBottom) / 2;
    return {(engine::Display::kReferenceWidth - kWidth) / 2, centreY - kHeight / 2, kWidth, kHeight};
}

}  // namespace BoardGeometry
