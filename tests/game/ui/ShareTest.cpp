/*
 * Tests the text a finished game shares, the picture sent with it, and the panel that previews a
 * captured screen. The message tests call the static composer directly under fixed settings, texts
 * and culture. The picture tests draw a flat colour into a headless display through an engine
 * system, press or click a button, then step the engine, because the capture happens during a
 * frame. Comparing the captured colour with the one painted shows which frame was taken. Settings,
 * translations and culture are global, so the fixture sets them before a test and puts them back
 * or resets them afterwards.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/GameSettings.h"
#include "game/state/GameData.h"
#include "game/ui/I18n.h"
#include "game/ui/ScreenShot.h"
#include "game/ui/ShareButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/render/Display.h"
#include "platform/render/Picture.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/text/Culture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

// SDL keeps the error text of the main thread in thread-local storage that is
// never freed when the main thread ends; that is SDL's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }

namespace {

using engine::Log;
using engine::Settings;
namespace setting = engine::setting;

class ShareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clear();
        // Copied before the first set below, so TearDown can put back the whole object, including
        // keys that had no value before.
        saved = Settings::global();
        Settings::global().set(setting::kProductName, "Fizzmarrow");
        Settings::global().set(game::setting::kStoreBase, "https://store.example");
        Settings::global().set(setting::kPackageId, "com.example.fizzmarrow");
        I18n::Table texts;
        texts.set("share_message_1", "<1>");
        texts.set("share_message_2", "<2>");
        texts.set("share_message_3", "<3>");
        texts.set("share_message_lost", "<lost>");
        I18n::setFields(texts);
        // The amounts are written with the culture's decimal mark, so it is fixed here and doesn't
        // depend on the machine's locale.
        engine::text::Culture::setCurrent("en_US");
    }
    void TearDown() override {
        Settings::global() = saved;
        I18n::reset();
        engine::text::Culture::setCurrent("");
    }
    // The symbol stays LTC whatever the unit name, so an expected text with "litoshi" or "gwei"
    // proves that the message uses the unit name.
    static ChainAvalaible chain(std::string unitName) {
        ChainAvalaible c;
        c.symbol = "LTC";
        c.unitName = std::move(unitName);
        c.decimals = 8;
        return c;
    }
    // Must agree with the store base and package id set in SetUp: the base, then
    // "/store/apps/details?id=", then the id.
    const std::string link = "https://store.example/store/apps/details?id=com.example.fizzmarrow";
    Settings saved;
    engine::Engine engine;
};

// The amount as the end panel showed it, in plain decimals, a blank before its unit.
TEST_F(ShareTest, WonMessageHasTheAmountAsShownThenTheUnitName) {
    // With 8 decimals the amount is neither shortened nor put in exponent form: 0.00000125 keeps
    // its eight places and 0.5 is padded to 0.50000000.
    EXPECT_EQ(ShareButton::composeMessage(true, chain("LTC"), 0.00000125f),
              "<1>Fizzmarrow<2> 0.00000125 LTC<3> " + link);
    EXPECT_EQ(ShareButton::composeMessage(true, chain("litoshi"), 0.5f),
              "<1>Fizzmarrow<2> 0.50000000 litoshi<3> " + link);
    engine::text::Culture::setCurrent("de_DE");
    EXPECT_EQ(ShareButton::composeMessage(true, chain("gwei"), 12.25f), "<1>Fizzmarrow<2> 12,25000000 gwei<3> " + link);
}

TEST_F(ShareTest, LostMessageIsTheLostTextAndTheLink) {
    EXPECT_EQ(ShareButton::composeMessage(false, std::nullopt, 0.0f), "<lost> " + link);
    // A won message can't be composed without a chain, which supplies the unit and the decimals;
    // that throws.
    EXPECT_THROW(ShareButton::composeMessage(true, std::nullopt, 1.0f), std::exception);
}

// Paints the whole frame one colour, so a capture shows which frame it took.
class Paint : public engine::EngineSystem {
  public:
    explicit Paint(engine::Display& d) : display(d) {}
    void render(engine::Engine&) override {
        SDL_SetRenderDrawColor(display.renderer(), r, g, b, 255);
        SDL_RenderClear(display.renderer());
    }
    engine::Display& display;
    Uint8 r = 0, g = 0, b = 0;
};

// Reads the middle pixel of an image file. Converting to RGB24 first fixes the layout at three
// bytes a pixel in the order r, g, b, whatever the PNG held. Rows are stepped by pitch, since they
// may be padded: for 90 by 160 the pixel is at 80 * pitch + 45 * 3. A file that doesn't load gives
// all zeros, alpha included, while a pixel that was read has alpha 255.
SDL_Color centreOf(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return {0, 0, 0, 0};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    const auto* p = static_cast<const Uint8*>(s->pixels) + (s->h / 2) * s->pitch + (s->w / 2) * 3;
    SDL_Color c{p[0], p[1], p[2], 255};
    SDL_FreeSurface(s);
    return c;
}

TEST_F(ShareTest, EachShareWritesThePictureAnew) {
    const auto cache = std::filesystem::temp_directory_path() / "fizzmarrow share button test";
    // A picture left by an earlier run would otherwise fail the check that nothing exists before
    // the frame.
    std::filesystem::remove_all(cache);
    engine.application().setTemporaryCachePath(cache.string());
    std::string opened, copied;
    engine.application().setUrlOpener([&](const std::string& url) {
        opened = url;
        return true;
    });
    engine::DesktopShareSheet sheet(engine.application(), [&](const std::string& text) {
        copied = text;
        return true;
    });
    // Declared after the sheet, so it is destroyed before the sheet it points to.
    engine::ShareSheet::Binding sheetBinding(&sheet);
    engine::DisplayOptions options;
    options.headless = true;
    options.width = 90;
    options.height = 160;
    engine::Display display(options);
    Paint paint(display);
    engine.addSystem(&paint);
    auto& share = engine.createObject("Share").addComponent<ShareButton>();
    const std::string path = (cache / "shared img.png").string();

    paint.r = 200;
    share.ClickShareButton(false, std::nullopt, 0.0f);
    EXPECT_FALSE(std::filesystem::exists(path));  // not before the frame is drawn
    engine.step(1.0f / 60);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(centreOf(path).r, 200);
    EXPECT_EQ(copied, "<lost> " + link);
    EXPECT_EQ(opened, cache.string());

    // Both channels change, so a picture left over from the first share would show red 200 and
    // blue 0.
    paint.r = 0;
    paint.b = 180;
    share.ClickShareButton(true, chain("gwei"), 0.25f);
    engine.step(1.0f / 60);
    const SDL_Color second = centreOf(path);
    EXPECT_EQ(second.r, 0);
    EXPECT_EQ(second.b, 180);
    EXPECT_EQ(share.shareMessage, "<1>Fizzmarrow<2> 0.25000000 gwei<3> " + link);
    EXPECT_EQ(copied, share.shareMessage);
    const auto lines = Log::lines();
    // One line for each of the two shares; SetUp cleared the log, so earlier tests add nothing to
    // the count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Share result: shared, selected app: clipboard"), 2);

    // The engine belongs to the fixture and outlives this function's locals, so it must let go of
    // the system before paint and display are destroyed.
    engine.removeSystem(&paint);
    std::filesystem::remove_all(cache);
}

// The panel capture keeps the size the screen had when the button was made.
TEST_F(ShareTest, ScreenshotPanelShowsThePictureThenItsButtons) {
    engine::DisplayOptions options;
    options.headless = true;
    options.width = 90;
    options.height = 160;
    engine::Display display(options);
    Paint paint(display);
    paint.g = 150;
    engine.addSystem(&paint);
    int clicks = 0;
    ScreenShot::playClick = [&] { ++clicks; };

    auto& panel = engine.createObject("PanelScreenshot");
    auto& img = engine.createObject("Img", &panel).addComponent<engine::Image>();
    auto& facebook = engine.createObject("Facebook", &panel).addComponent<engine::Button>();
    auto& cancel = engine.createObject("Cancel", &panel).addComponent<engine::Button>();
    // Hidden from the start, so finding them active later shows that the capture switched them on.
    facebook.gameObject().setActive(false);
    cancel.gameObject().setActive(false);
    panel.setActive(false);
    auto& button = engine.createObject("ScreenShotButton");
    auto& own = button.addComponent<engine::Button>();
    auto& shot = button.addComponent<ScreenShot>();
    shot.panelScreenshot = &panel;
    shot.img = &img;
    shot.facebookShare = &facebook;
    shot.cancel = &cancel;
    // One frame runs at 90 by 160 before the resize; the picture is expected to keep that size,
    // not 120 by 100.
    engine.step(1.0f / 60);
    display.resize(120, 100);  // turned after the button was made

    own.press();
    engine.step(1.0f / 60);
    ASSERT_TRUE(GameData::ScreenShot);
    EXPECT_EQ(GameData::ScreenShot->width, 90);
    EXPECT_EQ(GameData::ScreenShot->height, 160);
    EXPECT_EQ(GameData::ScreenShot->at(45, 150).g, 150);  // the lower part holds the screen
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_NE(img.sprite(), nullptr);
    EXPECT_FALSE(cancel.gameObject().activeSelf());
    // 61 frames of 1/60 s come to about 1.02 s, just over a second, by which time the buttons have
    // appeared.
    for (int i = 0; i < 61; ++i) engine.step(1.0f / 60);
    EXPECT_TRUE(facebook.gameObject().activeSelf());
    EXPECT_TRUE(cancel.gameObject().activeSelf());
    facebook.press();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(facebook.gameObject().activeSelf());
    // One click sound for the screenshot button and one for the share button.
    EXPECT_EQ(clicks, 2);

    // The hook is static and holds a reference to the local counter, so it must be cleared before
    // this function returns.
    ScreenShot::playClick = nullptr;
    GameData::resetForTests();
    engine.removeSystem(&paint);
}

}  // namespace
