/*
 * Fills in the hooks through which the records and UI classes reach widgets and sounds, so those
 * classes need not touch the engine's types themselves. install() stores the callbacks once per
 * process; each one looks up its component, engine or sound controller only when called.
 */
#include "game/scenes/GameWiring.h"

#include "game/records/ChainLogo.h"
#include "game/records/WalletUi.h"
#include "game/sound/SoundController.h"
#include "game/ui/I18n.h"
#include "game/ui/I18nTextTranslator.h"
#include "game/ui/ScreenShot.h"
#include "platform/core/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace GameWiring {

void install() {
    // Guards against a second call, which would register both label writers again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The plain label first, then the rich one.
    I18nTextTranslator::registerLabelWriter([](engine::SceneObject& o, const std::string& text) {
        auto* t = o.getComponent<engine::Text>();
        // False means nothing was written; the two writers test richText oppositely, so at most
        // one of them takes a given label.
        if (!t || t->richText()) return false;
        t->setText(text);
        return true;
    });
    I18nTextTranslator::registerLabelWriter([](engine::SceneObject& o, const std::string& text) {
        auto* t = o.getComponent<engine::Text>();
        if (!t || !t->richText()) return false;
        t->setText(text);
        return true;
    });
    WalletUi::setText = [](engine::SceneObject& o, const std::string& text) {
        if (auto* t = o.getComponentInChildren<engine::Text>(true)) t->setText(text);
    };
    WalletUi::setSprite = [](engine::SceneObject& o, const std::string& path) {
        auto* image = o.getComponentInChildren<engine::Image>(true);
        if (!image) return;
        image->setSprite(ChainLogo::sprite(engine::Engine::current(), path));
    };
    WalletUi::translate = [](const std::string& key) {
        auto& fields = I18n::Fields();
        // A key without a translation is shown as the key itself.
        return fields.contains(key) ? fields[key] : key;
    };
    ScreenShot::playClick = [] {
        // With no sound controller the click is silent.
        if (SoundController::Intance) SoundController::Intance->Play(SoundController::CLIP::CLICK);
    };
}

}  // namespace GameWiring
