// Our own game services, kept by the game's backend service: signing in registers the
// installation (its identifier, a display name and its secret) with the service for
// one game, and every score is reported with that secret, which the service has bound
// to the identifier. The engine knows no game: the game hands over its name, the
// header that carries the secret and, when a sign-in starts, who the player is.
//
// Requests go out one after another in the order they were asked for, so a board read
// after a report shows the reported score. A completion is handed out at the start of
// a later frame (an EngineSystem step), never inside the call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Pending.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpResult.h"
#include "platform/services/GameServices.h"

namespace engine {

class BackendGameServices : public GameServices, public EngineSystem {
  public:
    struct Identity {
        std::string playerId;     // empty: not known yet, so signing in fails
        std::string displayName;  // the service trims it and holds it to 1 to 24 characters
        std::string secret;
    };
    struct Options {
        std::string baseUrl;  // the service, without a trailing "/"
        std::string game;     // the game's name on the service
        std::string secretHeader;
    };
    using IdentitySource = std::function<Identity()>;

    // Adds itself to the engine's systems and removes itself again.
    BackendGameServices(Engine& engine, HttpClient& http, Options options, IdentitySource identity);
    ~BackendGameServices() override;
    BackendGameServices(const BackendGameServices&) = delete;
    BackendGameServices& operator=(const BackendGameServices&) = delete;

    void signIn(Completion done) override;
    bool isSignedIn() const override { return signedIn_.has_value(); }
    void reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
    void setDisplayName(const std::string& name, Completion done) override;
    void loadBoard(const std::string& leaderboardId, int count, BoardCompletion done) override;

    void afterEvents(Engine& engine) override;

  private:
    struct Step {
        std::int64_t queuedFrame = 0;
        // Sends the request, or gives nothing when the step is answered without one.
        std::function<std::optional<Pending<HttpResult>>()> send;
        // The reply, or nullptr when nothing was sent.
        std::function<void(const HttpResult*)> answer;
    };
    void queue(std::function<std::optional<Pending<HttpResult>>()> send, std::function<void(const HttpResult*)> answer);
    std::string boardPath(const std::string& leaderboardId) const;
    Pending<HttpResult> registerPlayer(const Identity& who);

    Engine& engine_;
    HttpClient& http_;
    Options options_;
    IdentitySource identity_;
    std::optional<Identity> signedIn_;
    std::deque<Step> steps_;
    std::optional<Pending<HttpResult>> inFlight_;
    std::function<void(const HttpResult*)> inFlightAnswer_;
};

}  // namespace engine
