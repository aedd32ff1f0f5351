/*
 * Moves a ring over the board by keyboard and taps the piece under it. Each update first hides the
 * ring if the pointer is down or has moved, then takes the plain key presses in order, and last
 * places the ring and shows or hides it. The keys change row and column, and the ring's position
 * is worked out from them again in each update that finds a board. A tap goes through the board's
 * own tapPiece.
 */
#include "game/board/BoardCursor.h"

#include <algorithm>

#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/board/Keo.h"
#include "game/state/GameData.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace {
// Above the pieces and their bursts.
constexpr int kCursorOrder = 8;
// A little larger than a cell, so the ring frames the piece.
constexpr float kCursorSize = 1.12f;
}  // namespace

void BoardCursor::awake() {
    look_ = &gameObject().addComponent<engine::SpriteRenderer>(
        engine().resources().require<engine::Sprite>("art/ui/boardCursor", "sprite"), kCursorOrder);
    // Stays hidden until update has handled a key.
    look_->setEnabled(false);
    row = GameControll::Row / 2;
    column = GameControll::Column / 2;
}

GameControll* BoardCursor::board() const { return engine().findObjectOfType<GameControll>(); }

engine::Vec3 BoardCursor::cellPosition(const GameControll& b) const {
    // The home of the cell, from any piece's size (every piece has the same).
    for (const auto& line : b.Keos) {
        for (const auto& cell : line) {
            const engine::SceneObject* o = cell.get();
            const Keo* k = o ? o->getComponent<Keo>() : nullptr;
            if (!k) continue;
            const engine::Vec3 e = k->extents();
            // Neighbouring homes are one pitch apart: with a half-width of 0.3 and a spacing of
            // 0.1, column 2 lies 1.4 right of startPointX.
            return {GameControll::startPointX + (2.0f * e.x + GameControll::Spacing) * static_cast<float>(column),
                    GameControll::startPointY + (2.0f * e.y + GameControll::Spacing) * static_cast<float>(row), 0.0f};
        }
    }
    return GameData::vecReset;
}

engine::Vec2 BoardCursor::keyboardPoint() const {
    engine::Camera* camera = engine::Camera::main();
    engine::Display* display = engine::Display::current();
    if (!camera || !display) return {-1.0f, -1.0f};
    const GameControll* b = board();
    return camera->worldToScreenPoint(*display, b ? cellPosition(*b) : GameData::vecReset);
}

void BoardCursor::place(const GameControll& b) {
    transform().setPosition(cellPosition(b));
    float pitch = 0.0f;
    for (const auto& line : b.Keos) {
        for (const auto& cell : line) {
            if (const engine::SceneObject* o = cell.get(); o && pitch == 0.0f)
                if (const Keo* k = o->getComponent<Keo>()) pitch = 2.0f * k->extents().x + GameControll::Spacing;
        }
    }
    // Both axes scale by the width: a pitch of 0.7 and a sprite 1.4 wide give 1.12 x 0.7 / 1.4 =
    // 0.56. Without pieces the pitch stays 0 and the old scale is kept.
    if (look_ && look_->sprite() && pitch > 0.0f) {
        const float s = kCursorSize * pitch / look_->sprite()->worldSize().x;
        transform().setLocalScale({s, s, 1.0f});
    }
}

void BoardCursor::update() {
    auto& in = engine().input();
    // Comes before the keys, so a key handled in the same frame shows the ring again.
    if (in.pointerDownRaw() || !(in.pointerPosition() == lastPointer_)) shown_ = false;
    lastPointer_ = in.pointerPosition();
    GameControll* b = board();
    const bool playing = b && !GameControll::isGameOver && !GameControll::isPause;
    // The keyboard focus left these keys to the board (no panel over it).
    for (std::size_t i = 0; playing && i < in.textEvents().size();) {
        const engine::TextEvent& e = in.textEvents()[i];
        if (e.kind != engine::TextEvent::Kind::kKey || e.modifiers != engine::kModNone) {
            ++i;
            continue;
        }
        bool used = true;
        switch (e.key) {
            case engine::Key::kUp:
                // Rows count from the bottom, so up adds one; the ring stops at the edges.
                row = std::min(row + 1, GameControll::Row - 1);
                break;
            case engine::Key::kDown:
                row = std::max(row - 1, 0);
                break;
            case engine::Key::kLeft:
                column = std::max(column - 1, 0);
                break;
            case engine::Key::kRight:
                column = std::min(column + 1, GameControll::Column - 1);
                break;
            case engine::Key::kSpace:
            case engine::Key::kEnter:
                // As the pointer's tap: only while the board takes taps.
                if (b->click && row < static_cast<int>(b->Keos.size()) &&
                    column < static_cast<int>(b->Keos[row].size())) {
                    // On an empty cell the press does nothing but is still consumed.
                    if (engine::SceneObject* piece = b->Keos[row][column].get())
                        if (piece->compareTag("keo")) b->tapPiece(*piece);
                }
                break;
            default:
                used = false;
                break;
        }
        if (!used) {
            ++i;
            continue;
        }
        shown_ = true;
        // The next event slides into index i, so advancing i here would skip it.
        in.eraseTextEvent(i);
    }
    if (b) place(*b);
    // A pause hides the ring but keeps shown_, so it returns with play unless the pointer was used
    // meanwhile.
    if (look_) look_->setEnabled(shown_ && playing);
}
