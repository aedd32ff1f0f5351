// One board-like frame (63 candy sprites, 10 texts, 5 images) through the engine
// layer on the software renderer at 720 x 1280, against the floor: a bare SDL2
// loop that copies the same 78 textures to the same places and presents.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardGeometry.h"
#include "game/state/CandyKinds.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UiFactory.h"

using namespace engine;

namespace {

// Compares the time of one engine frame with that of a plain SDL loop drawing a like scene on the
// same renderer. Main builds the Board and publishes it through gBoard, which both benchmarks
// read; the engine one steps and presents it, and the bare one makes its own textures on the
// Board's renderer and copies them. The reporter collects both times by name and prints their
// ratio at the end. The Board must outlive the benchmarks, and its engine is shut down before it
// is destroyed.
const std::string kAssets = std::string(FZ_SOURCE_DIR) + "/assets/";
const std::string kArt = kAssets + "art/";

struct Board {
    Engine engine;
    // Members are built in this order, and stage takes references to the two above it, so it must
    // stay last.
    Display display{{"bench", 720, 1280, true}};
    Stage stage{engine, display};
    // What the frame drew, for the bare loop to copy: texture, destination.
    Board() {
        SceneObject& camObj = engine.createObject("cam");
        // Where the board screen showed the board before it was centred under its top bar,
        // so the figures compare with earlier runs.
        camObj.addComponent<Camera>().frame(BoardGeometry::cells(),
                                            BoardGeometry::onScreen(Display::kReferenceHeight * 0.08f));
        std::vector<std::shared_ptr<Sprite>> candies;
        for (const CandyKind& k : CandyKinds::kAll) {
            candies.push_back(Sprite::load(kAssets + std::string(k.sprite) + ".svg", 1.12f));
        }
        for (int r = 0; r < BoardGeometry::kRows; ++r) {
            for (int c = 0; c < BoardGeometry::kColumns; ++c) {
                SceneObject& p = engine.createObject("dau");
                // Kinds repeat along the diagonals and the pieces share one sprite per kind: with
                // six kinds, row 2, column 5 takes 7 % 6 = 1.
                p.addComponent<SpriteRenderer>(candies[static_cast<std::size_t>(r + c) % candies.size()]);
                constexpr float kScale = BoardGeometry::kCellSize;
                p.transform().setLocalScale({kScale, kScale, kScale});
                const Vec2 at = BoardGeometry::cellCentre(r, c);
                p.transform().setLocalPosition({at.x, at.y, 0});
            }
        }
        SceneObject& canvas = ui::canvas(engine, "Canvas");
        auto panel = Sprite::load(kArt + "ui/buttonWide.svg");
        for (int i = 0; i < 5; ++i) {
            ui::image(engine, canvas, "img", panel, {0, 1}, {100.0f + 130.0f * i, -60}, {120, 60});
        }
        // Integer division makes two columns of five lines: i = 7 is column 1, row 3, so x = 420
        // and y = 160.
        for (int i = 0; i < 10; ++i) {
            ui::text(engine, canvas, "txt", "Score " + std::to_string(1000 * i), 30, {0, 0},
                     {120.0f + 300.0f * (i % 2), 40.0f + 40.0f * (i / 2)}, {240, 40});
        }
        // One step before any timing, so what the engine does only on its first step stays out of
        // the measured loop.
        engine.step(1.0f / 60);
    }
};

// Borrows the renderer but owns its textures, which must be destroyed while that renderer still
// exists. Several entries in copies may point at one texture, so cleanup goes through owned, where
// each texture appears once.
struct Bare {
    SDL_Renderer* r;
    struct Copy {
        SDL_Texture* t;
        SDL_FRect d;
    };
    std::vector<Copy> copies;
    std::vector<SDL_Texture*> owned;
    explicit Bare(SDL_Renderer* renderer) : r(renderer) {
        // Same rasters as the engine draws: candies at 88 px, text lines, 120 x 60 images.
        std::vector<SDL_Texture*> candy;
        for (const CandyKind& k : CandyKinds::kAll) {
            SDL_Surface* s = IMG_Load((kAssets + std::string(k.sprite) + ".svg").c_str());
            // Scaling happens once, here, so the timed copies go out at the texture's own size
            // with no resampling per frame.
            SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, 88, 88, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_BlitScaled(s, nullptr, sized, nullptr);
            candy.push_back(make(sized));
            SDL_FreeSurface(s);
        }
        // The literal 6 needs at least six candy kinds, and matches the engine's pattern only with
        // exactly six. A step of 96 under 88 pixel pieces leaves gaps of 8; the last piece starts
        // at x = 592, y = 1068.
        for (int rr = 0; rr < 9; ++rr)
            for (int c = 0; c < 7; ++c)
                copies.push_back({candy[(rr + c) % 6], {16.0f + 96.0f * c, 300.0f + 96.0f * rr, 88, 88}});
        SDL_Surface* img = IMG_Load((kArt + "ui/buttonWide.svg").c_str());
        SDL_Surface* sizedImg = SDL_CreateRGBSurfaceWithFormat(0, 120, 60, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_BlitScaled(img, nullptr, sizedImg, nullptr);
        SDL_FreeSurface(img);
        SDL_Texture* imgTex = make(sizedImg);
        // Left edges of 40 + 130 * i with a width of 120 put the centres at 100, 230 and so on up
        // to 620, the x values given to ui::image.
        for (int i = 0; i < 5; ++i) copies.push_back({imgTex, {40.0f + 130.0f * i, 30, 120, 60}});
        // The font belongs to Fonts and is released by closeAll in main, so it is not closed here.
        TTF_Font* font = Fonts::get("DejaVuSans", 0, 30);
        for (int i = 0; i < 10; ++i) {
            SDL_Surface* s =
                TTF_RenderUTF8_Blended(font, ("Score " + std::to_string(1000 * i)).c_str(), {255, 255, 255, 255});
            // The size is read before make(s), which frees the surface; reading s->w inside the
            // braces after that call would touch freed memory.
            const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
            copies.push_back({make(s), {20.0f + 300.0f * (i % 2), 1100.0f + 40.0f * (i / 2), w, h}});
        }
    }
    // Takes over the surface and frees it, so callers must not use it afterwards. The texture
    // stays valid until Bare is destroyed.
    SDL_Texture* make(SDL_Surface* s) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
        owned.push_back(t);
        return t;
    }
    ~Bare() {
        for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
    }
    void frame() {
        SDL_SetRenderDrawColor(r, 40, 20, 60, 255);
        SDL_RenderClear(r);
        // Copies go out in the order they were added, so images and then text land over the
        // candies.
        for (const Copy& c : copies) SDL_RenderCopyF(r, c.t, nullptr, &c.d);
        SDL_RenderPresent(r);
    }
};

// Benchmark functions receive only their State, so the board reaches them through this pointer. It
// is set only while main runs the benchmarks.
Board* gBoard = nullptr;

void BM_EngineFrame(benchmark::State& state) {
    for (auto _ : state) {
        gBoard->engine.step(1.0f / 60);
        gBoard->display.present();
    }
}

void BM_BareSdlFloor(benchmark::State& state) {
    // Loading and scaling happen here, outside the timed loop, on the renderer the engine frame
    // uses.
    Bare bare(gBoard->display.renderer());
    for (auto _ : state) bare.frame();
}

// MinTime becomes part of the reported name, as in BM_EngineFrame/min_time:1.000. Finalize looks
// the results up by that full name, so a change here must be made there too.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareSdlFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints the runs as usual, then the engine's time over the floor's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A name that was never reported, for example because a filter left it out, reads as 0 and
        // the ratio line is skipped. With 2.6 ms over 2.0 ms it prints 1.30x.
        const double e = times_["BM_EngineFrame/min_time:1.000"], f = times_["BM_BareSdlFloor/min_time:1.000"];
        if (e > 0 && f > 0) {
            std::printf("engine frame %.3f ms, bare SDL floor %.3f ms, ratio %.2fx (target at most 1.30x)\n", e, f,
                        e / f);
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the Board opens its display, since SDL reads the variable when video
    // starts; the 1 replaces a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    {
        Board board;
        gBoard = &board;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        gBoard = nullptr;
        // Runs while the display and stage still exist; they go when the block ends, and only then
        // are the fonts closed.
        board.engine.shutdown();
    }
    Fonts::closeAll();
    benchmark::Shutdown();
    return 0;
}
