// A board on the real engine, drawn offscreen: the candy templates, a camera, and a
// random range that lays out the kinds a test asks for.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardGeometry.h"
#include "game/board/BoardLook.h"
#include "game/board/GameControll.h"
#include "game/board/Keo.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "platform/core/Engine.h"
#include "support/OffscreenFixture.h"

namespace boardtest {

constexpr float kFrame = 1.0f / 60.0f;

// Template indices in resource order.
enum Kind { Dau = 0, Dua = 1, Hanh = 2, Ngo = 3, Ot = 4, Tao = 5 };

class BoardFixture : public testsupport::OffscreenFixture {
  protected:
    void SetUp() override {
        GameData::resetForTests();
        openEngine();
        GameAssets::load(e());
        e().random().setSource([this](int lo, int hi) {
            if (queue_.empty()) return fill_ >= 0 ? fill_ : lo + (counter_++ % (hi - lo));
            int v = queue_.front();
            queue_.pop_front();
            return v;
        });
        SceneCommon::soundPlayer(e());
        SceneCommon::boardCamera(e(), 0.0f);
        step();
    }

    void TearDown() override {
        closeEngine();
        GameData::resetForTests();
    }

    // Kinds for the next pieces, in the order they are made (rows from the bottom,
    // each row from the left); after them every piece is `fill` (or a cycle if -1).
    void nextKinds(const std::vector<int>& kinds, int fill = -1) {
        queue_.assign(kinds.begin(), kinds.end());
        fill_ = fill;
    }
    // A 9 x 7 layout written top row first, as it looks on screen.
    void layoutKinds(const std::vector<std::string>& rowsTopFirst, int fill = -1) {
        std::vector<int> kinds;
        for (auto it = rowsTopFirst.rbegin(); it != rowsTopFirst.rend(); ++it) {
            for (char ch : *it) kinds.push_back(kindOf(ch));
        }
        nextKinds(kinds, fill);
    }
    static int kindOf(char ch) {
        switch (ch) {
            case 'D':
                return Dau;
            case 'U':
                return Dua;
            case 'H':
                return Hanh;
            case 'N':
                return Ngo;
            case 'O':
                return Ot;
            default:
                return Tao;
        }
    }

    // A level and its board controller, laid out at once (no countdown).
    GameControll& board(int seconds = 60) {
        GameData::TimePlay = seconds;
        GameData::prepareLevel(BoardGeometry::kRows, BoardGeometry::kCellSize);
        auto& o = e().createObject("GameManager");
        GameControll& b = o.addComponent<GameControll>();
        step();  // layout before the first step
        return b;
    }

    Keo& keo(GameControll& b, int r, int c) {
        engine::SceneObject* o = b.Keos[r][c].get();
        EXPECT_NE(o, nullptr) << "cell " << r << "," << c;
        return *o->getComponent<Keo>();
    }
    std::string kindAt(GameControll& b, int r, int c) { return keo(b, r, c).type; }

    // Taps the piece of a cell through the pointer, where it is drawn now.
    void tapCell(GameControll& b, int r, int c) {
        engine::SceneObject* o = b.Keos[r][c].get();
        ASSERT_NE(o, nullptr);
        e().input().queueTap(BoardLook::worldToScreen(e(), o->transform().position()));
        step();
    }
    // Lets every piece reach its home.
    void settle() { wait(1.5f); }

    std::deque<int> queue_;
    int fill_ = -1;
    int counter_ = 0;
};

}  // namespace boardtest
