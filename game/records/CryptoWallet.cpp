#include "game/records/CryptoWallet.h"

#include "game/records/ChainDirectory.h"
#include "game/records/ChainLogo.h"
#include "game/records/Coordinator.h"
#include "game/records/PrefKeys.h"
#include "game/records/WalletUi.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"

namespace {

// The part by that name under the display, looked up once and kept while it lives.
engine::SceneObject& part(engine::SceneObject& display, engine::ObjectHandle& kept, const char* name) {
    if (engine::SceneObject* o = kept.get()) return *o;
    engine::SceneObject* o = display.findDescendant(name);
    if (o == nullptr) throw engine::Error(std::string("CryptoWallet: no \"") + name + "\" under " + display.name());
    kept = o->handle();
    return *o;
}

}  // namespace

void CryptoWallet::update() {
    const ChainAvalaible* chain = ChainDirectory::find(engine::Prefs::getString(PrefKeys::kSelectedChain));
    if (chain == nullptr) return;
    const std::string symbol = chain->symbol;  // the record may go when the list is replaced
    engine::SceneObject& icon = part(gameObject(), icon_, kIcon);
    engine::SceneObject& label = part(gameObject(), value_, kValue);

    const std::string sprite = ChainLogo::walletPath(symbol);
    if (WalletUi::setSprite) WalletUi::setSprite(icon, sprite);
    shownSprite_ = sprite;

    // Every digit of the stored text, trailing zeros included.
    const std::string text =
        engine::text::Culture::current().formatDecimal(Coordinator::getCryptoAmount(symbol)) + " " + symbol;
    if (WalletUi::setText) WalletUi::setText(label, text);
    shownText_ = text;
}

void CryptoWallet::loadLevel(int number) { engine().loadScene(number); }
