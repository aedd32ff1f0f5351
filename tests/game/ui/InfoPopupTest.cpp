#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameSettings.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/PopupPanel.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/I18n.h"
#include "game/ui/I18nTextTranslator.h"
#include "game/ui/InfoHandler.h"
#include "game/ui/InfoPopupUtil.h"
#include "game/ui/SliderDataRunTimeSet.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game's art on the real engine, drawn offscreen, with a scene table of
// scenes with and without a pop-up panel.
class InfoPopupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        InfoPopupUtil::resetForTests();
        e.resources().setAssetFolder(FZ_BINARY_DIR "/assets");
        GameAssets::load(e);
        auto withPanel = [](engine::Engine& en) {
            en.createObject("cam").addComponent<engine::Camera>().setBackgroundColor(engine::Color::hex(0x5a2a70));
            PopupPanel::build(en, engine::ui::canvas(en, "Canvas"));
        };
        e.scenes().add(1, "WithPanel", withPanel);
        e.scenes().add(2, "OtherPanel", withPanel);
        e.scenes().add(3, "NoPanel", [](engine::Engine& en) { engine::ui::canvas(en, "Canvas"); });
    }
    void TearDown() override {
        e.shutdown();
        InfoPopupUtil::resetForTests();
        engine::Log::setEcho(true);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) e.step(kFrame);
    }
    void seconds(float t) { step(static_cast<int>(t / kFrame + 0.5f)); }
    InfoHandler& handler() { return *e.findObjectOfType<InfoHandler>(); }
    std::string shown() { return handler().m_Text->text(); }
    float panelY() { return handler().gameObject().transform().localPosition().y; }
    SliderDataRunTimeSet& queue() { return SliderDataRunTimeSet::shared(); }

    HeadlessStage s{360, 640};
    engine::Engine& e = s.engine;
};

TEST_F(InfoPopupTest, MessagesQueuedTogetherAppearTwoAndAHalfSecondsApart) {
    e.loadSceneNow("WithPanel");
    step();
    InfoPopupUtil::ShowInformation("first");
    InfoPopupUtil::ShowWarning("second");
    InfoPopupUtil::ShowAlert("third");
    ASSERT_EQ(queue().GetCount(), 3);
    // The frame at which each message is put on the panel.
    std::vector<std::pair<std::string, double>> seen;
    std::vector<engine::Color> colours;
    const double start = e.time().time();
    while (e.time().time() - start < 9.0) {
        step();
        if (seen.empty() || seen.back().first != shown()) {
            seen.emplace_back(shown(), e.time().time() - start);
            colours.push_back(handler().m_panelImage->color());
        }
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "first");
    EXPECT_EQ(seen[1].first, "second");
    EXPECT_EQ(seen[2].first, "third");
    EXPECT_NEAR(seen[0].second, kFrame, 1e-4);  // the frame after it was queued
    // 2.5 s apart, and longer by each text's reading time.
    EXPECT_NEAR(seen[1].second - seen[0].second, 2.5 + InfoHandler::readingSeconds("first"), 2.5 * kFrame);
    EXPECT_NEAR(seen[2].second - seen[1].second, 2.5 + InfoHandler::readingSeconds("second"), 2.5 * kFrame);
    // Each in its own look's colour.
    const auto& looks = InfoPopupUtil::sharedStyles();
    EXPECT_EQ(colours[0], looks.information->PanelColor);
    EXPECT_EQ(colours[1], looks.warning->PanelColor);
    EXPECT_EQ(colours[2], looks.alert->PanelColor);
    EXPECT_EQ(handler().m_Text->fontStyle(), looks.alert->Style);
    EXPECT_EQ(queue().GetCount(), 0);
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kHiddenY);

    // Long after, a message waits out the countdown left at 1.5 s; meanwhile the
    // panel is where it was: in view from 1 s to 2 s and the text's reading time,
    // then gone 0.1 s later.
    InfoPopupUtil::ShowInformation("late");
    int waited = 0;
    for (; shown() != "late" && waited < 300; ++waited) step();
    EXPECT_NEAR(waited * kFrame, 1.5, 2 * kFrame);
    EXPECT_LT(panelY(), PopupPanel::kHiddenY);  // on its way in
    seconds(1.05f);
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kShownY);
    seconds(0.85f + InfoHandler::readingSeconds("late"));
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kShownY);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kHiddenY);
}

TEST_F(InfoPopupTest, ALongerTextStaysUpLongerByItsCharactersNotItsBytes) {
    // 60 ms a character on top of the usual second: a Russian text as long as an
    // English one in letters stays as long, though it takes twice the bytes.
    EXPECT_FLOAT_EQ(InfoHandler::readingSeconds("abcde"), 5 * InfoHandler::kSecondsPerCharacter);
    EXPECT_FLOAT_EQ(InfoHandler::readingSeconds("абвгд"), InfoHandler::readingSeconds("abcde"));
    e.loadSceneNow("WithPanel");
    step();
    const std::string message(100, 'x');
    InfoPopupUtil::ShowWarning(message);
    step();
    ASSERT_EQ(shown(), message);
    EXPECT_FLOAT_EQ(handler().shownSeconds(), 1.0f + 100 * InfoHandler::kSecondsPerCharacter);
    seconds(1.0f + 7.0f - 0.1f);  // the slide-in, then the second and the reading time
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kShownY) << "still up to be read";
    seconds(0.35f);
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kHiddenY);
}

TEST_F(InfoPopupTest, ACustomInformationIconStaysForLaterMessages) {
    e.loadSceneNow("WithPanel");
    step();
    auto logo = GameAssets::sprite(e, "only-logo");
    InfoPopupUtil::ShowInformation("with the logo", logo);
    InfoPopupUtil::ShowInformation("without an icon of its own");
    step();
    EXPECT_EQ(handler().m_Sprite->sprite(), logo);
    EXPECT_TRUE(handler().m_Sprite->gameObject().activeSelf());
    seconds(2.6f + InfoHandler::readingSeconds("with the logo"));
    EXPECT_EQ(shown(), "without an icon of its own");
    EXPECT_EQ(handler().m_Sprite->sprite(), logo);
    // It is the look itself that changed: a later scene's panel shows it too.
    EXPECT_EQ(InfoPopupUtil::sharedStyles().information->Image, logo);
    e.loadSceneNow("OtherPanel");
    step();
    InfoPopupUtil::ShowInformation("next scene");
    step(2);
    EXPECT_EQ(handler().m_Sprite->sprite(), logo);
    // The other looks keep their own icons.
    InfoPopupUtil::ShowWarning("warned");
    seconds(2.6f + InfoHandler::readingSeconds("next scene"));
    EXPECT_EQ(shown(), "warned");
    EXPECT_NE(handler().m_Sprite->sprite(), logo);
}

TEST_F(InfoPopupTest, WithoutAnIconTheTextStartsFifteenUnitsFromTheEdge) {
    e.loadSceneNow("WithPanel");
    step();
    InfoHandler& h = handler();
    auto* textRect = h.m_Text->gameObject().getComponent<engine::RectTransform>();
    const engine::Vec2 laidOut = textRect->offsetMin();
    ASSERT_EQ(h.offset, laidOut);
    ASSERT_GT(laidOut.x, 15.0f);
    auto plainPanel = GameAssets::sprite(e, "art/ui/panelGray");
    struct Case {
        const char* name;
        bool drawImage;
        bool hasImage;
        bool drawIcons;  // the panel's own switch
        bool iconShown;
    };
    const Case cases[] = {
        {"a look that draws its icon", true, true, true, true},
        {"a look that draws none", false, true, true, false},
        {"a look without an icon", true, false, true, false},
        {"a panel that draws no icons", true, true, false, false},
    };
    const char* previous = "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto look = std::make_shared<PopUpType>();
        look->DrawImage = c.drawImage;
        if (c.hasImage) look->Image = GameAssets::sprite(e, "art/ui/iconStar");
        look->PanelBase = plainPanel;
        look->PanelColor = engine::Color::hex(0x80ff80);
        look->Style = engine::kFontItalic;
        h.m_DrawIcon = c.drawIcons;
        h.ShowPopUp(c.name, look);
        seconds(2.6f + InfoHandler::readingSeconds(previous));
        previous = c.name;
        ASSERT_EQ(shown(), c.name);
        EXPECT_EQ(h.m_Sprite->gameObject().activeSelf(), c.iconShown);
        EXPECT_EQ(textRect->offsetMin().x, c.iconShown ? laidOut.x : 15.0f);
        EXPECT_EQ(textRect->offsetMin().y, laidOut.y);
        EXPECT_EQ(h.m_panelImage->sprite(), plainPanel);
        EXPECT_EQ(h.m_Text->fontStyle(), engine::kFontItalic);
    }
    // A look without a background of its own gets the panel's back, in its colour.
    auto tinted = std::make_shared<PopUpType>();
    tinted->PanelColor = engine::Color::hex(0xff0000);
    h.ShowPopUp("own colour", tinted);
    seconds(2.6f);
    EXPECT_EQ(h.m_panelImage->sprite(), h.basePanel);
    EXPECT_EQ(h.m_panelImage->color(), engine::Color::hex(0xff0000));
}

TEST_F(InfoPopupTest, TheQueueOutlivesTheSceneAndKeepsWhatNoPanelCouldShow) {
    e.loadSceneNow("WithPanel");
    step();
    SliderDataRunTimeSet* before = handler().runtimeList;
    InfoPopupUtil::ShowWarning("shown here");
    InfoPopupUtil::ShowWarning("still waiting");
    step();
    ASSERT_EQ(shown(), "shown here");
    ASSERT_EQ(queue().GetCount(), 1);

    // The next scene's panel drops what the last one left waiting.
    e.loadScene("OtherPanel");
    step(2);
    EXPECT_EQ(handler().runtimeList, before);
    EXPECT_EQ(queue().GetCount(), 0);
    EXPECT_EQ(shown(), "");

    // A scene without a panel: the message is kept, and the first panel after it shows it.
    e.loadScene("NoPanel");
    step(2);
    InfoPopupUtil::ShowAlert("sent while away");
    step(30);
    EXPECT_EQ(queue().GetCount(), 1);
    e.loadScene("WithPanel");
    step(2);
    EXPECT_EQ(shown(), "sent while away");
    EXPECT_EQ(handler().m_panelImage->color(), InfoPopupUtil::sharedStyles().alert->PanelColor);

    // Queued in the frame the scene is built, before its panel has started: kept too.
    e.loadSceneNow("OtherPanel");
    InfoPopupUtil::ShowInformation("at once");
    step(2);
    EXPECT_EQ(shown(), "at once");
}

TEST_F(InfoPopupTest, TheRuntimeSetKeepsOneOfEachItem) {
    RuntimeSet<std::shared_ptr<SliderData>> set;
    auto a = std::make_shared<SliderData>();
    auto b = std::make_shared<SliderData>(*a);  // equal text, another item
    set.Add(a);
    set.Add(a);
    set.Add(b);
    EXPECT_EQ(set.GetCount(), 2);
    set.Remove(a);
    EXPECT_EQ(set.Items.front(), b);
    set.Remove(a);  // not there: nothing happens
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_THROW(set.RemoveAt(1), std::exception);
    set.RemoveAt(0);
    set.Add(a);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);

    // Each message is its own item: the same text twice is shown twice.
    e.loadSceneNow("WithPanel");
    InfoPopupUtil::ShowWarning("again");
    InfoPopupUtil::ShowWarning("again");
    EXPECT_EQ(queue().GetCount(), 2);
}

// The kit's field: its placeholder is translated, and follows a change of language;
// focused, it wears the focused frame.
TEST_F(InfoPopupTest, TheKitsTextFieldTranslatesItsPlaceholder) {
    GameWiring::install();
    I18n::Table texts;
    texts.set("email", "E-mail");
    I18n::setFields(texts);
    e.loadSceneNow("NoPanel");
    auto& field = SceneWidgets::textField(e, *e.find("Canvas"), "Email", "email", SceneCommon::kCentre, {0, 0});
    step();
    EXPECT_EQ(field.placeholder(), "E-mail");
    texts.set("email", "Courriel");
    I18n::setFields(texts);
    I18nTextTranslator::refreshAll();
    step();
    EXPECT_EQ(field.placeholder(), "Courriel");
    EXPECT_EQ(field.placeholderLabel()->text(), "Courriel");
    auto* frame = field.gameObject().getComponent<engine::Image>();
    EXPECT_EQ(frame->sprite(), GameAssets::sprite(e, "art/ui/textField"));
    field.focus();
    EXPECT_EQ(frame->sprite(), GameAssets::sprite(e, "art/ui/textFieldFocused"));
    field.endEditing();
    EXPECT_EQ(frame->sprite(), GameAssets::sprite(e, "art/ui/textField"));
    I18n::reset();
}

// The three looks as the player sees them over a form of text fields, written
// where a person can look.
TEST_F(InfoPopupTest, Screenshot) {
    e.loadSceneNow("WithPanel");
    engine::SceneObject& canvas = *e.find("Canvas");
    auto& email = SceneWidgets::textField(e, canvas, "Email", "email", SceneCommon::kCentre, {0, 120}, {560, 96},
                                          engine::TextContent::kEmail, 254);
    auto& amount = SceneWidgets::textField(e, canvas, "Amount", "amount", SceneCommon::kCentre, {0, 0}, {560, 96},
                                           engine::TextContent::kDecimal, 40);
    auto& wallet = SceneWidgets::textField(e, canvas, "Wallet", "wallet_address", SceneCommon::kCentre, {0, -120},
                                           {560, 96}, engine::TextContent::kPlain, 128);
    engine::TextField::setTabOrder({&email, &amount, &wallet});
    email.setText("ana+fizz@example.com");
    step();
    amount.focus();
    e.input().queueText("0,5");
    e.input().queueComposition("25");
    step();
    const std::string folder = FZ_BINARY_DIR "/shots/popups";
    std::filesystem::create_directories(folder);
    const char* names[] = {"information", "warning", "alert"};
    InfoPopupUtil::ShowInformation("Check the e-mail address: it is not a valid one.",
                                   GameAssets::sprite(e, "only-logo"));
    InfoPopupUtil::ShowWarning("The amount is below the minimum of 0.5 LTC.");
    InfoPopupUtil::ShowAlert("Some error happened: the service did not answer.");
    for (const char* name : names) {
        seconds(1.2f);
        EXPECT_TRUE(captureAfterFrame(s, handler().gameObject()).savePng(folder + "/" + name + ".png"));
        seconds(1.3f);
    }
}

}  // namespace

TEST_F(InfoPopupTest, WithLessMotionThePanelSlidesInBrieflyAndKeepsItsCadence) {
    engine::Settings& settings = engine::Settings::global();
    const std::string before = settings.get(game::setting::kReduceMotion);
    settings.set(game::setting::kReduceMotion, "1");
    e.loadSceneNow("WithPanel");
    step();
    InfoPopupUtil::ShowInformation("first");
    InfoPopupUtil::ShowInformation("second");
    step();
    ASSERT_EQ(shown(), "first");
    seconds(0.25f);
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kShownY);  // in view after a fifth of a second
    // Up as long as after a full slide, and the next one as many seconds later.
    seconds(1.65f + InfoHandler::readingSeconds("first"));
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kShownY);
    EXPECT_EQ(shown(), "first");
    seconds(0.3f);
    EXPECT_FLOAT_EQ(panelY(), PopupPanel::kHiddenY);
    seconds(0.35f);
    EXPECT_EQ(shown(), "second");
    settings.set(game::setting::kReduceMotion, before);
}
