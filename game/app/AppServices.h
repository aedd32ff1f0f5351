// The services a run of the game binds for the whole program: the preference store
// (and its flush at focus loss and quit),
// the HTTP client and the connectivity watch, our own ads, the desktop's share sheet
// and browser, the game services kept by the backend and the rate prompt. It binds
// each in its constructor and unbinds them in its destructor.
#pragma once

#include <memory>

#include "platform/net/HttpClient.h"
#include "platform/services/BackendGameServices.h"
#include "platform/services/DesktopBrowserOpener.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/RatePrompt.h"
#include "platform/services/ReachabilityChecker.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/store/PrefsFlush.h"

namespace engine {
class Engine;
}  // namespace engine

class AppServices {
  public:
    // Opens the store in the user data folder. The settings and the game's own settings
    // (Coordinator::loadSettings) are in force already.
    explicit AppServices(engine::Engine& engine);
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

  private:
    // The store and the HTTP client are polled and written while the engine shuts down,
    // so they are made first and go last.
    std::unique_ptr<engine::PreferenceStore> store_;
    engine::Prefs::Binding storeBinding_;
    engine::HttpClient http_;
    // The connectivity watch starts the checker; it binds itself.
    engine::ReachabilityChecker reachability_;
    // Writes the store at focus loss and at quit.
    engine::PrefsFlush prefsFlush_;
    engine::HouseAdService ads_;
    engine::AdService::Binding adsBinding_;
    engine::DesktopShareSheet shareSheet_;
    engine::ShareSheet::Binding shareSheetBinding_;
    engine::DesktopBrowserOpener browser_;
    engine::BrowserOpener::Binding browserBinding_;
    engine::BackendGameServices gameServices_;
    engine::GameServices::Binding gameServicesBinding_;
    engine::RatePrompt ratePrompt_;
    engine::RatePrompt::Binding ratePromptBinding_;
};
