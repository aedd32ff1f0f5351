// The crypto panel of the menu: the web withdrawal (a withdraw framework posted to
// the backend, then its page opened in the browser), the way to the in-game
// withdrawal screen, to the options and back to the menu, and the reconciliation of
// web withdrawals whenever the application gains or loses focus (the stats loader
// asks in every scene) and whenever the panel or the withdrawal screen opens.
//
// A page opens only for a framework the backend has made (a 2xx reply naming an
// _id); every other outcome opens nothing and tells the player why. The
// reconciliation applies each web withdrawal exactly once (the ledger of applied
// _ids, shared with the withdrawal screen) and loses none: what the backend hands
// out is kept in the store until it can be applied (PendingWithdraws). Its request
// runs on the stats loader, which outlives the panel, so a reply that arrives after
// the player has left the panel is still applied.
#pragma once

#include <functional>
#include <string>

#include "game/state/SceneIds.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class StatsLoader;

class MenuPanelCrypto : public engine::Component {
  public:
    // Scene references the panel keeps for its scene; its behaviour does not use them.
    engine::ObjectHandle shopButton;
    engine::ObjectHandle cryptoWallet;
    // The in-game withdrawal screen.
    std::string withdrawScene = SceneIds::kWithdraw.name;
    // How a message reaches the player (the scene's pop-up panel); logged either way.
    std::function<void(const std::string& message)> showMessage;

    void onWithdrawClickWrapper();
    engine::Routine onWithdrawClick();
    void onClickOptions();
    void goMenu();
    void goWithdraw();

    void start() override;
    void update() override;
    void onFocus(bool focused) override;

    // A reconciliation pass is under way (at most one runs at a time).
    static bool reconciling() { return passRunning_; }
    // Asks for a pass once the key and the network list are in, on the stats loader
    // (so it outlives every scene). Asks made while one waits are the same ask.
    static void reconcileSoon();

  private:
    engine::Routine CheckClosedFrameworks();
    // One pass and, if more were asked for meanwhile, one more: on the stats loader.
    static engine::Routine reconcile(StatsLoader& loader);
    static engine::Routine reconcileWhenReady(StatsLoader& loader);
    void tell(const std::string& key, const std::string& detail = {});

    bool userHasLogged = false;
    static inline bool passRunning_ = false;
    static inline bool passWanted_ = false;
    static inline bool passAwaited_ = false;
};
