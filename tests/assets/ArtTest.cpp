// Every SVG of the game's art must rasterise through SDL_image's SVG reader
// (the one the game draws with) at any size, and keep to what that reader
// understands.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/CandyKinds.h"
#include "platform/render/Texture.h"
#include "server/Service.h"

namespace fs = std::filesystem;

namespace {

const fs::path kArt = fs::path(FZ_SOURCE_DIR) / "assets" / "art";

std::string readText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<fs::path> allSvgs() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kArt))
        if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

struct ViewBox {
    double w = 0, h = 0;
};
ViewBox viewBoxOf(const std::string& svg) {
    const std::string attr = "viewBox=\"";
    size_t at = svg.find(attr);
    if (at == std::string::npos) return {};
    std::istringstream in(svg.substr(at + attr.size(), svg.find('"', at + attr.size()) - at - attr.size()));
    double x = -1, y = -1;
    ViewBox vb;
    in >> x >> y >> vb.w >> vb.h;
    if (!in || x != 0 || y != 0) return {};
    return vb;
}

// Every opening tag of the given element, as written.
std::vector<std::string> tags(const std::string& svg, const std::string& element) {
    std::vector<std::string> out;
    for (size_t at = svg.find("<" + element); at != std::string::npos; at = svg.find("<" + element, at + 1))
        out.push_back(svg.substr(at, svg.find('>', at) - at + 1));
    return out;
}

struct Raster {
    int w = 0, h = 0;
    double coverage = 0;  // share of pixels that are not fully transparent
    int colours = 0;      // distinct colours with their alpha, coarsely binned
};

Raster rasterise(const fs::path& p, int w, int h) {
    Raster r;
    SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
    if (!rw) return r;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) return r;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return r;
    r.w = rgba->w;
    r.h = rgba->h;
    long long covered = 0;
    std::vector<bool> seen(65536, false);
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* px = row + 4 * x;
            if (px[3] == 0) continue;
            ++covered;
            {
                size_t bin =
                    static_cast<size_t>((px[0] >> 4) << 12 | (px[1] >> 4) << 8 | (px[2] >> 4) << 4 | (px[3] >> 4));
                if (!seen[bin]) {
                    seen[bin] = true;
                    ++r.colours;
                }
            }
        }
    }
    r.coverage = static_cast<double>(covered) / (static_cast<double>(r.w) * r.h);
    SDL_FreeSurface(rgba);
    return r;
}

}  // namespace

TEST(Art, EveryNamedAssetIsThere) {
    // The candies and bursts are named by the kinds table.
    for (const CandyKind& k : CandyKinds::kAll) {
        for (std::string_view art : {k.sprite, k.burstSprite}) {
            const fs::path p = fs::path(FZ_SOURCE_DIR) / "assets" / (std::string(art) + ".svg");
            EXPECT_TRUE(fs::is_regular_file(p)) << p;
        }
    }
    const char* names[] = {"ui/panel.svg",
                           "ui/panelGray.svg",
                           "ui/buttonWide.svg",
                           "ui/buttonWideSelected.svg",
                           "ui/buttonWideDisabled.svg",
                           "ui/buttonRound.svg",
                           "ui/buttonRoundSelected.svg",
                           "ui/buttonRoundDisabled.svg",
                           "ui/iconSoundOn.svg",
                           "ui/iconSoundOff.svg",
                           "ui/iconPause.svg",
                           "ui/iconPlay.svg",
                           "ui/iconLock.svg",
                           "ui/iconCoin.svg",
                           "ui/iconStar.svg",
                           "ui/iconStarEmpty.svg",
                           "ui/iconBack.svg",
                           "ui/iconDown.svg",
                           "ui/iconClose.svg",
                           "ui/iconSearch.svg",
                           "ui/iconCamera.svg",
                           "ui/statusPending.svg",
                           "ui/statusDenied.svg",
                           "ui/statusCompleted.svg",
                           "ui/levelNodeOpen.svg",
                           "ui/levelNodeLocked.svg",
                           "ui/mapBackground.svg",
                           "ui/boardFrame.svg",
                           "ui/textField.svg",
                           "ui/textFieldFocused.svg",
                           "ui/popupPanel.svg",
                           "ui/iconInfo.svg",
                           "ui/iconWarning.svg",
                           "ui/iconAlert.svg",
                           "logo/fizzmarrow.svg",
                           "crypto/LTC.svg",
                           "crypto/ETH.svg",
                           "crypto/BTC.svg",
                           "crypto/DOGE.svg",
                           "crypto/only-logo.svg",
                           "options/panel_normal.svg",
                           "options/panelnormalselected.svg",
                           "options/Btn_OtherButton_Hexagon01_Blue.svg",
                           "options/Btn_OtherButton_Hexagon01_Red.svg"};
    for (const char* n : names) EXPECT_TRUE(fs::is_regular_file(kArt / n)) << n;
    // Every network the service starts with shows its own logo in the game.
    for (const server::Network& n : server::seedNetworks()) {
        EXPECT_TRUE(fs::is_regular_file(kArt / "crypto" / (n.symbol + ".svg"))) << n.symbol;
    }
}

// SDL_image's reader ignores text, filters, CSS and linked files, and in this
// version paints gradients in bounding-box units with their last colour only,
// so every gradient has to be given in user space.
TEST(Art, KeepsToWhatTheSvgReaderUnderstands) {
    const std::vector<fs::path> svgs = allSvgs();
    ASSERT_GE(svgs.size(), 38u);
    const char* forbidden[] = {"<text",     "<filter", "<style", "<image", "<use",
                               "<clipPath", "<mask",   "class=", "href=",  "filter="};
    for (const auto& p : svgs) {
        const std::string svg = readText(p);
        for (const char* f : forbidden) EXPECT_EQ(svg.find(f), std::string::npos) << p.filename() << " uses " << f;
        for (const char* element : {"linearGradient", "radialGradient"})
            for (const std::string& tag : tags(svg, element))
                EXPECT_NE(tag.find("gradientUnits=\"userSpaceOnUse\""), std::string::npos)
                    << p.filename() << ": " << tag;
        const ViewBox vb = viewBoxOf(svg);
        EXPECT_GT(vb.w, 0) << p.filename() << " has no viewBox from 0 0";
    }
}

// The reader makes a raster of ceil(viewBox side x scale), the scale being the
// smaller of the two asked ratios in single precision. Sizes at a quarter and
// at one and a half times the viewBox are exact, so the raster must come out
// exactly as asked.
TEST(Art, EverySvgRastersAtTwoSizes) {
    for (const auto& p : allSvgs()) {
        const ViewBox vb = viewBoxOf(readText(p));
        ASSERT_GT(vb.w, 0) << p;
        for (double scale : {0.25, 1.5}) {
            const int w = static_cast<int>(vb.w * scale);
            const int h = static_cast<int>(vb.h * scale);
            ASSERT_EQ(w, vb.w * scale) << p.filename() << ": keep viewBox sides multiples of 4";
            const Raster r = rasterise(p, w, h);
            EXPECT_EQ(r.w, w) << p.filename() << " at " << scale;
            EXPECT_EQ(r.h, h) << p.filename() << " at " << scale;
            EXPECT_GT(r.coverage, 0.15) << p.filename() << " at " << scale << " is nearly empty";
            if (scale > 1) {
                EXPECT_GE(r.colours, 3) << p.filename() << " is flat";
            }
        }
    }
}

// The game reads each picture's own size off its root element instead of rasterising
// it: what it reads must be what the reader makes of the document.
TEST(Art, EverySvgsOwnSizeIsTheReadersOwn) {
    for (const auto& p : allSvgs()) {
        const std::string text = readText(p);
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 0, 0);
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << p;
        const auto t = engine::Texture::fromSvg(text);
        EXPECT_EQ(t->naturalWidth(), s->w) << p.filename();
        EXPECT_EQ(t->naturalHeight(), s->h) << p.filename();
        SDL_FreeSurface(s);
    }
}

// Square candies fill their square, and each has its own outline: the opaque
// masks of any two candies differ clearly, so shape alone tells them apart.
TEST(Art, CandiesHaveTheirOwnSilhouettes) {
    constexpr int kSize = 64;
    std::vector<std::vector<bool>> masks;
    for (const CandyKind& kind : CandyKinds::kAll) {
        const std::string k(kind.name);
        fs::path p = fs::path(FZ_SOURCE_DIR) / "assets" / (std::string(kind.sprite) + ".svg");
        SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
        ASSERT_NE(rw, nullptr) << k;
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, kSize, kSize);
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << k;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        ASSERT_NE(rgba, nullptr);
        std::vector<bool> mask(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                mask[static_cast<size_t>(y * kSize + x)] =
                    (static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch)[4 * x + 3] > 128;
        SDL_FreeSurface(rgba);
        masks.push_back(mask);
    }
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b) {
            size_t uni = 0, inter = 0;
            for (size_t i = 0; i < masks[a].size(); ++i) {
                uni += masks[a][i] || masks[b][i];
                inter += masks[a][i] && masks[b][i];
            }
            double overlap = static_cast<double>(inter) / static_cast<double>(uni);
            EXPECT_LT(overlap, 0.85) << CandyKinds::kAll[a].name << " and " << CandyKinds::kAll[b].name
                                     << " are nearly the same shape";
        }
}
