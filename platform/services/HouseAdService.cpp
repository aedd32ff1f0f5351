/*
 * Runs a full-screen card and a banner strip behind an advertising interface, with its callbacks
 * passed through one queue. initialize() has to come before a load, and a load has to have
 * succeeded before show() or showBanner() accepts the placement. post() stamps an answer with the
 * current frame and a due time; afterEvents() hands out the ripe ones in posting order.
 * lateUpdate() drives the open card: back key, countdown and display. card_ and banner_ hold the
 * one card and the one strip, each with its listener and that listener's life token.
 */
#include "platform/services/HouseAdService.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/services/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

// A listener that may have died by the time its callback falls due.
template <typename L>
struct ListenerRef {
    L* listener = nullptr;
    std::weak_ptr<void> life;
    // The token is taken while the listener is alive. A null listener leaves an empty weak_ptr,
    // which counts as expired, so get() gives nullptr for both.
    explicit ListenerRef(L* l) : listener(l), life(l ? l->lifeToken() : std::weak_ptr<void>()) {}
    L* get() const { return (listener && !life.expired()) ? listener : nullptr; }
};

// Above the banner's order, so an open card lies over a showing strip.
constexpr int kCardSortingOrder = 1000;
constexpr int kBannerSortingOrder = 900;
constexpr Vec2 kBannerSize{640.0f, 100.0f};

RectTransform& rectOf(SceneObject& o) {
    if (auto* rt = o.getComponent<RectTransform>()) return *rt;
    return o.addComponent<RectTransform>();
}

Text& label(Engine& e, SceneObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, float fontSize) {
    SceneObject& o = e.createObject(name, &parent);
    rectOf(o).place(anchor, position, size);
    auto& t = o.addComponent<Text>("", fontSize);
    t.setAlignment(TextAnchor::kMiddleCenter);
    // Labels lie over buttons, so they must let a press through to what is beneath.
    t.setRaycastTarget(false);
    return t;
}

// x runs from 0 at the left to 1 at the right, y from 0 at the bottom to 1 at the top; the centre
// shares its value with the fallback.
Vec2 anchorFor(BannerPosition p) {
    switch (p) {
        case BannerPosition::kTopLeft:
            return {0.0f, 1.0f};
        case BannerPosition::kTopCenter:
            return {0.5f, 1.0f};
        case BannerPosition::kTopRight:
            return {1.0f, 1.0f};
        case BannerPosition::kBottomLeft:
            return {0.0f, 0.0f};
        case BannerPosition::kBottomCenter:
            return {0.5f, 0.0f};
        case BannerPosition::kBottomRight:
            return {1.0f, 0.0f};
        case BannerPosition::kCenter:
            break;
    }
    return {0.5f, 0.5f};
}

}  // namespace

HouseAdService::HouseAdService(Engine& engine) : HouseAdService(engine, Options{}) {}

HouseAdService::HouseAdService(Engine& engine, Options options) : engine_(engine), options_(options) {
    engine_.addSystem(this);
}

// Leaves the engine's systems first, then destroys what still stands. Answers still queued are
// dropped with queue_, which is why their lambdas may capture this.
HouseAdService::~HouseAdService() {
    engine_.removeSystem(this);
    for (SceneObject* o : {card_.object.get(), banner_.object.get()}) {
        if (o) engine_.destroy(*o);
    }
}

// With a delay of 1 s posted at time 12.0 in frame 300, deliver runs in frame 301 or later and not
// before 13.0. A delay of 0 still waits for a later frame.
void HouseAdService::post(double delaySeconds, std::function<void()> deliver) {
    queue_.push_back({engine_.time().frameCount(), engine_.time().unscaledTime() + delaySeconds, std::move(deliver)});
    // Handed out in a later frame, which an idle loop would not step on its own.
    engine_.time().wakeWithin(delaySeconds);
}

bool HouseAdService::connected() const { return Reachability::currentStatus() == Reachability::Status::kConnected; }

void HouseAdService::initialize(const std::string& gameId, bool /*testMode*/, AdInitializationListener* listener) {
    // Our own cards cost nothing to show, so test mode changes nothing here.
    ListenerRef<AdInitializationListener> ref(listener);
    if (gameId.empty()) {
        post(0.0, [ref] {
            if (auto* l = ref.get())
                l->onInitializationFailed(AdInitializationError::kInvalidArgument, "no game identifier");
        });
        return;
    }
    // Set at once, so a load() right after initialize() is accepted although isInitialized() turns
    // true only when the queued answer is handed out.
    initRequested_ = true;
    post(0.0, [this, ref] {
        initialized_ = true;
        if (auto* l = ref.get()) l->onInitializationComplete();
    });
}

void HouseAdService::load(const std::string& placementId, AdLoadListener* listener) {
    ListenerRef<AdLoadListener> ref(listener);
    if (!initRequested_ || placementId.empty()) {
        // An empty placement is reported as such even when the service is not initialised either.
        const AdLoadError error = placementId.empty() ? AdLoadError::kInvalidArgument : AdLoadError::kNotInitialized;
        post(0.0, [ref, placementId, error] {
            if (auto* l = ref.get()) {
                l->onAdFailedToLoad(
                    placementId, error,
                    error == AdLoadError::kNotInitialized ? "the service is not initialised" : "no placement named");
            }
        });
        return;
    }
    post(options_.loadSeconds, [this, ref, placementId] {
        // The connection is what it is when the answer would arrive, as over a network.
        if (!connected()) {
            if (auto* l = ref.get()) l->onAdFailedToLoad(placementId, AdLoadError::kNoConnection, "no connection");
            return;
        }
        // Recorded even when the listener has gone; being a set, it allows one show even after two
        // loads of the same placement.
        loaded_.insert(placementId);
        if (auto* l = ref.get()) l->onAdLoaded(placementId);
    });
}

void HouseAdService::show(const std::string& placementId, AdShowListener* listener) {
    ListenerRef<AdShowListener> ref(listener);
    // The queued lambda copies the placement, for the caller's string may be gone by then. message
    // is kept as a bare pointer, so it must outlive the queue, as a string literal does.
    auto fail = [&](AdShowError error, const char* message) {
        post(0.0, [ref, placementId, error, message] {
            if (auto* l = ref.get()) l->onAdShowFailure(placementId, error, message);
        });
    };
    if (!initRequested_) return fail(AdShowError::kNotInitialized, "the service is not initialised");
    if (card_.open) return fail(AdShowError::kAlreadyShowing, "another card is showing");
    if (!loaded_.count(placementId)) return fail(AdShowError::kNotReady, "the placement has not been loaded");

    loaded_.erase(placementId);  // one load, one show
    card_.open = true;
    card_.countdown = options_.closeCountdownSeconds;
    // No countdown shows a negative number, so -1 makes the first refreshCard() write the display.
    card_.shownSeconds = -1;
    card_.placementId = placementId;
    card_.listener = listener;
    card_.listenerLife = listener ? listener->lifeToken() : std::weak_ptr<void>();
    if (options_.buildVisuals) buildCard();
    refreshCard();
    post(0.0, [ref, placementId] {
        if (auto* l = ref.get()) l->onAdShowStart(placementId);
    });
}

void HouseAdService::closeCard() {
    if (closeOffered()) endShow(AdShowCompletionState::kCompleted);
}

void HouseAdService::skipCard() {
    if (card_.open) endShow(AdShowCompletionState::kSkipped);
}

void HouseAdService::clickCard() {
    if (!card_.open) return;
    // Filled from the stored token: building it from card_.listener would call lifeToken() on an
    // object that may have died.
    ListenerRef<AdShowListener> ref(nullptr);
    ref.listener = card_.listener;
    ref.life = card_.listenerLife;
    post(0.0, [ref, placementId = card_.placementId] {
        if (auto* l = ref.get()) l->onAdShowClick(placementId);
    });
}

// Closing, skipping and losing the card all end here. Listener and placement are copied out before
// card_ is reset, since the queued answer needs them. With open false again, a new show() can be
// accepted even before onAdShowComplete() runs.
void HouseAdService::endShow(AdShowCompletionState state) {
    ListenerRef<AdShowListener> ref(nullptr);
    ref.listener = card_.listener;
    ref.life = card_.listenerLife;
    const std::string placementId = card_.placementId;
    if (SceneObject* o = card_.object.get()) engine_.destroy(*o);
    card_ = Card{};
    post(0.0, [ref, placementId, state] {
        if (auto* l = ref.get()) l->onAdShowComplete(placementId, state);
    });
}

void HouseAdService::loadBanner(const std::string& placementId, BannerLoadListener* listener) {
    ListenerRef<BannerLoadListener> ref(listener);
    if (!initRequested_) {
        post(0.0, [ref] {
            if (auto* l = ref.get()) l->onBannerError("the service is not initialised");
        });
        return;
    }
    post(options_.loadSeconds, [this, ref, placementId] {
        if (!connected()) {
            if (auto* l = ref.get()) l->onBannerError("no connection");
            return;
        }
        // There is one banner slot: a later load takes it over, and showBanner() then refuses the
        // earlier placement.
        banner_.loaded = true;
        banner_.placementId = placementId;
        if (auto* l = ref.get()) l->onBannerLoaded();
    });
}

void HouseAdService::showBanner(const std::string& placementId, BannerShowListener* listener) {
    // Unlike a card's load, a banner's load is not used up by showing: it serves repeated shows.
    if (!banner_.loaded || banner_.placementId != placementId) {
        Log::warning("banner " + placementId + " has not been loaded");
        return;
    }
    banner_.listener = listener;
    banner_.listenerLife = listener ? listener->lifeToken() : std::weak_ptr<void>();
    // The old strip goes first, so that a repeated show leaves one strip, built with the current
    // position and text.
    if (SceneObject* o = banner_.object.get()) {
        engine_.destroy(*o);
        banner_.object = {};
    }
    if (options_.buildVisuals) {
        buildBanner();
    } else {
        // Without visuals the strip is still an object, so its position can be read.
        SceneObject& root = engine_.createObject("HouseAdBanner");
        rectOf(root).place(anchorFor(bannerPosition_), {0, 0}, kBannerSize, anchorFor(bannerPosition_));
        banner_.object = root.handle();
    }
    ListenerRef<BannerShowListener> ref(listener);
    post(0.0, [ref] {
        if (auto* l = ref.get()) l->onBannerShown();
    });
}

// A plain hide keeps the object and the load; destroying gives up both, so another loadBanner()
// must succeed before the next show. With no strip, nothing happens and no callback is queued.
void HouseAdService::hideBanner(bool destroy) {
    SceneObject* o = banner_.object.get();
    if (!o) return;
    if (destroy) {
        engine_.destroy(*o);
        banner_.object = {};
        banner_.loaded = false;
    } else {
        o->setActive(false);
    }
    ListenerRef<BannerShowListener> ref(nullptr);
    ref.listener = banner_.listener;
    ref.life = banner_.listenerLife;
    post(0.0, [ref] {
        if (auto* l = ref.get()) l->onBannerHidden();
    });
}

bool HouseAdService::bannerShowing() const {
    SceneObject* o = banner_.object.get();
    return o && o->activeInHierarchy();
}

void HouseAdService::afterEvents(Engine& engine) {
    const std::int64_t frame = engine.time().frameCount();
    const double now = engine.time().unscaledTime();
    // Ripe events are moved out of queue_ before any runs, for a callback may post() and so
    // reallocate it.
    std::vector<Event> due;
    // Waiting events go to the front and ripe ones to the back, each group in posting order, so
    // onAdShowStart() comes before the onAdShowComplete() of the same show.
    auto split = std::stable_partition(queue_.begin(), queue_.end(),
                                       [&](const Event& e) { return !(e.afterFrame < frame && e.due <= now); });
    std::move(split, queue_.end(), std::back_inserter(due));
    queue_.erase(split, queue_.end());
    // Whatever these callbacks ask for is queued behind them, for a later frame.
    for (Event& e : due) Engine::guarded(e.deliver);
    // What is still to come is due at a time, not at an event.
    for (const Event& e : queue_) engine.time().wakeWithin(e.afterFrame < frame ? e.due - now : 0.0);
}

void HouseAdService::lateUpdate(Engine& engine) {
    if (!card_.open) return;
    // The handle was set but no longer resolves. Without visuals it was never set, so such a card
    // does not end here.
    if (card_.object && !card_.object.get()) {
        // Someone destroyed the card under us: the show is over, how it ended is unknown.
        card_.object = {};
        endShow(AdShowCompletionState::kUnknown);
        return;
    }
    if (engine.input().backDown()) {
        skipCard();
        return;
    }
    // Unscaled time, so the countdown goes on while the game's time is slowed or stopped.
    if (card_.countdown > 0.0f) card_.countdown = std::max(0.0f, card_.countdown - engine.time().unscaledDeltaTime());
    refreshCard();
    // The countdown is shown in whole seconds: the next one is when it changes.
    const double left = card_.countdown - kCountdownSlack;
    // At 2.4 s the label reads 3 and left is 2.399: the wake is asked for within 0.399 s, when the
    // label turns to 2.
    if (left > 0.0) engine.time().wakeWithin(left - (std::ceil(left) - 1.0));
}

void HouseAdService::buildCard() {
    CardContent content;
    if (content_) {
        content = content_();
    } else {
        content.title = engine_.application().productName();
        content.lines = {"New levels are waiting for you"};
    }
    SceneObject& root = engine_.createObject("HouseAdCard");
    // A change of scene must not take an open card away; that would end the show as kUnknown.
    engine_.dontDestroyOnLoad(root);
    root.addComponent<Canvas>().setSortingOrder(kCardSortingOrder);
    card_.object = root.handle();

    // The whole screen is the card, so no press reaches the board underneath.
    SceneObject& body = engine_.createObject("Body", &root);
    rectOf(body).stretch();
    body.addComponent<Image>().setColor(Color::hex(0x2b0d3f, 0.97f));
    body.addComponent<Button>().addHandler([this] { clickCard(); });

    // Parts may be nullptr: a look without a close button leaves the back key to end the show.
    card_.parts = look_ ? look_(engine_, root, content) : plainCard(root, content);
    if (card_.parts.close) card_.parts.close->addHandler([this] { closeCard(); });
}

HouseAdService::CardParts HouseAdService::plainCard(SceneObject& root, const CardContent& content) {
    label(engine_, root, "Title", {0.5f, 0.5f}, {0, 330}, {640, 120}, 64.0f).setText(content.title);
    std::string lines;
    for (const std::string& l : content.lines) lines += (lines.empty() ? "" : "\n") + l;
    Text& bodyText = label(engine_, root, "Lines", {0.5f, 0.5f}, {0, 20}, {620, 440}, 40.0f);
    bodyText.setText(lines);
    bodyText.setColor(Color::hex(0xffe9a8));

    SceneObject& close = engine_.createObject("Close", &root);
    rectOf(close).place({1.0f, 1.0f}, {-70, -70}, {96, 96});
    close.addComponent<Image>().setColor(Color::hex(0xf4f0ff));
    CardParts parts;
    parts.close = &close.addComponent<Button>();
    // Countdown and X share one spot on the button; refreshCard() shows one at a time.
    parts.countdown = &label(engine_, close, "Countdown", {0.5f, 0.5f}, {0, 0}, {96, 96}, 44.0f);
    parts.countdown->setColor(Color::hex(0x2b0d3f));
    Text& x = label(engine_, close, "X", {0.5f, 0.5f}, {0, 0}, {96, 96}, 52.0f);
    x.setText("X");
    x.setColor(Color::hex(0x2b0d3f));
    parts.closeMark = &x.gameObject();
    return parts;
}

void HouseAdService::refreshCard() {
    // The slack is taken off before rounding up: 3.0 shows 3, 2.0005 shows 2, and 0.0005 gives 0,
    // which offers the button in step with closeOffered().
    const int seconds = static_cast<int>(std::ceil(card_.countdown - kCountdownSlack));
    if (seconds == card_.shownSeconds) return;
    card_.shownSeconds = seconds;
    // The parts are raw pointers into the card's object, so they are used only while it exists;
    // without visuals there is none.
    if (!card_.object.get()) return;
    const bool offered = seconds <= 0;
    if (card_.parts.countdown) card_.parts.countdown->setText(offered ? "" : std::to_string(seconds));
    if (card_.parts.close) card_.parts.close->setInteractable(offered);
    if (card_.parts.closeMark) card_.parts.closeMark->setActive(offered);
}

void HouseAdService::buildBanner() {
    // The text is fixed when the strip is built; changed content appears at the next showBanner().
    const std::string text = content_ ? content_().bannerText : std::string();
    SceneObject& root = engine_.createObject("HouseAdBanner");
    root.addComponent<Canvas>().setSortingOrder(kBannerSortingOrder);
    banner_.object = root.handle();
    SceneObject& strip = engine_.createObject("Strip", &root);
    const Vec2 anchor = anchorFor(bannerPosition_);
    rectOf(strip).place(anchor, {0, 0}, kBannerSize, anchor);
    strip.addComponent<Image>().setColor(Color::hex(0x4a1a6b, 0.95f));
    strip.addComponent<Button>().addHandler([this] {
        ListenerRef<BannerShowListener> ref(nullptr);
        ref.listener = banner_.listener;
        ref.life = banner_.listenerLife;
        post(0.0, [ref] {
            if (auto* l = ref.get()) l->onBannerClicked();
        });
    });
    label(engine_, strip, "Text", {0.5f, 0.5f}, {0, 0}, {620, 90}, 32.0f)
        .setText(text.empty() ? engine_.application().productName() + ": more levels to play" : text);
}

}  // namespace engine
