// The network-reachability checker: the 204 check method, run continuously in the
// background of the frame. At most one check is in flight; when it ends, the status
// is updated and the next check follows after the re-check interval. Nothing here
// ever waits on the frame: the HTTP client does the work in its own poll.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Pending.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Reachability.h"

namespace engine {

using ReachabilityStatus = Reachability::Status;

std::string_view toString(ReachabilityStatus status);

// A transport failure of the check (name not resolved, no route, refused, timed out)
// reads as kNoNameResolution; any reply other than 204 as kCaptivePortal.
class ReachabilityChecker : public EngineSystem, public Reachability {
  public:
    struct Options {
        // Wall time between the end of a check and the next. Each check wakes the
        // loop (and a phone's radio) while nothing else may be happening, and the
        // status is read only when a level pays, so it is not run every few seconds.
        double recheckSeconds = 30.0;
        double connectTimeoutSeconds = 5.0;
        long stallTimeoutSeconds = 5;
    };

    // Registers itself with the engine, which steps it every frame, and binds itself
    // as the checker in force (Reachability::currentStatus()).
    ReachabilityChecker(Engine& engine, HttpClient& http, Options options);
    // The options from the settings (kReachabilityRecheck), the rest as Options has them.
    ReachabilityChecker(Engine& engine, HttpClient& http);
    ~ReachabilityChecker() override;
    ReachabilityChecker(const ReachabilityChecker&) = delete;
    ReachabilityChecker& operator=(const ReachabilityChecker&) = delete;

    static ReachabilityChecker* currentOrNull();

    // Selects the 204 check method against this address (the setting kReachabilityUrl
    // by default). Takes effect at the next check; a running check goes on.
    void useHttp204Method(std::string url);
    void useHttp204Method();
    // Starts checking continuously; asking again while it runs changes nothing.
    void startCheckingContinuously();
    void stopChecking();
    bool checking() const { return continuous_; }
    bool checkInFlight() const { return inFlight_.has_value(); }

    ReachabilityStatus status() const override { return status_; }
    const std::string& address() const { return url_; }
    const Options& options() const { return options_; }

    void afterEvents(Engine& engine) override;

  private:
    void beginCheck();

    Engine& engine_;
    HttpClient& http_;
    Options options_;
    std::string url_;
    bool methodSelected_ = false;
    bool continuous_ = false;
    std::optional<Pending<HttpResult>> inFlight_;
    std::optional<double> nextCheckAt_;
    ReachabilityStatus status_ = ReachabilityStatus::kCheckPending;
    engine::Locator<ReachabilityChecker>::Binding asChecker_;
    Reachability::Binding asReachability_;
};

}  // namespace engine
