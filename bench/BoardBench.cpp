// The board without drawing: one whole frame of a busy board, and one group search
// with the refill pass and the move check that follow a clear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/board/AutoPlayer.h"
#include "game/board/BoardGeometry.h"
#include "game/board/GameControll.h"
#include "game/board/Keo.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SceneCommon.h"
#include "game/state/GameData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Display.h"

namespace {

// Every step is a frame's worth of time, as the game's own loop makes them: the board
// starts timed routines each frame, and only time passing retires them.
constexpr float kFrame = 1.0f / 60;

struct Board {
    Board() {
        engine::Log::setEcho(false);
        engine::DisplayOptions opt;
        opt.headless = true;
        display = std::make_unique<engine::Display>(opt);
        e.resources().setAssetFolder(FZ_BINARY_DIR "/assets");
        GameAssets::load(e);
        e.random().seed(11);
        SceneCommon::soundPlayer(e);
        GameData::TimePlay = 100000;
        GameData::prepareLevel(BoardGeometry::kRows, BoardGeometry::kCellSize);
        board = &e.createObject("GameManager").addComponent<GameControll>();
        for (int i = 0; i < 120; ++i) e.step(kFrame);  // laid out and landed
    }
    ~Board() { GameData::resetForTests(); }
    engine::Engine e;
    std::unique_ptr<engine::Display> display;
    GameControll* board = nullptr;
};

void BM_BoardFrame(benchmark::State& state) {
    Board b;
    int frame = 0;
    for (auto _ : state) {
        // A clear every half second, as a quick player makes them; the refill follows by itself.
        if (++frame % 30 == 0 && b.board->click) {
            auto groups = AutoPlayer::groups(*b.board);
            if (!groups.empty()) b.board->tapPiece(*b.board->Keos[groups[0].row][groups[0].column].get());
        }
        b.e.step(kFrame);
    }
    state.counters["pieces"] = static_cast<double>(b.e.findAllWithTag("keo").size());
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

// Timed by hand around the clear alone: pausing the library's timers costs two reads
// of the CPU clock (system calls) per clear, as long as a third of the clear itself.
void BM_SearchAndRefill(benchmark::State& state) {
    Board b;
    GameControll& g = *b.board;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto groups = AutoPlayer::groups(g);
        if (groups.empty()) {
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            g.restart();
            for (int i = 0; i < 120; ++i) b.e.step(kFrame);
            continue;
        }
        engine::SceneObject* first = g.Keos[groups[0].row][groups[0].column].get();
        Keo* k = first->getComponent<Keo>();
        g.listKeos.clear();
        g.checkKeo(first, k->Row, k->Column, k->type);
        for (auto& h : g.listKeos) {
            Keo* m = h->getComponent<Keo>();
            g.Keos[m->Row][m->Column] = {};
            g.putAway(*h.get());
        }
        g.refill();
        g.CheckAfterUpdateList();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        b.e.step(kFrame);  // the cleared pieces go, as they would in the next frame
    }
}
BENCHMARK(BM_SearchAndRefill)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The parts alone, to see where the time of a clear goes.
void BM_GroupSearch(benchmark::State& state) {
    Board b;
    GameControll& g = *b.board;
    auto groups = AutoPlayer::groups(g);
    engine::SceneObject* start = g.Keos[groups[0].row][groups[0].column].get();
    Keo* k = start->getComponent<Keo>();
    for (auto _ : state) {
        g.listKeos.clear();
        g.checkKeo(start, k->Row, k->Column, k->type);
        for (auto& h : g.listKeos) h->getComponent<Keo>()->addtoList = false;
    }
}
BENCHMARK(BM_GroupSearch)->Unit(benchmark::kMicrosecond);

void BM_BotGroupListing(benchmark::State& state) {
    Board b;
    for (auto _ : state) benchmark::DoNotOptimize(AutoPlayer::groups(*b.board));
}
BENCHMARK(BM_BotGroupListing)->Unit(benchmark::kMicrosecond);

void BM_MoveCheck(benchmark::State& state) {
    Board b;
    for (auto _ : state) b.board->CheckAfterUpdateList();
}
BENCHMARK(BM_MoveCheck)->Unit(benchmark::kMicrosecond);

void BM_NewPiece(benchmark::State& state) {
    Board b;
    for (auto _ : state) {
        auto& o = b.board->newKeo(nullptr, 8, 3);
        state.PauseTiming();
        b.board->putAway(o);
        b.e.step(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewPiece)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
