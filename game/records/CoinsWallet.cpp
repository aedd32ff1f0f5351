/*
 * Each update writes the translated caption first and then, once the network list is present, the
 * decrypted gold count, keeping both texts for the accessors. A missing scene object or
 * translation function ends the update with an exception, while a missing text setter is merely
 * skipped.
 */
#include "game/records/CoinsWallet.h"

#include "game/records/ChainDirectory.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/WalletUi.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"

namespace {

engine::SceneObject& required(engine::Engine& e, const char* name) {
    engine::SceneObject* o = e.find(name);
    if (o == nullptr) throw engine::Error(std::string("CoinsWallet: no active scene object \"") + name + "\"");
    return *o;
}

}  // namespace

void CoinsWallet::update() {
    engine::SceneObject& caption = required(engine(), "Text_Stat_Amount_Gold");
    if (!WalletUi::translate) throw engine::Error("CoinsWallet: no translation table for \"current_coins\"");
    const std::string captionText = WalletUi::translate("current_coins");
    if (WalletUi::setText) WalletUi::setText(caption, captionText);
    shownCaption_ = captionText;

    // Returning here leaves the last gold text in place and does not decrypt the stored value.
    if (!ChainDirectory::listPresent()) return;
    engine::SceneObject& value = required(engine(), "Text_Value_Amount_Gold");
    const std::string gold = std::to_string(PlayerPrefsControll::GetGold());
    if (WalletUi::setText) WalletUi::setText(value, gold);
    shownGold_ = gold;
}
