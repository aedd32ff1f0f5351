/*
 * Rewrites the gold display on each update: the caption first, then the count once a network list
 * is present. Both texts are found by name through part, which keeps a handle to each, and the
 * strings last produced stay available to the getters.
 */
#include "game/records/CoinsWallet.h"

#include "game/records/ChainDirectory.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/WalletUi.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"

namespace {

// The text by that name under the display, looked up once and kept while it lives.
engine::SceneObject& part(engine::SceneObject& display, engine::ObjectHandle& kept, const char* name) {
    if (engine::SceneObject* o = kept.get()) return *o;
    engine::SceneObject* o = display.findDescendant(name);
    if (o == nullptr) throw engine::Error(std::string("CoinsWallet: no \"") + name + "\" under " + display.name());
    kept = o->handle();
    return *o;
}

}  // namespace

void CoinsWallet::update() {
    engine::SceneObject& caption = part(gameObject(), caption_, kCaption);
    if (!WalletUi::translate) throw engine::Error("CoinsWallet: no translation table for \"current_coins\"");
    const std::string captionText = WalletUi::translate("current_coins");
    if (WalletUi::setText) WalletUi::setText(caption, captionText);
    shownCaption_ = captionText;

    // Until then the value text is not even looked up, so a display lacking it throws only after
    // the list has arrived.
    if (!ChainDirectory::listPresent()) return;
    engine::SceneObject& value = part(gameObject(), value_, kValue);
    const std::string gold = std::to_string(PlayerPrefsControll::GetGold());
    if (WalletUi::setText) WalletUi::setText(value, gold);
    shownGold_ = gold;
}
