/*
 * Finds out whether the network is usable by requesting an address again and again and reading a
 * 204 reply as connected. Starting only sets flags; afterEvents does the work each frame, first
 * taking in a finished request, then waiting or sending the next one. inFlight_ and nextCheckAt_
 * together hold where that cycle stands.
 */
#include "platform/services/ReachabilityChecker.h"

#include "platform/core/Settings.h"

namespace engine {

std::string_view toString(ReachabilityStatus status) {
    switch (status) {
        case ReachabilityStatus::kCheckPending:
            return "check pending";
        case ReachabilityStatus::kNoNameResolution:
            return "no name resolution";
        case ReachabilityStatus::kCaptivePortal:
            return "captive portal";
        case ReachabilityStatus::kConnected:
            return "connected";
    }
    return "unknown";
}

ReachabilityChecker::ReachabilityChecker(Engine& engine, HttpClient& http, Options options)
    : engine_(engine), http_(http), options_(options), asChecker_(this), asReachability_(this) {
    engine_.addSystem(this);
}

namespace {
ReachabilityChecker::Options optionsFromSettings() {
    ReachabilityChecker::Options o;
    const double seconds = Settings::global().getNumber(setting::kReachabilityRecheck, o.recheckSeconds);
    // A setting of zero or less keeps the default interval, so checks cannot follow each other
    // without a pause.
    if (seconds > 0) o.recheckSeconds = seconds;
    return o;
}
}  // namespace

ReachabilityChecker::ReachabilityChecker(Engine& engine, HttpClient& http)
    : ReachabilityChecker(engine, http, optionsFromSettings()) {}

ReachabilityChecker::~ReachabilityChecker() { engine_.removeSystem(this); }

// Hides the lookup inherited through Reachability, which would give only the read-only status
// interface.
ReachabilityChecker* ReachabilityChecker::currentOrNull() {
    return engine::Locator<ReachabilityChecker>::currentOrNull();
}

void ReachabilityChecker::useHttp204Method(std::string url) {
    url_ = std::move(url);
    methodSelected_ = true;
}

void ReachabilityChecker::useHttp204Method() { useHttp204Method(Settings::global().get(setting::kReachabilityUrl)); }

void ReachabilityChecker::startCheckingContinuously() {
    if (continuous_) return;
    if (!methodSelected_) useHttp204Method();
    continuous_ = true;
    if (!inFlight_) nextCheckAt_.reset();  // check at the next frame
}

// A request already running is not cancelled; afterEvents still takes its result and updates the
// status.
void ReachabilityChecker::stopChecking() {
    continuous_ = false;
    nextCheckAt_.reset();
}

void ReachabilityChecker::beginCheck() {
    HttpClient::Options o = http_.options();
    o.connectTimeoutSeconds = options_.connectTimeoutSeconds;
    o.stallTimeoutSeconds = options_.stallTimeoutSeconds;
    o.maximumBodyBytes = 64u << 10;  // a portal's login page is all we would get
    inFlight_ = http_.get(url_, o);
}

void ReachabilityChecker::afterEvents(Engine& engine) {
    double now = engine.time().unscaledTime();
    if (inFlight_ && inFlight_->ready()) {
        // r refers into inFlight_, so the status is worked out before the reset below.
        const HttpResult& r = inFlight_->value();
        if (r.transportFailed()) {
            status_ = ReachabilityStatus::kNoNameResolution;
        } else {
            status_ = r.status == 204 ? ReachabilityStatus::kConnected : ReachabilityStatus::kCaptivePortal;
        }
        inFlight_.reset();
        nextCheckAt_ = now + options_.recheckSeconds;
    }
    if (!continuous_ || inFlight_) return;
    // A check that ended at 100 with a 30 second interval sets 130; at 112 the loop is asked to
    // wake within 18 seconds.
    if (nextCheckAt_ && now < *nextCheckAt_) {
        engine.time().wakeWithin(*nextCheckAt_ - now);
        return;
    }
    beginCheck();
}

}  // namespace engine
