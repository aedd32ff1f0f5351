/*
 * Builds the services for a run and ties them to the game. The constructor first makes each
 * service and its binding, then gives the house ads and the rate prompt their content, words,
 * pictures and store link. These arrive mostly as functions, so the services call back into the
 * game's own code.
 */
#include "game/app/AppServices.h"

#include "game/backend/BoardPlayer.h"
#include "game/levels/HouseAdContent.h"
#include "game/records/Coordinator.h"
#include "game/records/InstallationSecret.h"
#include "game/scenes/HouseAdCard.h"
#include "game/ui/I18n.h"
#include "game/ui/ShareButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/render/Sprite.h"
#include "platform/store/SqlitePreferenceStore.h"

// Members are initialised in the order the class declares them, so http_ exists before
// reachability_ and gameServices_ take it, and each service before its binding. Destruction runs
// in reverse: a binding goes before its service.
AppServices::AppServices(engine::Engine& engine)
    : store_(engine::SqlitePreferenceStore::openInFolder(engine.application().persistentDataPath())),
      storeBinding_(store_.get()),
      http_(&engine),
      reachability_(engine, http_),
      prefsFlush_(engine),
      ads_(engine),
      adsBinding_(&ads_),
      shareSheet_(engine.application()),
      shareSheetBinding_(&shareSheet_),
      browser_(&engine),
      browserBinding_(&browser_),
      // Our own game services, kept by the backend; the player is read when a sign-in starts.
      gameServices_(engine, http_,
                    {Coordinator::HOST, engine::Settings::global().get(engine::setting::kProductName),
                     InstallationSecret::kHeader},
                    BoardPlayer::identity),
      gameServicesBinding_(&gameServices_),
      ratePrompt_(engine),
      ratePromptBinding_(&ratePrompt_) {
    ads_.setContent(HouseAdContent::nextLevels);
    ads_.setCardLook(HouseAdCard::build);
    // Our rate prompt, in the game's words and colours.
    ratePrompt_.setTexts([] {
        // Texts is filled by position, so the keys must keep the order of its fields.
        const auto& t = I18n::Fields();
        return engine::RatePrompt::Texts{t["rate_title"], t["yes_button"],     t["no_button"],   t["later_button"],
                                         t["sendButton"], t["not_now_button"], t["never_button"]};
    });
    // The engine is captured by reference and must outlive the prompt's use of this function.
    ratePrompt_.setLook([&engine] {
        engine::RatePrompt::Look look;
        auto& res = engine.resources();
        look.panel = res.get<engine::Sprite>("art/ui/panel");
        look.button = res.get<engine::Sprite>("art/ui/buttonWide");
        look.star = res.get<engine::Sprite>("art/ui/iconStar");
        return look;
    });
    ratePrompt_.setStoreUrl(ShareButton::storeLink());
}
