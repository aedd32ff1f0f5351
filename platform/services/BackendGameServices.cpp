/*
 * Talks to the leaderboard service over HTTP, one request at a time. Each public call only queues
 * a step made of two functions: send builds the request when its turn comes, and answer turns the
 * reply into the caller's completion. afterEvents drives the queue each frame, holding at most one
 * request in flight. Because send runs late, it sees the sign-in state left by the steps before
 * it, so a score queued right after signIn goes out with the identity that sign-in obtained.
 */
#include "platform/services/BackendGameServices.h"

#include <exception>
#include <utility>

#include "platform/base/Error.h"
#include "platform/base/JsonValue.h"
#include "platform/base/Uri.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Only status 200 counts as success; a null result, meaning nothing was sent, counts as failure
// like a transport error.
bool accepted(const HttpResult* r) { return r && r->isReply() && r->status == 200; }

// Why a request did not succeed, for the log: the transport's text or the service's
// short reason (never the secret, which only travels in a header).
std::string whyNot(const HttpResult* r) {
    if (!r) return "nothing was sent";
    if (r->transportFailed()) return r->error;
    // The body is cut to its first 200 bytes, so a long error page does not flood the log.
    return "HTTP " + std::to_string(r->status) + ": " + r->body.substr(0, 200);
}

std::int64_t integer(const JsonValue* v) {
    if (!v || v->kind() != JsonValue::Kind::kNumber) throw Error("a board entry lacks a number");
    // A number too large for 64 bits makes stoll throw, which loadBoard catches like any other
    // malformed entry.
    return std::stoll(v->text());
}

LeaderboardEntry entryOf(const JsonValue& v) {
    if (!v.isObject()) throw Error("a board entry is not an object");
    const JsonValue* name = v.member("name");
    if (!name || name->kind() != JsonValue::Kind::kString) throw Error("a board entry lacks a name");
    return {integer(v.member("rank")), name->text(), integer(v.member("score"))};
}

// One bad entry rejects the whole board. The player member may be absent or null, and localPlayer
// then keeps its initial value.
LeaderboardView viewOf(const std::string& body) {
    JsonValue root = JsonValue::parse(body);
    const JsonValue* entries = root.isObject() ? root.member("entries") : nullptr;
    if (!entries || !entries->isArray()) throw Error("the board reply has no entries");
    LeaderboardView view;
    for (const auto& e : entries->items()) view.top.push_back(entryOf(e));
    if (const JsonValue* own = root.member("player"); own && !own->isNull()) view.localPlayer = entryOf(*own);
    return view;
}

}  // namespace

BackendGameServices::BackendGameServices(Engine& engine, HttpClient& http, Options options, IdentitySource identity)
    : engine_(engine), http_(http), options_(std::move(options)), identity_(std::move(identity)) {
    engine_.addSystem(this);
}

// Steps still queued at this point are discarded without their completions being called.
BackendGameServices::~BackendGameServices() { engine_.removeSystem(this); }

void BackendGameServices::queue(std::function<std::optional<Pending<HttpResult>>()> send,
                                std::function<void(const HttpResult*)> answer) {
    steps_.push_back({engine_.time().frameCount(), std::move(send), std::move(answer)});
    // It goes out in the next frame, which an idle loop would not step on its own.
    engine_.time().wakeWithin(0.0);
}

std::string BackendGameServices::boardPath(const std::string& leaderboardId) const {
    return options_.baseUrl + "/leaderboards/" + escapeDataString(options_.game) + "/" +
           escapeDataString(leaderboardId);
}

void BackendGameServices::signIn(Completion done) {
    // Shared by both functions: send fills it in, and answer reads it once the reply is there.
    auto attempt = std::make_shared<Identity>();
    queue(
        [this, attempt]() -> std::optional<Pending<HttpResult>> {
            // Signing in again sends nothing, and answer then reports success because signedIn_ is
            // still set.
            if (signedIn_) return std::nullopt;
            *attempt = identity_ ? identity_() : Identity{};
            if (attempt->playerId.empty() || attempt->secret.empty()) return std::nullopt;
            return registerPlayer(*attempt);
        },
        [this, attempt, done = std::move(done)](const HttpResult* reply) {
            // The identity is kept only after the service has accepted it, so isSignedIn stays
            // false while the request is under way.
            if (!signedIn_ && accepted(reply)) signedIn_ = *attempt;
            if (!signedIn_) Log::warning("game services: the sign-in did not succeed (" + whyNot(reply) + ")");
            if (done) done(signedIn_.has_value());
        });
}

Pending<HttpResult> BackendGameServices::registerPlayer(const Identity& who) {
    return http_.postForm(options_.baseUrl + "/leaderboards/" + escapeDataString(options_.game) + "/players",
                          {{"unityId", who.playerId}, {"name", who.displayName}},
                          {{options_.secretHeader, who.secret}});
}

void BackendGameServices::setDisplayName(const std::string& name, Completion done) {
    // Signing in again with the bound secret renames the player.
    queue(
        [this, name]() -> std::optional<Pending<HttpResult>> {
            if (!signedIn_) return std::nullopt;
            // The request works on a copy, so a refused rename leaves the stored name as it was.
            Identity renamed = *signedIn_;
            renamed.displayName = name;
            return registerPlayer(renamed);
        },
        [this, name, done = std::move(done)](const HttpResult* reply) {
            const bool ok = signedIn_ && accepted(reply);
            if (ok)
                signedIn_->displayName = name;
            else
                Log::warning("game services: the name was not changed (" + whyNot(reply) + ")");
            if (done) done(ok);
        });
}

void BackendGameServices::reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
    queue(
        [this, score, leaderboardId]() -> std::optional<Pending<HttpResult>> {
            // Checked when the step is sent, not when it was queued: a failed sign-in earlier in
            // the queue makes this report fail without a request.
            if (!signedIn_) return std::nullopt;
            return http_.postForm(boardPath(leaderboardId) + "/scores",
                                  {{"unityId", signedIn_->playerId}, {"score", std::to_string(score)}},
                                  {{options_.secretHeader, signedIn_->secret}});
        },
        [done = std::move(done)](const HttpResult* reply) {
            if (!accepted(reply)) Log::warning("game services: a score was not reported (" + whyNot(reply) + ")");
            if (done) done(accepted(reply));
        });
}

void BackendGameServices::loadBoard(const std::string& leaderboardId, int count, BoardCompletion done) {
    queue(
        [this, leaderboardId, count]() -> std::optional<Pending<HttpResult>> {
            std::string url = boardPath(leaderboardId) + "?top=" + std::to_string(count);
            // A board can be read without signing in; the request then just names no player.
            if (signedIn_) url += "&player=" + escapeDataString(signedIn_->playerId);
            return http_.get(url);
        },
        [done = std::move(done)](const HttpResult* reply) {
            LeaderboardView view;
            bool ok = accepted(reply);
            if (ok) {
                try {
                    view = viewOf(reply->body);
                } catch (const std::exception& e) {
                    Log::warning(std::string("game services: the board could not be read (") + e.what() + ")");
                    ok = false;
                    // Clears whatever was read before the error, so a failed load hands out an
                    // empty view.
                    view = {};
                }
            } else {
                Log::warning("game services: the board did not load (" + whyNot(reply) + ")");
            }
            if (done) done(ok, view);
        });
}

// Runs until it meets a reply that is not ready, an empty queue or a step too new to send. A reply
// that arrives therefore lets the next waiting step go out in the same frame.
void BackendGameServices::afterEvents(Engine& engine) {
    const std::int64_t frame = engine.time().frameCount();
    for (;;) {
        if (inFlight_) {
            if (!inFlight_->ready()) return;
            // The reply and its answer are taken out and the in-flight slot is cleared before the
            // answer runs, so a completion that queues more work finds the state already settled.
            HttpResult reply = inFlight_->value();
            auto answer = std::move(inFlightAnswer_);
            inFlight_.reset();
            inFlightAnswer_ = nullptr;
            answer(&reply);
            continue;
        }
        // A step asked for in this frame (from a completion, say) waits for the next one.
        if (steps_.empty() || steps_.front().queuedFrame >= frame) return;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (auto pending = step.send()) {
            inFlight_ = std::move(*pending);
            inFlightAnswer_ = std::move(step.answer);
        } else {
            // Nothing was sent, so the step is answered at once and the loop goes on to the next
            // one.
            step.answer(nullptr);
        }
    }
}

}  // namespace engine
