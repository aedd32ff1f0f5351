#include "game/scenes/WithdrawScene.h"

#include <cmath>

#include "game/backend/WithdrawManager.h"
#include "game/levels/LevelTable.h"
#include "game/records/CryptoWallet.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/PopupPanel.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiFactory.h"

namespace WithdrawScene {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;
using SceneCommon::kBottom;
using SceneCommon::kBottomLeft;
using SceneCommon::kCentre;
using SceneCommon::kTop;
using SceneCommon::kTopLeft;
using SceneCommon::kTopRight;
using SceneWidgets::art;
using SceneWidgets::label;
using SceneWidgets::LabelStyle;
using SceneWidgets::translatedLabel;
using Row = WithdrawManager::Row;

constexpr Vec2 kPanelAt{0, -725};
constexpr Vec2 kPanelSize{660, 780};
constexpr Color kRowTint = Color::hex(0xfff1f8);
constexpr Color kHint = Color::hex(0x8a7596);

// The plain (not bold) ink of the smaller lines.
constexpr LabelStyle kInkPlain{.colour = SceneCommon::kInk, .outline = 0.0f, .bold = false};
constexpr LabelStyle kInkLeftPlain{
    .colour = SceneCommon::kInk, .outline = 0.0f, .align = engine::TextAnchor::kMiddleLeft, .bold = false};
constexpr LabelStyle kInkRight{.colour = SceneCommon::kInk, .outline = 0.0f, .align = engine::TextAnchor::kMiddleRight};
constexpr LabelStyle kInkRightPlain{
    .colour = SceneCommon::kInk, .outline = 0.0f, .align = engine::TextAnchor::kMiddleRight, .bold = false};

// The selected tab wears the selected face, the other one is dimmed; the manager's
// mode decides which (it also changes after a reply).
class TabFaces : public engine::Component {
  public:
    const WithdrawManager* manager = nullptr;
    engine::Image* formTab = nullptr;
    engine::Image* historyTab = nullptr;
    std::shared_ptr<engine::Sprite> normal, selected;
    void update() override {
        // Does nothing until the manager and both tab images are set, as they are assigned after
        // the component is added.
        if (!manager || !formTab || !historyTab) return;
        // Mode 0 is the form; every other value lights the history tab, so exactly one tab looks
        // selected.
        wear(*formTab, manager->mode() == 0);
        wear(*historyTab, manager->mode() != 0);
    }

  private:
    void wear(engine::Image& tab, bool on) {
        tab.setSprite(on ? selected : normal);
        tab.setColor(on ? Color::white() : Color::hex(0xc8b8d8, 0.9f));
    }
};

// A coin that fills itself round and round while a request is under way.
class SweepSpinner : public engine::Component {
  public:
    engine::Image* face = nullptr;
    void update() override {
        // The fraction of the current second is the filled share: at 7.25 seconds the coin is a
        // quarter full, and at 8.0 it starts again from empty. It reads the clock and keeps no
        // state of its own.
        if (face) face->setFillAmount(static_cast<float>(std::fmod(engine().time().unscaledTime(), 1.0)));
    }
};

// One input line of the form, with its caption above it.
engine::TextField& field(engine::Engine& e, SceneObject& form, const std::string& name, const std::string& captionKey,
                         const std::string& placeholderKey, float y, engine::TextContent content, int maxLength) {
    translatedLabel(e, form, name + "Label", captionKey, 30, kTop, {0, y}, {560, 44}, SceneWidgets::kInkLeft);
    return SceneWidgets::textField(e, form, name, placeholderKey, kTop, {0, y - 62}, {580, 84}, content, maxLength,
                                   32.0f);
}

void registerRow(engine::Engine& e) {
    if (e.resources().get<engine::ObjectTemplate>(WithdrawManager::kRowTemplate)) return;
    e.resources().addTemplate(WithdrawManager::kRowTemplate, [&e](SceneObject& row) {
        row.addComponent<engine::RectTransform>().setSizeDelta(
            {WithdrawManager::kRowWidth, WithdrawManager::kRowHeight});
        auto& back = row.addComponent<engine::Image>(art(e, "ui/panel"));
        back.setColor(kRowTint);
        back.setRaycastTarget(false);
        ui::image(e, row, Row::kImage, nullptr, {0.0f, 0.5f}, {70, 22}, {92, 92}).setRaycastTarget(false);
        label(e, row, Row::kTitle, "", 30, kTopLeft, {300, -40}, {300, 44}, SceneWidgets::kInkLeft);
        label(e, row, Row::kDate, "", 20, kTopLeft, {300, -80}, {300, 30}, kInkLeftPlain);
        label(e, row, Row::kStatus, "", 26, kTopLeft, {300, -118}, {300, 36}, SceneWidgets::kInkLeft);
        auto& amount = label(e, row, Row::kAmount, "", 30, kTopRight, {-148, -40}, {220, 44}, kInkRight);
        amount.setColor(Color::hex(0xb0307a));
        label(e, row, Row::kUnit, "", 22, kTopRight, {-148, -80}, {220, 30}, kInkRightPlain);
        // The hash of a paid request is long and has no blanks to break at: the
        // whole width of the row, under the search button.
        auto& description = label(e, row, Row::kDescription, "", 13, kBottomLeft, {318, 44}, {556, 30}, kInkLeftPlain);
        description.setColor(kHint);
        SceneWidgets::roundButton(e, row, Row::kSearch, "ui/iconSearch", kTopRight, {-56, -118}, 64);
    });
}

}  // namespace

void build(engine::Engine& e) {
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    registerRow(e);
    SceneWidgets::menuCamera(e);
    auto& canvas = ui::canvas(e, "Canvas");
    auto& controller = e.createObject("WithdrawManager");
    auto& manager = controller.addComponent<WithdrawManager>();

    SceneWidgets::menuBackdrop(e, canvas);

    // The top bar: back to the menu, and the title.
    auto& topBar = ui::image(e, canvas, "TopBar", art(e, "ui/panel"), kTop, {0, -70}, {720, 150});
    topBar.setColor(Color::hex(0x8a4cc0));
    auto& back =
        SceneWidgets::roundButton(e, topBar.gameObject(), "BackButton", "ui/iconBack", {0.0f, 0.5f}, {80, 0}, 96);
    back.addHandler([&manager] { manager.goBackToMainMenu(); });
    translatedLabel(e, topBar.gameObject(), "Title", "withdraw", 52, kCentre, {20, 0}, {440, 80},
                    SceneWidgets::kGoldTitle);

    // The balance of the active network, shown with the form only.
    auto& wallet = ui::image(e, canvas, "Wallet", art(e, "ui/pill"), kTop, {-40, -196}, {440, 76});
    ui::image(e, wallet.gameObject(), CryptoWallet::kIcon, art(e, "crypto/only-logo"), {0.0f, 0.5f}, {44, 2}, {56, 56})
        .setPreserveAspect(true);
    label(e, wallet.gameObject(), CryptoWallet::kValue, "", 30, kCentre, {30, 2}, {340, 60}, SceneWidgets::kInkText);
    wallet.gameObject().addComponent<CryptoWallet>();
    // Beside the balance, and shown with it: the whole balance into the amount at one
    // press. Up here it comes before the fields for Tab, which keeps to their order.
    auto& max = SceneWidgets::wideButton(e, wallet.gameObject(), "Max", "max", {1.0f, 0.5f}, {72, 2}, {116, 60}, 26);

    max.addHandler([&manager] { manager.fillWholeBalance(); });

    // The two tabs.
    auto& formTab = SceneWidgets::wideButton(e, canvas, "FormTab", "withdraw", kTop, {-165, -300}, {310, 100}, 40);
    formTab.addHandler([&manager] { manager.changeActiveMode(0); });
    auto& historyTab = SceneWidgets::wideButton(e, canvas, "HistoryTab", "history", kTop, {165, -300}, {310, 100}, 40);
    historyTab.addHandler([&manager] { manager.changeActiveMode(1); });
    auto& faces = controller.addComponent<TabFaces>();
    faces.manager = &manager;
    faces.formTab = formTab.gameObject().getComponent<engine::Image>();
    faces.historyTab = historyTab.gameObject().getComponent<engine::Image>();
    faces.normal = art(e, "ui/buttonWide");
    faces.selected = art(e, "ui/buttonWideSelected");

    // The form.
    SceneObject& form = SceneWidgets::panel(e, canvas, "WithdrawForm", kTop, kPanelAt, kPanelSize);
    auto& mail = field(e, form, "Email", "email", "email_placeholder", -60, engine::TextContent::kEmail, 254);
    auto& amount = field(e, form, "Amount", "amount", "", -210, engine::TextContent::kDecimal, 40);
    auto& preview = label(e, form, "AmountToSend", "", 22, kTop, {0, -332}, {580, 32}, kInkPlain);
    auto& walletAddress = field(e, form, "Address", "wallet_address", "", -380, engine::TextContent::kPlain, 128);
    engine::TextField::setTabOrder({&mail, &amount, &walletAddress});
    // Enter on the last field sends, as the button does.
    walletAddress.onSubmit([&manager](engine::TextField&) { manager.withdraw(); });
    auto& minimum = label(e, form, "MinWithdraw", "", 26, kTop, {0, -508}, {580, 40}, SceneWidgets::kInkText);
    minimum.setShrinkToFit(true);
    auto& progress = label(e, form, "Progress", "", 21, kTop, {0, -560}, {580, 56}, kInkPlain);
    progress.setShrinkToFit(true);
    auto& send = SceneWidgets::wideButton(e, form, "Send", "send", kBottom, {0, 100}, {360, 120}, 46);
    send.addHandler([&manager] { manager.withdraw(); });
    auto& spinner = ui::image(e, send.gameObject(), "Spinner", art(e, "ui/iconCoin"), {1.0f, 0.5f}, {-44, 6}, {52, 52});
    spinner.setType(engine::Image::Type::kFilled);
    spinner.setFillMethod(engine::Image::FillMethod::kRadial360);
    spinner.setRaycastTarget(false);
    spinner.gameObject().addComponent<SweepSpinner>().face = &spinner;
    spinner.gameObject().setActive(false);

    // The history: a scrolling list of rows over the permanent "no requests" entry.
    SceneObject& history = SceneWidgets::panel(e, canvas, "WithdrawRequests", kTop, kPanelAt, kPanelSize);
    auto& view = ui::stretched(e, history, "Viewport", 22, 26, 22, 26);
    view.addComponent<engine::RectMask2D>();
    auto& content = e.createObject("Content", &view).addComponent<engine::RectTransform>();
    content.setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content.setPivot({0.5f, 1.0f});
    content.setSizeDelta({0, 0});
    auto& list = content.gameObject().addComponent<engine::VerticalLayoutGroup>();
    list.spacing = 14;
    list.fitHeight = true;
    auto& none = translatedLabel(e, content.gameObject(), WithdrawManager::kListNotFound, "no_requests", 34, kTop,
                                 {0, -60}, {560, 120}, SceneWidgets::kInkText);
    none.setRaycastTarget(false);
    auto& scroll = view.addComponent<engine::ScrollView>();
    scroll.setContent(&content);
    history.setActive(false);

    manager.withdrawForm = form.handle();
    manager.withdrawRequests = history.handle();
    manager.containerListItems = content.gameObject().handle();
    manager.email = &mail;
    manager.amount = &amount;
    manager.amount_placeholder = &amount;
    manager.address = &walletAddress;
    manager.addressPlaceholder = &walletAddress;
    manager.pending = art(e, "ui/statusPending");
    manager.denied = art(e, "ui/statusDenied");
    manager.completed = art(e, "ui/statusCompleted");
    manager.withdrawText = &minimum;
    manager.amountPreview = &preview;
    manager.progressLine = &progress;
    manager.lastLevel = static_cast<int>(LevelTable::game().size());
    manager.prefabWallet = wallet.gameObject().handle();
    manager.sendButton = &send;
    manager.sendSpinner = spinner.gameObject().handle();

    // Over everything else: the messages of the form and of its requests.
    PopupPanel::build(e);
}

}  // namespace WithdrawScene
