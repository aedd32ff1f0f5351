// The game's side of the service's level tickets and win reports: asks for the
// ticket of each level run and sends the reports the store keeps (WinReports) until
// the service has answered each with a final word. It sits on the stats loader's
// object, so it outlives every scene: a ticket asked for at a level's start and a
// report sent from the end panel still arrive after the player has moved on.
//
// Sent again: at start (once the stats loader has the key in force, which the
// installation secret is read with), at every focus change and at each level start.
// A report stays on a transport failure, a 429 and a 5xx; anything else is final
// (a 4xx says this report can never be credited, and sending it again would not
// change that).
#pragma once

#include <cstdint>
#include <optional>

#include "game/records/WinReports.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpResult.h"

class WinReporter : public engine::Component, public WinReports::Courier {
  public:
    void awake() override;
    void start() override;
    void onFocus(bool focused) override;
    void onDestroy() override;

    void askTicket(std::uint64_t run, int level) override;
    void sendWaiting() override;

    // A pass over the waiting reports is under way.
    bool sending() const { return passRunning_; }
    // Whether the reply ends a report's life: the service has decided on it.
    static bool isFinal(const engine::HttpResult& reply);

  private:
    engine::Routine ticketRoutine(std::uint64_t run, int level);
    engine::Routine sendPass();

    std::optional<WinReports::Courier::Binding> binding_;
    bool passRunning_ = false;
    bool passWanted_ = false;
};
