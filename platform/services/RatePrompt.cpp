/*
 * Decides when to ask the player for a rating and runs the dialog that asks. The first lateUpdate
 * counts the session, logEvent arms a request, and showIfDue opens the first step when due()
 * agrees; the button handlers then move on to the stars or close the dialog. open and close keep
 * step_ and root_ in agreement, while the counters and the time of the last showing live in Prefs.
 * logEvent has to come before a showIfDue that is meant to show something, since each request uses
 * up the pending event.
 */
#include "platform/services/RatePrompt.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiFactory.h"

namespace engine {

RatePrompt::RatePrompt(Engine& engine) : engine_(engine) { engine_.addSystem(this); }

RatePrompt::~RatePrompt() { engine_.removeSystem(this); }

std::int64_t RatePrompt::now() const { return engine_.wallClock().now().unixSeconds; }

void RatePrompt::startSession() {
    // Set before the store check, so with no store bound lateUpdate does not try again on later
    // frames.
    sessionCounted_ = true;
    if (!Prefs::bound()) return;
    Prefs::setInt(kNrOfSessions, Prefs::getInt(kNrOfSessions) + 1);
    if (Prefs::getString(kTimeSinceOpen).empty()) Prefs::setString(kTimeSinceOpen, std::to_string(now()));
    // Play time goes on from the stored total; both fields start equal, so the first write waits
    // for a full second.
    playTime_ = playTimeWritten_ = Prefs::getFloat(kTimeSinceStart);
}

void RatePrompt::logEvent() {
    eventPending_ = true;
    if (Prefs::bound()) Prefs::setInt(kNrOfEvents, Prefs::getInt(kNrOfEvents) + 1);
}

bool RatePrompt::due() const {
    if (!Prefs::bound() || step_ != Step::kClosed || !eventPending_) return false;
    const std::int32_t lastShown = Prefs::getInt(kFirstShow);
    if (lastShown == kDone) return false;
    if (Prefs::getInt(kNrOfSessions) < conditions.minSessions) return false;
    if (Prefs::getInt(kNrOfEvents) < conditions.minEvents) return false;
    // Zero means not shown yet, so no wait applies. With the default 604800 seconds, a showing at
    // 1000000 allows the next from 1604800.
    return lastShown == 0 || now() - lastShown >= conditions.minSecondsBetweenShows;
}

bool RatePrompt::showIfDue() {
    // Asked before the flag is cleared, because due() needs the pending event.
    const bool show = due();
    // A moment is good once: a later request without a new event does not show it.
    eventPending_ = false;
    if (!show) return false;
    // close(false) leaves this time alone, so "later" waits from the showing, not from the press.
    Prefs::setInt(kFirstShow, static_cast<std::int32_t>(now()));
    Prefs::save();
    open(Step::kAsk);
    return true;
}

void RatePrompt::pressYes() { open(Step::kRate); }
void RatePrompt::pressNo() { close(false); }
void RatePrompt::pressLater() { close(false); }
void RatePrompt::pressNotNow() { close(false); }
void RatePrompt::pressNever() { close(true); }

void RatePrompt::pressStar(int n) {
    // Clamped to 1 through 5: 0 becomes 1 and 9 becomes 5. In the rating step the dialog is then
    // rebuilt to recolour the stars.
    stars_ = n < 1 ? 1 : (n > 5 ? 5 : n);
    if (step_ == Step::kRate) open(Step::kRate);
}

void RatePrompt::pressSend() {
    if (!storeUrl_.empty() && !engine_.application().openUrl(storeUrl_)) {
        Log::warning("could not open the store page " + storeUrl_);
    }
    close(true);
}

// step_ is set first because build() reads it to choose the buttons, and the old root goes before
// a new one is made.
void RatePrompt::open(Step step) {
    step_ = step;
    if (SceneObject* root = root_.get()) engine_.destroy(*root);
    root_ = ObjectHandle();
    if (buildVisuals) build();
}

void RatePrompt::close(bool forGood) {
    step_ = Step::kClosed;
    if (SceneObject* root = root_.get()) engine_.destroy(*root);
    root_ = ObjectHandle();
    if (forGood && Prefs::bound()) {
        Prefs::setInt(kFirstShow, kDone);
        Prefs::save();
    }
}

void RatePrompt::afterEvents(Engine& engine) {
    // A scene change took the dialog with it: it counts as "later".
    if (step_ != Step::kClosed && buildVisuals && !root_.get()) step_ = Step::kClosed;
    if (step_ != Step::kClosed && engine.input().backDown()) {
        engine.input().takeBack();
        close(false);
    }
}

void RatePrompt::lateUpdate(Engine& engine) {
    if (!sessionCounted_) startSession();
    if (!Prefs::bound()) return;
    playTime_ += engine.time().unscaledDeltaTime();
    // Limits store writes to about one a second. From 12.0 written, reaching 13.02 writes 13; the
    // 0.02 stays in playTime_, so the next write is due at 14.0.
    if (playTime_ - playTimeWritten_ >= 1.0) {
        playTimeWritten_ = std::floor(playTime_);
        Prefs::setFloat(kTimeSinceStart, static_cast<float>(playTimeWritten_));
    }
}

void RatePrompt::build() {
    namespace u = engine::ui;
    // The default captions follow the member order of Texts, so "Rate" lands in send.
    const Texts t = texts_ ? texts_() : Texts{"Enjoying the game?", "Yes", "No", "Later", "Rate", "Not now", "Never"};
    const Look look = look_ ? look_() : Look{};
    Engine& e = engine_;
    SceneObject& root = u::canvas(e, "RatePrompt", 90);
    root_ = root.handle();
    // The dim takes every press, so nothing behind the dialog reacts.
    SceneObject& dim = u::stretched(e, root, "Dim");
    dim.addComponent<Image>().setColor({0.05f, 0.0f, 0.1f, 0.6f});
    dim.addComponent<Button>();
    auto& panel = u::image(e, root, "Panel", look.panel, {0.5f, 0.5f}, {0, 0}, {600, 620});
    SceneObject& p = panel.gameObject();
    auto& title = u::text(e, p, "Title", t.title, 38, {0.5f, 1.0f}, {0, -150}, {520, 200});
    title.setFontStyle(kFontBold);
    title.setColor(look.ink);
    auto button = [&](const char* name, const std::string& caption, Vec2 pos, Vec2 size, std::function<void()> f) {
        auto& b = u::button(e, p, name, look.button, {0.5f, 0.0f}, pos, size, caption, 32);
        if (auto* label = b.gameObject().getComponentInChildren<Text>(true)) {
            label->setColor(look.caption);
            label->setFontStyle(kFontBold);
            label->setOutline(3.0f, look.ink);
        }
        b.addHandler(std::move(f));
    };
    if (step_ == Step::kAsk) {
        button("Yes", t.yes, {-130, 250}, {240, 100}, [this] { pressYes(); });
        button("No", t.no, {130, 250}, {240, 100}, [this] { pressNo(); });
        button("Later", t.later, {0, 110}, {300, 96}, [this] { pressLater(); });
        return;
    }
    // Centres are 96 apart around star 3: star 1 sits at -192 and star 5 at 192. With stars_ at 3,
    // stars 1 to 3 get the lit colour.
    for (int i = 1; i <= 5; ++i) {
        auto& star = u::button(e, p, "Star" + std::to_string(i), look.star, {0.5f, 0.5f},
                               {static_cast<float>(i - 3) * 96.0f, 10.0f}, {86, 86});
        if (auto* image = star.gameObject().getComponent<Image>())
            image->setColor(i <= stars_ ? look.starOn : look.starOff);
        star.addHandler([this, i] { pressStar(i); });
    }
    button("Send", t.send, {0, 190}, {320, 100}, [this] { pressSend(); });
    button("NotNow", t.notNow, {-130, 70}, {240, 90}, [this] { pressNotNow(); });
    button("Never", t.never, {130, 70}, {240, 90}, [this] { pressNever(); });
}

}  // namespace engine
