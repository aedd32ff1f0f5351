/*
 * Builds the crypto screen: a card with two balance pills and three buttons, a back button outside
 * it and the popup panel. The assets are loaded first because the widgets look up their art as
 * they are made. MenuPanelCrypto sits on the card and receives the button presses, while the
 * CryptoWallet and CoinsWallet components sit on the pills whose children they name.
 */
#include "game/scenes/CryptoScene.h"

#include "game/backend/MenuPanelCrypto.h"
#include "game/records/CoinsWallet.h"
#include "game/records/CryptoWallet.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/PopupPanel.h"
#include "game/scenes/SceneCommon.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/InfoPopupUtil.h"
#include "platform/ui/UiFactory.h"

namespace CryptoScene {

namespace {

using engine::SceneObject;
namespace ui = engine::ui;
using SceneCommon::kCentre;
using SceneCommon::kTop;
using SceneCommon::kTopLeft;
using SceneWidgets::art;

// The balance on the selected network: its logo and the amount with the symbol.
SceneObject& walletDisplay(engine::Engine& e, SceneObject& parent) {
    // The pills' centres are 120 apart and each is 96 high, which leaves 24 between them.
    auto& pill = ui::image(e, parent, "CryptoWallet", art(e, "ui/pill"), kTop, {0, -250}, {520, 96});
    // The game's emblem until the selected network is known.
    ui::image(e, pill.gameObject(), CryptoWallet::kIcon, art(e, "crypto/only-logo"), {0.0f, 0.5f}, {58, 2}, {72, 72})
        .setPreserveAspect(true);
    // Moved 40 right of centre to clear the icon: in the 520 wide pill the text spans 100 to 500,
    // and the icon ends at 94.
    SceneWidgets::label(e, pill.gameObject(), CryptoWallet::kValue, "", 34, kCentre, {40, 2}, {400, 70},
                        SceneWidgets::kInkLeft);
    // Added after the icon and the value, which carry the names this component declares; renaming
    // a child means changing the constant, not the string here.
    pill.gameObject().addComponent<CryptoWallet>();
    return pill.gameObject();
}

// The gold held, with its caption.
void goldDisplay(engine::Engine& e, SceneObject& parent) {
    auto& pill = ui::image(e, parent, "CoinsWallet", art(e, "ui/pill"), kTop, {0, -370}, {520, 96});
    ui::image(e, pill.gameObject(), "Coin", art(e, "ui/iconCoin"), {0.0f, 0.5f}, {58, 2}, {64, 64})
        .setRaycastTarget(false);
    SceneWidgets::label(e, pill.gameObject(), CoinsWallet::kCaption, "", 30, {0.0f, 0.5f}, {230, 2}, {240, 60},
                        SceneWidgets::kInkLeft);
    // Measured from the right edge, so the amount spans 355 to 505 of the pill's 520, just past
    // the caption, which ends at 350.
    SceneWidgets::label(e, pill.gameObject(), CoinsWallet::kValue, "", 36, {1.0f, 0.5f}, {-90, 2}, {150, 60},
                        {.colour = SceneCommon::kInk, .outline = 0.0f, .align = engine::TextAnchor::kMiddleRight});
    pill.gameObject().addComponent<CoinsWallet>();
}

}  // namespace

void build(engine::Engine& e) {
    GameAssets::load(e);
    SceneCommon::soundPlayer(e);
    SceneWidgets::menuCamera(e);
    auto& canvas = ui::canvas(e, "Canvas");
    SceneWidgets::menuBackdrop(e, canvas);

    auto& card = SceneWidgets::panel(e, canvas, "CryptoPanel", kCentre, {0, -30}, {640, 1020});
    auto& panel = card.addComponent<MenuPanelCrypto>();
    SceneWidgets::translatedLabel(e, card, "Title", "crypto_title", 56, kTop, {0, -110}, {520, 80},
                                  SceneWidgets::kGoldTitle);
    // Kept as a handle, not as a bare reference to the object.
    panel.cryptoWallet = walletDisplay(e, card).handle();
    goldDisplay(e, card);

    auto& web = SceneWidgets::wideButton(e, card, "WebWithdraw", "web_withdraw", kTop, {0, -520}, {500, 128}, 36);
    // Capturing panel by reference binds to the component itself, not to a local of this function,
    // so the handler works after build returns for as long as the card lives.
    web.addHandler([&panel] { panel.onWithdrawClickWrapper(); });
    // The three buttons are 150 apart and 128 high, so 22 stays free between them; another one
    // needs the same step.
    auto& withdraw = SceneWidgets::wideButton(e, card, "Withdraw", "withdraw", kTop, {0, -670}, {480, 128}, 44);
    withdraw.addHandler([&panel] { panel.goWithdraw(); });
    auto& options = SceneWidgets::wideButton(e, card, "Options", "options", kTop, {0, -820}, {480, 128}, 44);
    options.addHandler([&panel] { panel.onClickOptions(); });

    // What went wrong, when something did: a warning slides down from the top.
    panel.showMessage = [](const std::string& text) { InfoPopupUtil::ShowWarning(text); };

    // A child of the canvas, not of the card, so that its anchor is the corner of the screen.
    auto& back = SceneWidgets::roundButton(e, canvas, "BackButton", "ui/iconBack", kTopLeft, {80, -80}, 100);
    back.addHandler([&panel] { panel.goMenu(); });
    // Built last, so it follows the card and the back button among the canvas's children.
    PopupPanel::build(e, canvas);
}

}  // namespace CryptoScene
