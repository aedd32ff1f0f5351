/*
 * Answers the HTTP requests of the game and of its web page: withdrawals, level tickets, cached
 * lists and a health probe, all on top of one Storage. quickAnswer tries a reply that needs no
 * read of the store; handle is the full path, which refuses POSTs while the disk is low, tries the
 * route table, then the leaderboards, and turns exceptions into replies. Both withdrawal calls
 * fill a Draft, pass it through checkDraft and end in store, where a single insert decides the
 * outcome. start has to run before requests are served, because it settles the cipher keys that
 * later calls read without a lock. The cached lists and the flusher's stop flag are shared between
 * threads, each under its own mutex.
 */
#include "server/Service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/base/Utf8.h"
#include "platform/crypto/ValueCipher.h"
#include "server/Amount.h"
#include "server/ErrorLog.h"
#include "server/PlayFolder.h"
#include "server/Text.h"
#include "server/Validation.h"
#include "server/WebPage.h"

namespace server {

namespace http = boost::beast::http;

namespace {

// A request refused by the installation's bound secret, wherever it was held against it.
constexpr const char* kNoSecretText =
    "This player identifier is bound to its installation; the request carries no installation secret.";
constexpr const char* kOtherSecretText = "This player identifier belongs to another installation.";

}  // namespace

namespace {

// The longest wait between two sweeps of old frameworks. sweepFrameworks takes the smaller of this
// and the framework lifetime, so a lifetime of 30 seconds is swept every 30 seconds at most, not
// once a minute.
constexpr std::int64_t kFrameworkSweepMillis = 60'000;
constexpr const char* kDynamicKeySetting = "dynamic_key";
// The keys rotations replaced, newest first, as a JSON array of strings.
constexpr const char* kPreviousKeysSetting = "dynamic_key_previous";
// How long one request's claim to renew the cached lists holds the others back in freshCache.
// After that the next request may claim the renewal again.
constexpr std::int64_t kRefreshClaimMillis = 5000;

using engine::JsonValue;

JsonValue isoOrNull(const std::optional<std::int64_t>& millis) {
    return millis ? JsonValue::string(isoTime(*millis)) : JsonValue::null();
}

// Stored amounts are plain decimals, so their text is a JSON number as it is.
JsonValue amountNumber(const std::string& amount, bool negative = false) {
    // The text goes into the reply as a bare number, so anything that is not a plain decimal would
    // break the whole JSON document; it is shown as 0 instead. With negative set, "0.5" becomes
    // -0.5.
    if (!isPlainDecimal(amount)) return JsonValue::number("0");
    return JsonValue::number(negative ? "-" + amount : amount);
}

// Keeps the first character and everything from the last "@" on: "ann@host" becomes "a***@host".
// Without an "@", or with nothing before it, no part of the text is shown.
std::string maskEmail(const std::string& email) {
    std::size_t at = email.rfind('@');
    if (at == std::string::npos || at == 0) return "***";
    return email.substr(0, 1) + "***" + email.substr(at);
}

bool isForm(const HttpRequest& request) { return isFormType(request[http::field::content_type]); }

// An amount in its shortest form, so that 0.0015000000 is 0.0015 on a network of 8
// places; anything else is left for the amount rules to refuse.
std::string amountField(const std::map<std::string, std::string>& form) {
    auto it = form.find("weiRequested");
    if (it == form.end()) return {};
    return isPlainDecimal(it->second) ? normalizeAmount(it->second) : it->second;
}

// The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be negative
// there, fall below 0x20 and count as control characters.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A missing field and an empty one read the same, so the checks that follow have one case to deal
// with instead of two.
std::string field(const std::map<std::string, std::string>& form, const std::string& name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// The fields of a withdrawal as they are about to be stored.
struct Draft {
    // Both withdrawal calls fill this by position, and all the members are strings: a changed
    // order here still compiles and puts values in the wrong fields.
    std::string game, network, walletAddress, email, unityId, weiRequested, snapshot;
};

// What the request's network pays, as exact decimals.
struct NetworkFigures {
    Decimal reward;  // r: level 1 on easy
    EarningPace pace;
};

// Turns a network's base reward into whole coins and sets the fastest pace of earning. A base
// reward of 100 with 8 decimals is 0.000001. With 100 levels the pace is 0.000001 × 300 × 0.5 =
// 0.00015 a level, plus one unit of the last balance place. The level count is widened to 64 bits
// before the multiplication, so it cannot wrap.
NetworkFigures figuresOf(const Network& n, std::uint32_t levelCount, int millisPerLevel) {
    NetworkFigures f;
    f.reward = Decimal::parse(shiftAmount(n.baseReward, -n.decimals));
    // The top level on hard, plus a unit of the last place for the game's rounding.
    f.pace.perLevel = saturatingSum(saturatingTimes(f.reward, std::int64_t{levelCount} * 3) * Decimal::fromParts(5, 1),
                                    Decimal::fromParts(1, balancePlaces(n)));
    f.pace.millisPerLevel = millisPerLevel;
    return f;
}

// `count` base rewards; nothing for a limit that is off.
std::optional<Decimal> rewards(const NetworkFigures& f, std::int64_t count) {
    // A count of 0 or less switches a limit off, and callers must tell that empty result from an
    // amount of zero. A count of 500 at a reward of 0.000001 gives 0.0005.
    if (count <= 0) return std::nullopt;
    return saturatingTimes(f.reward, count);
}

std::string coins(const Decimal& amount, const Network& n) {
    return normalizeAmount(amount.toString()) + " " + n.unitName;
}

// Every rule a request must pass on its own, in the order a player would fix them. On
// success `network` and `balance` (its shortest form) are set.
Refusal checkDraft(const Draft& d, const std::vector<Network>& networks, const std::vector<std::string>& keys,
                   const WithdrawalLimits& limits, std::uint32_t levelCount, Network& network, std::string& balance) {
    if (!isValidGameName(d.game)) return "The game name is missing or not valid.";
    if (!isValidPlayerId(d.unityId)) return "The player identifier is missing or not valid.";
    // Points into the caller's list, so the row is copied out at the end and the pointer is not
    // kept.
    const Network* found = nullptr;
    for (const auto& n : networks)
        if (n.symbol == d.network) found = &n;
    if (!found) return "The network is not known.";
    const Network& n = *found;
    if (n.disabled) return "Withdrawals on " + n.symbol + " are closed for now.";
    if (!isValidWalletAddress(d.walletAddress)) return "The wallet address must be 16 to 128 letters and digits.";
    if (!isValidEmail(d.email)) return "The e-mail address is not valid.";
    // Stands before the balance is read, so that an oversized snapshot is refused without being
    // parsed as JSON.
    if (d.snapshot.size() > kSnapshotLimit) return "The request is too large.";
    // Empty when the snapshot has no balance for this network that one of the keys can read. It is
    // handed to checkAmount in that state, which has to refuse it.
    auto shown = snapshotBalance(d.snapshot, n.symbol, keys);
    if (shown) {
        *shown = normalizeAmount(*shown);
        // Counted on the shortest form, so trailing zeros do not make a balance too fine:
        // 0.0015000000 has 4 places here, not 10.
        if (fractionDigits(*shown) > balancePlaces(n))
            return "The balance in the request has more than " + std::to_string(balancePlaces(n)) +
                   " decimal places for " + n.symbol + ".";
        // store later parses this balance into a Decimal, and the cap below parses the amount, so
        // a number with more digits than a Decimal takes has to be turned away before either
        // happens.
        if (significantDigits(*shown) > Decimal::kMaxDigits) return "The balance in the request has too many digits.";
    }
    if (auto refusal = checkAmount(d.weiRequested, n, shown)) return refusal;
    if (significantDigits(d.weiRequested) > Decimal::kMaxDigits) return "The amount has too many digits.";
    const NetworkFigures figures = figuresOf(n, levelCount, limits.millisPerLevel);
    // With the cap switched off the optional is empty and the comparison is skipped. An amount
    // equal to the cap passes.
    if (auto cap = rewards(figures, limits.requestCapRewards); cap && Decimal::parse(d.weiRequested) > *cap)
        return "A single withdrawal on " + n.symbol + " is limited to " + coins(*cap, n) + ".";
    network = n;
    // Read without a test of its own: the line counts on checkAmount having refused a draft whose
    // balance could not be read. An output argument set earlier than this would be seen by callers
    // on a refusal.
    balance = *shown;
    return std::nullopt;
}

// A checked draft as a new pending withdrawal. The payout's hash is the operator's to
// set; a player's value is never taken over.
Withdrawal pendingWithdrawal(const Draft& d, std::int64_t now, const char* source) {
    // Fields not set here, such as the status, the version and the completion time, keep the
    // defaults of Withdrawal.
    Withdrawal w;
    w.id = randomId();
    w.game = d.game;
    w.email = d.email;
    w.network = d.network;
    w.walletAddress = d.walletAddress;
    w.unityId = d.unityId;
    w.weiRequested = d.weiRequested;
    w.snapshot = d.snapshot;
    // One reading of the clock for all three times, so a new record shows no difference between
    // them. store also measures the repeat window and the time since installation from createdAt.
    w.pendingOn = w.createdAt = w.updatedAt = now;
    // Tells a request made in the game from one made on the web page; substractable later looks at
    // this field to give refunds their negative sign.
    w.source = source;
    return w;
}

}  // namespace

// Finds the balance a player's snapshot holds for one network and decrypts it; empty when there is
// none to read. For symbol "LTC" the member is "LTC_AMOUNT", looked for at the top level first and
// inside "DynamicProperties" only when the top level does not have it.
std::optional<std::string> snapshotBalance(const std::string& snapshotJson, const std::string& symbol,
                                           const std::vector<std::string>& keys) {
    // With exceptions turned off the parser returns a discarded value for broken text. That is not
    // an object, so the next line covers broken JSON and JSON of another type alike.
    auto snapshot = nlohmann::json::parse(snapshotJson, nullptr, false);
    if (!snapshot.is_object()) return std::nullopt;
    const std::string member = symbol + "_AMOUNT";
    const nlohmann::json* value = nullptr;
    if (auto it = snapshot.find(member); it != snapshot.end()) {
        value = &*it;
    } else if (auto dyn = snapshot.find("DynamicProperties"); dyn != snapshot.end() && dyn->is_object()) {
        if (auto inner = dyn->find(member); inner != dyn->end()) value = &*inner;
    }
    if (!value || !value->is_string()) return std::nullopt;
    for (const std::string& k : keys) {
        try {
            // A wrong key may make decrypt throw or may yield text that is no balance; either way
            // the loop goes on to the next key. The keys come with the one in force first, so a
            // current snapshot is read on the first try.
            auto plain = engine::crypto::ValueCipher::decrypt(value->get<std::string>(), k);
            if (auto amount = parseStoredBalance(plain)) return amount;
        } catch (const std::exception&) {
            // Not this key; try the next.
        }
    }
    return std::nullopt;
}

// The rows start hands to the store's migration. For LTC the minimum is 0.00000000001 × 10^8 =
// 0.001 coins and the base reward is 100 / 10^8 = 0.000001 coins, which makes 1000 rewards. Change
// one of minimum, decimals or base reward and the others have to follow to keep that ratio.
std::vector<Network> seedNetworks() {
    // minWithdrawal × 10^decimals is the minimum in whole coins: 1000 base rewards, which a
    // player who wins levels 1, 2, 3... on medium passes with the 40th level.
    return {
        {"LTC", "LTC", "Your Litecoin address", "0.00000000001", 8, false, "100", 1},
        {"ETH", "ETH", "Your Ethereum address", "0.000000000001", 9, false, "1000", 2},
        {"BTC", "BTC", "Your Bitcoin address", "0.0000000000002", 8, false, "2", 3},
        {"DOGE", "DOGE", "Your Dogecoin address", "0.00000001", 8, false, "100000", 4},
    };
}

// One shape for two audiences. The public form masks the e-mail address and empties the snapshot
// but keeps both members, so a reader finds the same fields either way. Lists and repeated
// requests get the public form; the reply to a newly created request gets the full one.
JsonValue withdrawalJson(const Withdrawal& w, bool forPublic) {
    JsonValue out = JsonValue::object();
    out.add("_id", JsonValue::string(w.id));
    out.add("game", JsonValue::string(w.game));
    out.add("transactionHash", w.transactionHash ? JsonValue::string(*w.transactionHash) : JsonValue::null());
    out.add("email", JsonValue::string(forPublic ? maskEmail(w.email) : w.email));
    out.add("network", JsonValue::string(w.network));
    out.add("walletAddress", JsonValue::string(w.walletAddress));
    out.add("unityId", JsonValue::string(w.unityId));
    out.add("weiRequested", amountNumber(w.weiRequested));
    out.add("status", JsonValue::string(w.status));
    out.add("errorOn", isoOrNull(w.errorOn));
    // The operator's reason for a refusal, for the player to read.
    out.add("errorReason", w.errorReason ? JsonValue::string(*w.errorReason) : JsonValue::null());
    out.add("pendingOn", JsonValue::string(isoTime(w.pendingOn)));
    out.add("completedOn", isoOrNull(w.completedOn));
    out.add("playerPrefsOnRequest", JsonValue::string(forPublic ? std::string() : w.snapshot));
    out.add("createdAt", JsonValue::string(isoTime(w.createdAt)));
    out.add("updatedAt", JsonValue::string(isoTime(w.updatedAt)));
    out.add("__v", JsonValue::number(std::to_string(w.version)));
    return out;
}

// Closed networks are listed too, with their disabled flag set, so that a client can show them;
// the refusal itself happens in checkDraft.
JsonValue chainsJson(const std::vector<Network>& networks) {
    JsonValue out = JsonValue::array();
    for (const auto& n : networks) {
        JsonValue chain = JsonValue::object();
        chain.add("minWithdrawal", amountNumber(n.minWithdrawal));
        chain.add("placeholder", JsonValue::string(n.placeholder));
        chain.add("symbol", JsonValue::string(n.symbol));
        chain.add("unitName", JsonValue::string(n.unitName));
        chain.add("decimals", JsonValue::number(std::to_string(n.decimals)));
        chain.add("disabled", JsonValue::boolean(n.disabled));
        chain.add("baseReward", amountNumber(n.baseReward));
        out.push(std::move(chain));
    }
    return out;
}

// The later members are built from options_, not from the parameter, which has been moved from by
// then. That needs options_ to be declared before leaderboards_ and misses_ in the class, since
// members are initialized in the order of their declaration.
Service::Service(Storage& storage, ServiceOptions options)
    : storage_(storage),
      options_(std::move(options)),
      leaderboards_(storage, options_.leaderboards),
      misses_(options_.lookupMissesPerMinute) {}

Service::~Service() {
    if (flusher_.joinable()) {
        {
            // The flag is set under the mutex the flusher tests it with. Otherwise the flusher
            // could test it, miss the change and the notification, and sleep for a whole interval
            // while the destructor waits for it.
            std::lock_guard lock(flushMutex_);
            stopping_ = true;
        }
        flushWake_.notify_all();
        flusher_.join();
        // Writes what was counted since the last batch. It comes after the join, so it cannot run
        // at the same time as the flusher's own write.
        flushStats();
    }
}

// The order is fixed: the settings need a migrated store, and the cached stats reply contains the
// keys that settleKey picks. Filling the cache here also makes a store that cannot be read fail
// the start instead of the first request. The joinable test lets a second call pass without
// assigning over a running thread, which would end the process.
void Service::start() {
    storage_.migrate(seedNetworks());
    settleKey();
    cache();
    // A batch every few seconds keeps the counting off the requests' own transactions.
    if (options_.statsFlushMillis > 0 && !flusher_.joinable())
        flusher_ = std::thread([this] {
            std::unique_lock lock(flushMutex_);
            // wait_for returns the predicate's value: false after a full interval, which runs a
            // batch, and true once stopping_ is set, which ends the loop. A spurious wake-up just
            // goes on waiting.
            while (!flushWake_.wait_for(lock, std::chrono::milliseconds(options_.statsFlushMillis),
                                        [this] { return stopping_; })) {
                // Released while the store is written, so the destructor can set stopping_ without
                // waiting for a slow write. The next wait_for tests the flag before it sleeps, so
                // a stop that comes during the write is noticed at once.
                lock.unlock();
                flushStats();
                lock.lock();
            }
        });
}

// The stored key is the one the games were given: a start with another one would leave
// every balance they encrypted under it unreadable to this service, so it is refused
// unless the operator asks for the rotation, which keeps the old key for reading.
void Service::settleKey() {
    // An empty key in the options counts as none given, so it can neither start a store nor rotate
    // one.
    const bool given = options_.dynamicKey && !options_.dynamicKey->empty();
    if (options_.rotateKey && !given)
        throw KeyMismatch("--rotate-key needs the new key in FIZZMARROW_SERVER_DYNAMIC_KEY");
    std::vector<std::string> previous;
    if (auto list = storage_.setting(kPreviousKeysSetting)) {
        // An unreadable list stops the start. Going on with an empty one would let the next
        // rotation overwrite it and lose the keys that older snapshots still need.
        auto parsed = nlohmann::json::parse(*list, nullptr, false);
        if (!parsed.is_array()) throw engine::Error("the stored list of earlier cipher keys cannot be read");
        for (const auto& k : parsed)
            if (k.is_string()) previous.push_back(k.get<std::string>());
    }
    // The stored key wins when there is one; the given key, or a random one, goes in only when the
    // store has none yet. The result can therefore differ from the given key, which is what the
    // next test looks for.
    std::string stored = storage_.settingOrInsert(kDynamicKeySetting, given ? *options_.dynamicKey : randomToken(24));
    if (given && stored != *options_.dynamicKey) {
        if (!options_.rotateKey)
            throw KeyMismatch(
                "FIZZMARROW_SERVER_DYNAMIC_KEY is not the cipher key this store was started with; the balances the "
                "game encrypted under the stored key would become unreadable. Start once with --rotate-key to make "
                "it the new key (the stored one is kept to read older snapshots), or unset it to go on with the "
                "stored key.");
        // The list first: a rotation cut short leaves the old key in force and listed, never lost.
        previous.erase(std::remove(previous.begin(), previous.end(), stored), previous.end());
        // With B stored, A listed and C given, the list becomes B, A and the key becomes C. If the
        // process stops between the two writes, the list is B, A with B still in force; the next
        // start with C removes B from the list and puts it back in front, so it is not listed
        // twice.
        previous.insert(previous.begin(), stored);
        storage_.putSetting(kPreviousKeysSetting, nlohmann::json(previous).dump());
        storage_.putSetting(kDynamicKeySetting, *options_.dynamicKey);
        stored = *options_.dynamicKey;
        std::fprintf(stderr, "fizzmarrow-server: the cipher key was rotated; %zu earlier key(s) kept for reading\n",
                     previous.size());
    }
    key_ = stored;
    // 1 while no earlier key is listed, 3 with two keys in the list.
    keyGeneration_ = 1 + previous.size();
    // Order is meaning here: the key in force first, then the replaced ones from newest to oldest,
    // then the fallback key. snapshotBalance tries them in this order and stops at the first that
    // gives a balance. Keys already present are skipped, as happens when a rotation returns to a
    // key that was used before.
    readKeys_ = {key_};
    for (const auto& k : previous)
        if (k != key_) readKeys_.push_back(k);
    if (std::find(readKeys_.begin(), readKeys_.end(), options_.fallbackKey) == readKeys_.end())
        readKeys_.push_back(options_.fallbackKey);
}

void Service::flushStats() {
    if (!stats_.flushTo(storage_)) ErrorLog::write("error kind=stats-write");
    // A failure that goes on shows its count every few seconds, not only once it ends.
    ErrorLog::flushRepeats();
}

// Returns the cached lists and rebuilds them from the store when they are too old, so it may block
// on the store and belongs on a storage thread. freshCache is the counterpart that does not read
// the store.
std::shared_ptr<const Service::Cache> Service::cache() {
    std::int64_t now = nowMillis();
    {
        std::lock_guard lock(cacheMutex_);
        // The second test covers a clock that was set back: the age would be negative, and without
        // it the old lists would count as fresh until the clock caught up.
        if (cache_ && now - cache_->time < options_.networkCacheMillis && now >= cache_->time) return cache_;
    }
    // Read without the lock: a network thread that takes the cached list never waits for the store.
    auto fresh = std::make_shared<Cache>();
    // Uses the time from before the reads, so a change made in the store while they run is not
    // hidden for longer than one cache period.
    fresh->time = now;
    fresh->networks = storage_.networks();
    fresh->chainsJson = replyJson(chainsJson(fresh->networks));
    // Settings are stored as text and written out as bare JSON numbers, so a missing, broken or
    // fractional one gives way to the fallback. A base_reward of "250" stays 250, while "12.5" or
    // "abc" becomes 100.
    auto number = [&](const char* name, const char* fallback) {
        auto value = storage_.setting(name).value_or(fallback);
        return JsonValue::number(isPlainDecimal(value) && value.find('.') == std::string::npos ? value
                                                                                               : std::string(fallback));
    };
    JsonValue stats = JsonValue::object();
    stats.add("base_reward", number("base_reward", "100"));
    stats.add("minimum_gwei", number("minimum_gwei", "0"));
    stats.add("dynamic_key", JsonValue::string(key_));
    // The keys rotations replaced, newest first: a game reads what it stored under one
    // of them and stores it again under the key in force, so no balance is lost.
    JsonValue previousKeys = JsonValue::array();
    for (const auto& k : readKeys_)
        if (k != key_ && k != options_.fallbackKey) previousKeys.push(JsonValue::string(k));
    stats.add("previous_keys", std::move(previousKeys));
    fresh->statsJson = replyJson(stats);
    std::lock_guard lock(cacheMutex_);
    // Two threads may rebuild at the same time. The one that started earlier must not replace the
    // newer result, and both return whatever is in place afterwards.
    if (!cache_ || cache_->time <= fresh->time) cache_ = fresh;
    // Zero means that nobody holds the claim, so the next time the lists grow old a request can
    // take it at once.
    refreshClaimedAt_ = 0;
    return cache_;
}

// The cached lists if a reply may be made from them, without touching the store. Null sends the
// request on the slower way, where cache reads the store; that happens before the first fill and
// for the one request that takes the claim.
std::shared_ptr<const Service::Cache> Service::freshCache() {
    std::lock_guard lock(cacheMutex_);
    if (!cache_) return nullptr;
    std::int64_t now = nowMillis();
    if (now - cache_->time < options_.networkCacheMillis && now >= cache_->time) return cache_;
    // Stale: this one request goes to a storage thread, which reads the store again; the
    // others meanwhile answer with the list that is there. A claim that was never carried
    // out (the request was refused as busy) lapses.
    if (refreshClaimedAt_ != 0 && now - refreshClaimedAt_ < kRefreshClaimMillis && now >= refreshClaimedAt_)
        return cache_;
    // A request that finds the lists stale at time 10000 takes the claim and gets null. Requests
    // up to 14999 are served the old lists, unless cache clears the claim sooner by putting new
    // ones in place; at 15000 the claim has lapsed and the next request takes it.
    refreshClaimedAt_ = now;
    return nullptr;
}

namespace {

HttpResponse noContent(const HttpRequest& request) {
    HttpResponse r{http::status::no_content, request.version()};
    r.keep_alive(request.keep_alive());
    return r;
}

}  // namespace

// Row order matters, because the first pattern that fits a path decides the address.
// "/withdraws/createWithdrawFramework/{id}" must stand above "/withdraws/{id}/{game}", which fits
// the same three segments: the other way round, its POST would get a 405. In the same way
// "/web/withdraws" has to come before "/web/{file}".
const std::vector<Route<Service>>& Service::routes() {
    using M = Methods;
    using C = const RouteCall&;
    // Built once, on the first call, and shared by all threads afterwards. The lambdas capture
    // nothing, which lets them turn into the plain function pointers a Route holds. A name in
    // c["..."] must be spelled as in its pattern, since an unknown name gives an empty string and
    // no error.
    static const std::vector<Route<Service>> kRoutes = {
        {M::kGet, "/stats", [](Service& s, C c) { return s.stats(c.request); },
         [](Service& s, C c) { return s.cachedReply(c.request, &Cache::statsJson); }},
        {M::kGet, "/chainsAvalaible", [](Service& s, C c) { return s.chains(c.request); },
         [](Service& s, C c) { return s.cachedReply(c.request, &Cache::chainsJson); }},
        {M::kGet, "/generate_204", [](Service&, C c) { return noContent(c.request); },
         [](Service&, C c) -> std::optional<HttpResponse> { return noContent(c.request); }},
        // It writes, so never from memory.
        {M::kGet, "/healthz", [](Service& s, C c) { return s.health(c.request); }},
        {M::kPost, "/withdraws", [](Service& s, C c) { return s.postWithdrawal(c.request); }},
        {M::kPost, "/withdraws/", [](Service& s, C c) { return s.postWithdrawal(c.request); }},
        {M::kPost, "/withdraws/createWithdrawFramework/{id}",
         [](Service& s, C c) { return s.createFramework(c.request, c["id"]); }},
        {M::kGet, "/withdraws/{id}/{game}",
         [](Service& s, C c) { return s.history(c.request, c.client, c["id"], c["game"]); }},
        // Not HEAD: a probe of the address must not use up the batch.
        {M::kGetOnly, "/getSubstractableWithdraws/{id}/{game}",
         [](Service& s, C c) { return s.substractable(c.request, c.client, c["id"], c["game"]); }},
        {M::kGet, "/", [](Service&, C c) { return webAsset(c.request, "withdraws.html"); },
         [](Service&, C c) -> std::optional<HttpResponse> { return webAsset(c.request, "withdraws.html"); }},
        {M::kGet, "/withdraws.html", [](Service&, C c) { return webAsset(c.request, "withdraws.html"); },
         [](Service&, C c) -> std::optional<HttpResponse> { return webAsset(c.request, "withdraws.html"); }},
        {M::kPost, "/web/withdraws", [](Service& s, C c) { return s.webWithdrawal(c.request, c.client); }},
        {M::kGet, "/web/{file}", [](Service&, C c) { return webAsset(c.request, c["file"]); },
         [](Service&, C c) -> std::optional<HttpResponse> { return webAsset(c.request, c["file"]); }},
        {M::kGet, "/web/frameworks/{id}", [](Service& s, C c) { return s.webFramework(c.request, c.client, c["id"]); }},
        {M::kGet, "/web/frameworks/{id}/history",
         [](Service& s, C c) { return s.webHistory(c.request, c.client, c["id"]); }},
        {M::kPost, "/getSubstractableWithdraws/{id}/{game}/acknowledged",
         [](Service& s, C c) { return s.acknowledge(c.request, c["id"], c["game"]); }},
        {M::kPost, "/levels/{id}/tickets", [](Service& s, C c) { return s.issueTicket(c.request, c["id"]); }},
        {M::kPost, "/levels/{id}/wins", [](Service& s, C c) { return s.reportWin(c.request, c["id"]); }},
        {M::kGet, "/play/{file}",
         [](Service& s, C c) { return PlayFolder(s.options_.playFolder).serve(c.request, c["file"]); }},
    };
    return kRoutes;
}

// The member pointer picks which of the prepared replies to send. The local shared pointer keeps
// that cache alive while the response is made, even if another thread replaces it meanwhile.
std::optional<HttpResponse> Service::cachedReply(const HttpRequest& request, std::string Cache::*member) {
    auto c = freshCache();
    if (!c) return std::nullopt;
    return jsonResponse(request, http::status::ok, (*c).*member);
}

// Nothing here is a refusal: an empty result means that handle has to answer. That covers
// unreadable paths, rows without a quick call and stale lists, so errors such as 400 and 405 are
// worded in one place. The table is asked before the leaderboards, the same order as in route.
std::optional<HttpResponse> Service::quickAnswer(const HttpRequest& request) {
    std::string_view target = request.target();
    // The path alone: no answer from memory reads the query.
    auto segments = splitPath(target.substr(0, target.find('?')));
    if (!segments) return std::nullopt;
    if (auto reply = dispatchQuick(routes(), *this, request, *segments)) return reply;
    return leaderboards_.quickAnswer(request, *segments);
}

// True for a POST to the addresses whose calls end in store. Tickets, wins and acknowledgements
// also write, but are not among them. A new address that stores withdrawals has to be added here
// as well as to the table.
bool Service::waitsForCommit(const HttpRequest& request) {
    if (request.method() != http::verb::post) return false;
    std::string_view target = request.target();
    std::string_view path = target.substr(0, target.find('?'));
    return path == "/withdraws/" || path == "/withdraws" || path == "/web/withdraws";
}

// Names the address without its captured values, so a player's identifier does not come along. The
// method is not looked at: a request that would get a 405 still has its pattern. Empty when the
// path cannot be read.
std::string_view Service::routePattern(const HttpRequest& request) {
    std::string_view target = request.target();
    auto segments = splitPath(target.substr(0, target.find('?')));
    if (!segments) return {};
    std::vector<std::pair<std::string_view, std::string>> captured;
    for (const Route<Service>& row : routes())
        if (matchPattern(row.pattern, *segments, &captured)) return row.pattern;
    return LeaderboardRoutes::patternOf(*segments);
}

int Service::answerWithinMillis(const HttpRequest& request) {
    std::string_view target = request.target();
    return target.substr(0, target.find('?')) == "/healthz" ? 1000 : 0;
}

namespace {

// What failed, told from the exception's type alone: its text is never written anywhere
// (a store's error can quote stored values).
const char* failureKind(const std::exception& e) {
    // The first type that fits gives the name, so a type derived from one further down has to be
    // tested before it.
    if (dynamic_cast<const StorageFailure*>(&e)) return "store";
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "memory";
    if (dynamic_cast<const engine::Error*>(&e)) return "engine";
    return "internal";
}

}  // namespace

HttpResponse Service::handle(const HttpRequest& request, const HttpClient& client) {
    // dispatch writes the row's pattern through the pointer before it runs the call, so the
    // handlers below can log it although the call never returned. The text stays as it is when the
    // exception comes earlier, for example while the path is read.
    std::string_view pattern = "(no route)";
    try {
        // Every write is a POST; reads go on when the disk fills, so players still see
        // their requests.
        if (request.method() == http::verb::post && diskLow()) {
            auto response = textResponse(request, http::status::service_unavailable,
                                         "The service cannot take new requests for now. Please try again later.");
            response.set(http::field::retry_after, "60");
            return response;
        }
        return route(request, client, &pattern);
    } catch (const StorageUnavailable&) {
        // One line per kind and route, its repeats counted: a store that is down fails
        // every request alike.
        ErrorLog::write(std::string("error kind=store-unavailable route=") + std::string(request.method_string()) +
                        " " + std::string(pattern));
        stats_.failed("store-unavailable");
        return unavailableResponse(request);
    } catch (const StorageBusy&) {
        // Neither logged nor counted as a failure, unlike the other cases. The handlers for the
        // two storage types have to stand before the general one, which would otherwise turn them
        // into a 500.
        return busyResponse(request);
    } catch (const std::exception& e) {
        return failure(request, failureKind(e), pattern);
    } catch (...) {
        return failure(request, "unknown", pattern);
    }
}

HttpResponse Service::failure(const HttpRequest& request, const char* kind, std::string_view pattern) {
    // The route's pattern, not the path: a path carries a player's identifier.
    ErrorLog::write(std::string("error kind=") + kind + " route=" + std::string(request.method_string()) + " " +
                    std::string(pattern));
    stats_.failed(kind);
    return textResponse(request, http::status::internal_server_error, "The service failed on this request.");
}

HttpResponse Service::route(const HttpRequest& request, const HttpClient& client, std::string_view* pattern) {
    std::string_view target = request.target();
    const std::size_t q = target.find('?');
    auto segments = splitPath(target.substr(0, q));
    // An address without "?" gets an empty map, which is valid. Only a query that is there and
    // cannot be parsed leaves the optional empty and leads to the 400 below.
    std::optional<std::map<std::string, std::string>> query = std::map<std::string, std::string>{};
    if (q != std::string_view::npos) query = parseForm(target.substr(q + 1));
    if (!segments || !query) return textResponse(request, http::status::bad_request, "The address could not be read.");
    // dispatch is empty only for an address the table does not have; a wrong method already comes
    // back as a 405. The leaderboards are therefore not asked about an address that belongs to the
    // table.
    if (auto reply = dispatch(routes(), *this, request, client, *segments, *query, pattern)) return std::move(*reply);
    if (auto reply = leaderboards_.handle(request, client, *segments, *query, pattern)) return std::move(*reply);
    return textResponse(request, http::status::not_found, "Nothing is served at this address.");
}

bool Service::diskLow() {
    // Looked at for every write it admits (a statvfs, about a microsecond): a second of
    // writes between two looks could take the disk from above the limit to full.
    auto folder = options_.limits.diskFolder.empty() ? storage_.localFolder()
                                                     : std::optional<std::string>(options_.limits.diskFolder);
    bool low = false;
    if (folder && options_.limits.minFreeDiskBytes > 0) {
        std::error_code error;
        auto space = std::filesystem::space(*folder, error);
        // If the free space cannot be read, the disk does not count as low, so a failing check
        // does not stop the service from taking requests. The same holds when no folder is known
        // or the limit is 0.
        low = !error && space.available < static_cast<std::uintmax_t>(options_.limits.minFreeDiskBytes);
    }
    // exchange hands back the previous state in one step, so of several requests that see the same
    // change just one writes the line.
    if (diskLow_.exchange(low) != low)
        ErrorLog::write(low ? "error kind=disk-low" : "disk space is back above the limit");
    return low;
}

void Service::sweepFrameworks(std::int64_t now) {
    std::int64_t swept = frameworksSweptAt_.load();
    const std::int64_t lifetime = options_.frameworkLifetimeSeconds * 1000LL;
    // Requests that arrive together may read the same old time, but the exchange succeeds for one
    // of them and the others return. With a lifetime of one hour the wait is 60000 ms and
    // everything older than 3600000 ms goes.
    if (now - swept < std::min(kFrameworkSweepMillis, lifetime) ||
        !frameworksSweptAt_.compare_exchange_strong(swept, now))
        return;
    storage_.deleteFrameworks(now - lifetime);
}

// Healthy when a write commits: a full disk, a read-only file or a lost database server
// all show here, where reading the network list would not notice them.
HttpResponse Service::health(const HttpRequest& request) {
    // Looked at here because handle applies the limit to POSTs alone, and this probe comes as a
    // GET that writes.
    if (diskLow()) {
        auto response = textResponse(request, http::status::service_unavailable,
                                     "The store's disk is below its free-space limit; writes are refused.");
        response.set(http::field::retry_after, "60");
        return response;
    }
    try {
        // Writes over a single setting, so frequent probes do not grow the store. Exceptions are
        // caught here and not left to handle, so that an ordinary store error answers 503 and not
        // 500.
        storage_.putSetting("health_checked_at", std::to_string(nowMillis()));
    } catch (const StorageUnavailable&) {
        ErrorLog::write("error kind=health-write");
        return unavailableResponse(request);
    } catch (const StorageBusy&) {
        return busyResponse(request);
    } catch (const std::exception&) {
        ErrorLog::write("error kind=health-write");
        return textResponse(request, http::status::service_unavailable, "The store cannot be written.");
    }
    return textResponse(request, http::status::ok, "ok");
}

HttpResponse Service::stats(const HttpRequest& request) {
    // Reached when the row's quick call had nothing to give, often because this request took the
    // refresh claim. The call to cache is what carries that claim out.
    return jsonResponse(request, http::status::ok, cache()->statsJson);
}

HttpResponse Service::chains(const HttpRequest& request) {
    return jsonResponse(request, http::status::ok, cache()->chainsJson);
}

HttpResponse Service::createFramework(const HttpRequest& request, const std::string& playerId) {
    if (!isForm(request)) return textResponse(request, http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return textResponse(request, http::status::bad_request, "The form could not be read.");
    Framework f;
    f.sub = field(*form, "sub");
    f.game = field(*form, "game");
    f.network = field(*form, "network");
    f.unityId = field(*form, "unityId");
    f.snapshot = field(*form, "playerPrefsOnRequest");
    // The secret below is held against the identifier in the path, while the one in the form is
    // what gets stored. They have to be equal, or a framework could be filed under an identifier
    // that was not checked.
    if (!isValidPlayerId(playerId) || f.unityId != playerId)
        return textResponse(request, http::status::bad_request, "The player identifier is missing or not valid.");
    if (!isValidGameName(f.game))
        return textResponse(request, http::status::bad_request, "The game name is not valid.");
    // Comes after the identifier is validated, because this call can bind a secret to it, and that
    // is a write.
    if (auto refusal = refuseWithoutSecret(request, playerId)) return std::move(*refusal);
    if (f.sub.size() > 64 || !engine::text::Utf8::isValid(f.sub) || hasControlCharacter(f.sub))
        return textResponse(request, http::status::bad_request, "The user name is not valid.");
    if (!f.network.empty() && !isValidSymbol(f.network))
        return textResponse(request, http::status::bad_request, "The network is not valid.");
    if (f.snapshot.size() > kSnapshotLimit)
        return textResponse(request, http::status::payload_too_large, "The player data is too large.");
    // An empty snapshot is refused here too, since empty text is not a JSON object. Its size is
    // tested first to spare the parser.
    if (!nlohmann::json::parse(f.snapshot, nullptr, false).is_object())
        return textResponse(request, http::status::bad_request, "The player data is not a JSON object.");
    f.id = randomId();
    f.createdAt = nowMillis();
    // Old rows are removed as new ones arrive, so no timer is needed. The row inserted next
    // carries this same time and is not old enough to be hit.
    sweepFrameworks(f.createdAt);
    storage_.insertFramework(f);
    JsonValue reply = JsonValue::object();
    reply.add("_id", JsonValue::string(f.id));
    reply.add("game", JsonValue::string(f.game));
    return jsonResponse(request, http::status::created, reply);
}

HttpResponse Service::substractable(const HttpRequest& request, const HttpClient& client, const std::string& playerId,
                                    const std::string& game) {
    if (!isValidPlayerId(playerId) || !isValidGameName(game))
        return textResponse(request, http::status::bad_request, "The player or game is not valid.");
    if (auto refusal = refuseWithoutSecret(request, playerId)) return std::move(*refusal);
    // Claiming changes the store, so the validation and the secret check have to be finished by
    // now: a refusal after this point would use up records the caller never received.
    auto claimed = storage_.claimSubstractable(playerId, game, nowMillis());
    // Only an empty result counts as a miss. Until the limit is reached refuseMiss returns
    // nothing, and the caller gets an empty array.
    if (claimed.empty())
        if (auto refusal = refuseMiss(request, client, playerId)) return std::move(*refusal);
    JsonValue out = JsonValue::array();
    for (const auto& w : claimed) {
        JsonValue item = JsonValue::object();
        item.add("_id", JsonValue::string(w.id));
        // A refund hands the amount back: the game's reconciliation subtracts it.
        item.add("weiRequested", amountNumber(w.weiRequested, w.source == kSourceRefund));
        item.add("network", JsonValue::string(w.network));
        out.push(std::move(item));
    }
    return jsonResponse(request, http::status::ok, out);
}

HttpResponse Service::postWithdrawal(const HttpRequest& request) {
    if (!isForm(request)) return textResponse(request, http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return textResponse(request, http::status::bad_request, "The form could not be read.");
    Draft d{
        field(*form, "game"),    field(*form, "network"), field(*form, "walletAddress"),       field(*form, "email"),
        field(*form, "unityId"), amountField(*form),      field(*form, "playerPrefsOnRequest")};
    // Looked at for its length alone; the value goes no further than this test.
    if (field(*form, "transactionHash").size() > 128)
        return textResponse(request, http::status::bad_request, "The transaction hash is too long.");
    Network network;
    std::string balance;
    if (auto refusal = checkDraft(d, cachedNetworks(), readKeys_, options_.limits, options_.leaderboards.levelCount,
                                  network, balance))
        return textResponse(request, http::status::unprocessable_entity, *refusal);
    // The secret is held against the bound one inside the request's own write (it costs
    // the store no transaction of its own); only its form is looked at here.
    std::string_view secret = request[kInstallationSecretHeader];
    if (!secret.empty() && !isValidSecret(secret))
        return textResponse(request, http::status::bad_request, "The installation secret is not valid.");
    const std::int64_t now = nowMillis();
    // An empty hash says that the game sent no secret, which the store can answer with
    // kSecretMissing. The web page's call passes no Secret at all, so no such check is asked for
    // there.
    return store(request, pendingWithdrawal(d, now, kSourceGame), network, balance,
                 InsertRules::Secret{secret.empty() ? std::string() : secretHash(secret), now});
}

// Turns the configured limits into rules, stores the request under them and words the outcome. The
// request must have passed checkDraft, because the amount and the balance are parsed here without
// further checks. The rules go to the store together with the record, so that they are judged in
// the same call that writes it.
HttpResponse Service::store(const HttpRequest& request, Withdrawal w, const Network& network,
                            const std::string& balance, std::optional<InsertRules::Secret> secret) {
    const WithdrawalLimits& limits = options_.limits;
    const NetworkFigures figures = figuresOf(network, options_.leaderboards.levelCount, limits.millisPerLevel);
    const Decimal amount = Decimal::parse(w.weiRequested);
    // A large amount is not refused here: the record gets a note for review and is stored like the
    // others.
    if (auto review = rewards(figures, limits.reviewAboveRewards); review && amount > *review)
        w.review = "above the review threshold of " + coins(*review, network);
    InsertRules rules;
    rules.secret = std::move(secret);
    rules.maxPending = limits.maxPending;
    rules.dailyCap = rewards(figures, limits.dailyCapRewards);
    rules.shownBalance = Decimal::parse(balance);
    rules.pace = figures.pace;
    // The identifier is the second the game was installed; a later clock is no help to a
    // claim, an earlier one only loosens the flag.
    // The game's identifiers are the installation's Unix seconds (10 digits), followed by
    // random digits in newer games; one that tells no such time is flagged all the same.
    if (w.unityId.size() >= 10 && w.unityId.size() <= 16 && w.unityId[0] != '0') {
        // For identifier "1700000000123" the first ten digits give 1700000000 seconds, or
        // 1700000000000 ms. A request made 7200000 ms later is measured against what two hours of
        // play can earn. A time that lies after the request sets no figure, and the first claim is
        // flagged instead.
        const std::int64_t installedAt = std::stoll(w.unityId.substr(0, 10)) * 1000;
        if (installedAt <= w.createdAt) rules.earnableSinceInstall = figures.pace.over(w.createdAt - installedAt);
    }
    rules.flagFirstClaim = !rules.earnableSinceInstall;
    // Unlike the daily caps, which stay empty when they are off, this one turns into a default
    // Decimal.
    rules.openingCap = rewards(figures, limits.openingCapRewards).value_or(Decimal());
    rules.payeeDailyCap = rewards(figures, limits.payeeDailyCapRewards);
    rules.payeeInstallationsFlag = limits.payeeInstallationsFlag;
    // The second argument is the start of the repeat window: with 600 seconds, the time 600000 ms
    // before this request was made.
    auto outcome = storage_.insertWithdrawal(w, w.createdAt - options_.repeatWindowSeconds * 1000LL, rules);
    using Kind = InsertOutcome::Kind;
    switch (outcome.kind) {
        case Kind::kCreated:
            return jsonResponse(request, http::status::created, withdrawalJson(outcome.record, false));
        case Kind::kDuplicate:
            // Anyone could send the same fields again to read the e-mail address and the
            // snapshot: a repeat gets the public view.
            return jsonResponse(request, http::status::ok, withdrawalJson(outcome.record, true));
        case Kind::kFrameworkUsed:
            return textResponse(request, http::status::conflict,
                                "This withdrawal link has been used already. Start a new withdrawal from the game.");
        case Kind::kTooManyPending:
            return textResponse(request, http::status::too_many_requests,
                                "You have " + std::to_string(limits.maxPending) +
                                    " withdrawal requests waiting to be paid. Please ask again once one of them "
                                    "is settled.");
        // The cap is read without a test, which counts on the store reporting this outcome only
        // when a cap was passed to it. The payee cap below relies on the same rule.
        case Kind::kOverDailyCap:
            return textResponse(request, http::status::too_many_requests,
                                "Withdrawals on " + network.symbol + " are limited to " +
                                    coins(*rules.dailyCap, network) + " a day; at most " +
                                    coins(outcome.left, network) + " can be asked now.");
        case Kind::kOverBalance:
            return textResponse(request, http::status::unprocessable_entity,
                                "The amount is more than your earlier requests left of your balance: at most " +
                                    coins(outcome.left, network) + " can be withdrawn now.");
        case Kind::kOverLedger:
            return textResponse(request, http::status::unprocessable_entity,
                                "The amount is more than your balance on the service: at most " +
                                    coins(outcome.left, network) + " can be withdrawn now.");
        case Kind::kOverPayeeCap:
            return textResponse(request, http::status::too_many_requests,
                                "Withdrawals on " + network.symbol + " to one address are limited to " +
                                    coins(*rules.payeeDailyCap, network) + " a day; at most " +
                                    coins(outcome.left, network) + " can be asked now.");
        case Kind::kSecretMissing:
            return textResponse(request, http::status::forbidden, kNoSecretText);
        case Kind::kSecretOther:
            return textResponse(request, http::status::forbidden, kOtherSecretText);
    }
    // Reached when the store returns a kind that has no case above. The switch has no default, so
    // a compiler can warn about a new kind; at run time handle answers with a 500.
    throw engine::Error("an outcome of storing a request has no reply");
}

HttpResponse Service::history(const HttpRequest& request, const HttpClient& client, const std::string& playerId,
                              const std::string& game) {
    if (!isValidPlayerId(playerId) || !isValidGameName(game))
        return textResponse(request, http::status::bad_request, "The player or game is not valid.");
    if (auto refusal = refuseWithoutSecret(request, playerId)) return std::move(*refusal);
    auto list = storage_.history(playerId, game, options_.limits.historyLength);
    if (list.empty())
        if (auto refusal = refuseMiss(request, client, playerId)) return std::move(*refusal);
    JsonValue out = JsonValue::array();
    for (const auto& w : list) out.push(withdrawalJson(w, true));
    return jsonResponse(request, http::status::ok, out);
}

// Either the framework is returned or refusal is set, and callers read refusal without a test on
// the strength of that. An id that is not 24 characters long is not looked up but still counts as
// a miss. Age and use are left to the callers: webFramework shows them as "open", webWithdrawal
// refuses an expired link.
std::optional<Framework> Service::linkNamed(const HttpRequest& request, const HttpClient& client, const std::string& id,
                                            std::optional<HttpResponse>& refusal) {
    auto f = id.size() == 24 ? storage_.framework(id) : std::nullopt;
    if (!f) {
        if ((refusal = refuseMiss(request, client, id))) return std::nullopt;
        refusal =
            textResponse(request, http::status::not_found,
                         "This withdrawal link is not known, or it has expired. Start a new withdrawal from the game.");
    }
    return f;
}

HttpResponse Service::webFramework(const HttpRequest& request, const HttpClient& client, const std::string& id) {
    std::optional<HttpResponse> refusal;
    auto f = linkNamed(request, client, id, refusal);
    if (!f) return std::move(*refusal);
    JsonValue balances = JsonValue::object();
    for (const auto& n : cachedNetworks()) {
        // A network whose balance cannot be read is left out instead of being shown as 0, so the
        // page can tell the two apart.
        if (auto b = snapshotBalance(f->snapshot, n.symbol, readKeys_))
            balances.add(n.symbol, JsonValue::string(normalizeAmount(*b)));
    }
    // Tested although old frameworks are deleted, because a sweep runs only when a new one is
    // created; a row can outlive its lifetime until then.
    bool expired = nowMillis() - f->createdAt > options_.frameworkLifetimeSeconds * 1000LL;
    JsonValue body = JsonValue::object();
    body.add("_id", JsonValue::string(f->id));
    body.add("game", JsonValue::string(f->game));
    body.add("network", JsonValue::string(f->network));
    body.add("unityId", JsonValue::string(f->unityId));
    body.add("open", JsonValue::boolean(!f->usedAt && !expired));
    body.add("balances", std::move(balances));
    return jsonResponse(request, http::status::ok, body);
}

HttpResponse Service::webWithdrawal(const HttpRequest& request, const HttpClient& client) {
    if (!isForm(request)) return textResponse(request, http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return textResponse(request, http::status::bad_request, "The form could not be read.");
    std::optional<HttpResponse> unknown;
    auto f = linkNamed(request, client, field(*form, "framework"), unknown);
    if (!f) return std::move(*unknown);
    std::int64_t now = nowMillis();
    if (now - f->createdAt > options_.frameworkLifetimeSeconds * 1000LL)
        return textResponse(request, http::status::gone,
                            "This withdrawal link has expired. Start a new withdrawal from the game.");
    // The game, the player and the snapshot come from the stored framework, not from the form, so
    // the page can choose where and how much to pay but not whose balance is used.
    Draft d{f->game,
            field(*form, "network"),
            field(*form, "walletAddress"),
            field(*form, "email"),
            f->unityId,
            amountField(*form),
            f->snapshot};
    Network network;
    std::string balance;
    if (auto refusal = checkDraft(d, cachedNetworks(), readKeys_, options_.limits, options_.leaderboards.levelCount,
                                  network, balance))
        return textResponse(request, http::status::unprocessable_entity, *refusal);
    Withdrawal w = pendingWithdrawal(d, now, kSourceWeb);
    // Ties the request to its link. Whether the link was used before is not tested in this call;
    // the store finds that out during the insert and answers kFrameworkUsed.
    w.frameworkId = f->id;
    return store(request, std::move(w), network, balance);
}

// Empty means the request may go on. With no secret bound, a request without one passes and a
// request with one binds it; with a secret bound, a missing or different one gets a 403. The store
// holds the hash, not the secret itself.
std::optional<HttpResponse> Service::refuseWithoutSecret(const HttpRequest& request, const std::string& unityId) {
    std::string_view secret = request[kInstallationSecretHeader];
    if (!secret.empty() && !isValidSecret(secret))
        return textResponse(request, http::status::bad_request, "The installation secret is not valid.");
    std::optional<std::string> bound = storage_.installationSecret(unityId);
    if (!bound) {
        if (secret.empty()) return std::nullopt;
        // What the store returns is compared below like a hash read from it, so the check does not
        // assume that this request's own secret became the bound one.
        bound = storage_.bindInstallationSecret(unityId, secretHash(secret), nowMillis());
    }
    if (secret.empty()) return textResponse(request, http::status::forbidden, kNoSecretText);
    if (!sameSecret(secretHash(secret), *bound))
        return textResponse(request, http::status::forbidden, kOtherSecretText);
    return std::nullopt;
}

// Called after a lookup has found nothing. Below the limit it counts the miss and returns nothing,
// and the caller goes on with its usual reply; at the limit it gives a 429 and counts no further
// miss. Successful lookups do not come here, so they use up none of the allowance.
std::optional<HttpResponse> Service::refuseMiss(const HttpRequest& request, const HttpClient& client,
                                                std::string_view identifier) {
    const std::string key = MissLimiter::keyOf(client.address, identifier);
    if (misses_.allows(key, nowMillis())) {
        misses_.missed(key, nowMillis());
        return std::nullopt;
    }
    auto response =
        textResponse(request, http::status::too_many_requests, "Too many lookups found nothing. Please wait a minute.");
    response.set(http::field::retry_after, "30");
    return response;
}

}  // namespace server

namespace server {

namespace {

// Exactly 24 characters from 0-9 and a-f; capital letters are refused. It keeps malformed ids from
// the form away from the store.
bool isRecordId(std::string_view id) {
    return id.size() == 24 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// 1 to 7 digits without a leading zero.
std::optional<int> levelNumber(const std::string& text) {
    if (text.empty() || text.size() > 7 || text[0] == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Seven digits reach 9999999 at most, which fits an int, so stoi can neither overflow nor
    // throw here. "42" gives 42, while "042" and "0" give nothing.
    return std::stoi(text);
}

// The reward goes out as a string, so a client's number type cannot round it. The seconds are
// passed in because the ticket itself holds just the earliest time of a win.
JsonValue ticketJson(const LevelTicket& t, std::int64_t seconds) {
    JsonValue out = JsonValue::object();
    out.add("ticket", JsonValue::string(t.id));
    out.add("level", JsonValue::number(std::to_string(t.level)));
    out.add("network", JsonValue::string(t.network));
    out.add("reward", JsonValue::string(t.reward));
    out.add("seconds", JsonValue::number(std::to_string(seconds)));
    return out;
}

}  // namespace

// The stricter check for calls that credit or settle something: the secret must be there even for
// a player who has none bound yet. Such a player's first request binds the one it carries.
std::optional<HttpResponse> Service::refuseWithoutOwnSecret(const HttpRequest& request, const std::string& unityId) {
    if (request[kInstallationSecretHeader].empty())
        return textResponse(request, http::status::forbidden, "The request carries no installation secret.");
    return refuseWithoutSecret(request, unityId);
}

HttpResponse Service::issueTicket(const HttpRequest& request, const std::string& playerId) {
    if (!isForm(request)) return textResponse(request, http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return textResponse(request, http::status::bad_request, "The form could not be read.");
    const std::string game = field(*form, "game");
    if (!isValidPlayerId(playerId))
        return textResponse(request, http::status::unprocessable_entity,
                            "The player identifier is missing or not valid.");
    if (!isValidGameName(game))
        return textResponse(request, http::status::unprocessable_entity, "The game name is missing or not valid.");
    if (auto refusal = refuseWithoutOwnSecret(request, playerId)) return std::move(*refusal);
    const auto level = levelNumber(field(*form, "level"));
    // A malformed number and a level the options do not know both end in the same refusal.
    const auto seconds = level ? options_.levels.seconds(*level) : std::nullopt;
    if (!seconds) return textResponse(request, http::status::unprocessable_entity, "The level is not known.");
    std::string difficulty = field(*form, "difficulty");
    if (difficulty.empty()) difficulty = "MEDIUM";
    if (difficulty.size() > 16 ||
        !std::all_of(difficulty.begin(), difficulty.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return textResponse(request, http::status::unprocessable_entity, "The difficulty is not valid.");
    const std::string symbol = field(*form, "network");
    const Network* network = nullptr;
    // Kept in a local because network points into it and is still read when the ticket is filled
    // in.
    const auto networks = cachedNetworks();
    for (const auto& n : networks)
        if (n.symbol == symbol) network = &n;
    if (!network) return textResponse(request, http::status::unprocessable_entity, "The network is not known.");
    LevelTicket t;
    t.id = randomId();
    t.unityId = playerId;
    t.game = game;
    t.level = *level;
    t.difficulty = difficulty;
    t.network = network->symbol;
    // The reward is settled when the level starts, and reportWin replies with the figure from the
    // ticket. A base reward changed in between therefore does not alter a level already being
    // played.
    t.reward = normalizeAmount(levelReward(*network, *level, difficulty).toString());
    t.issuedAt = nowMillis();
    // A level of 90 seconds issued at 1000000 can be won from 1090000 on. The seconds are widened
    // first, so the multiplication is done in 64 bits.
    t.earliestWin = t.issuedAt + std::int64_t{*seconds} * 1000;
    storage_.issueTicket(t);
    return jsonResponse(request, http::status::created, ticketJson(t, *seconds));
}

HttpResponse Service::reportWin(const HttpRequest& request, const std::string& playerId) {
    if (!isForm(request)) return textResponse(request, http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return textResponse(request, http::status::bad_request, "The form could not be read.");
    if (!isValidPlayerId(playerId))
        return textResponse(request, http::status::unprocessable_entity,
                            "The player identifier is missing or not valid.");
    if (auto refusal = refuseWithoutOwnSecret(request, playerId)) return std::move(*refusal);
    const std::string ticket = field(*form, "ticket");
    using Kind = WinOutcome::Kind;
    WinOutcome outcome;
    // A malformed ticket is not looked up. The outcome then keeps its default, which has to be
    // kUnknown for the 404 below.
    if (isRecordId(ticket)) outcome = storage_.reportWin(playerId, ticket, nowMillis());
    if (outcome.kind != Kind::kUnknown && outcome.ticket.game != field(*form, "game")) outcome.kind = Kind::kUnknown;
    switch (outcome.kind) {
        case Kind::kCredited:
        // A repeat gets the same 200 and the same figures as the first report, so a game that lost
        // the first reply can send it again; "repeat" tells the two apart.
        case Kind::kRepeat: {
            JsonValue out = JsonValue::object();
            out.add("ticket", JsonValue::string(outcome.ticket.id));
            out.add("network", JsonValue::string(outcome.ticket.network));
            out.add("credited", JsonValue::string(outcome.ticket.reward));
            out.add("repeat", JsonValue::boolean(outcome.kind == Kind::kRepeat));
            return jsonResponse(request, http::status::ok, out);
        }
        case Kind::kTooEarly:
            return textResponse(request, http::status::conflict,
                                "This level was reported won sooner than its clock allows; it pays nothing.");
        case Kind::kClosed:
            return textResponse(request, http::status::gone,
                                "A newer level replaced this one before it could have been won.");
        case Kind::kUnknown:
            break;
    }
    return textResponse(request, http::status::not_found, "This level ticket is not known.");
}

HttpResponse Service::acknowledge(const HttpRequest& request, const std::string& playerId, const std::string& game) {
    constexpr std::size_t kMostIds = 200;
    if (!isForm(request)) return textResponse(request, http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return textResponse(request, http::status::bad_request, "The form could not be read.");
    if (!isValidPlayerId(playerId) || !isValidGameName(game))
        return textResponse(request, http::status::bad_request, "The player or game is not valid.");
    if (auto refusal = refuseWithoutOwnSecret(request, playerId)) return std::move(*refusal);
    std::vector<std::string> ids;
    const std::string list = field(*form, "ids");
    // For "x,y" the first round takes "x" and moves to 2; the second finds no comma, takes "y" up
    // to the end and moves to 4, past the length of 3. A trailing comma yields an empty last id,
    // which is refused. An empty list skips the loop and acknowledges nothing.
    for (std::size_t from = 0; from <= list.size() && !list.empty();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        ids.push_back(list.substr(from, comma - from));
        // Tested for each id as it is cut, so a very long list stops at the 201st and nothing has
        // been written by then.
        if (!isRecordId(ids.back()) || ids.size() > kMostIds)
            return textResponse(request, http::status::unprocessable_entity,
                                "ids must be up to 200 record ids separated by commas.");
        from = comma + 1;
    }
    JsonValue out = JsonValue::object();
    out.add("acknowledged", JsonValue::number(std::to_string(storage_.acknowledge(playerId, ids, nowMillis()))));
    return jsonResponse(request, http::status::ok, out);
}

// The web page's own link is its key to the player's requests: the page needs no
// installation secret, which never leaves the device.
HttpResponse Service::webHistory(const HttpRequest& request, const HttpClient& client, const std::string& id) {
    std::optional<HttpResponse> refusal;
    auto f = linkNamed(request, client, id, refusal);
    if (!f) return std::move(*refusal);
    JsonValue out = JsonValue::array();
    // The player and the game are taken from the stored link, so the page cannot ask for another
    // player's list. The records go out in the public form.
    for (const auto& w : storage_.history(f->unityId, f->game, options_.limits.historyLength))
        out.push(withdrawalJson(w, true));
    return jsonResponse(request, http::status::ok, out);
}

}  // namespace server
