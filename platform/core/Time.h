// Frame time and the game clock. Scaled time drives routines, delayed destruction
// and per-frame motion; the unscaled figures follow the frame clock as it is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

namespace engine {

class Time {
  public:
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Seconds of scaled game time since the engine started.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    std::int64_t frameCount() const { return frameCount_; }

    // The loop sleeps to this rate; 0 or less means 60.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // The rate of frames that change without the player touching anything (a menu's
    // ambient motion); 0 or less means the target rate. Every scene load resets it.
    int ambientFrameRate() const { return ambientFrameRate_; }
    void setAmbientFrameRate(int fps) { ambientFrameRate_ = fps; }
    bool vSync() const { return vSync_; }
    void setVSync(bool on) { vSync_ = on; }

    // Asks the real loop for a frame within seconds of real time, for what changes
    // by the clock without showing it yet (a countdown shown in whole seconds, a
    // check due later). A request holds until the loop has read it, after the frame
    // it was made in: whoever still waits asks again. When nobody asks and nothing
    // else is due, the loop sleeps until an event comes.
    void wakeWithin(double seconds) {
        const double s = std::max(0.0, seconds);
        if (wake_ < 0.0 || s < wake_) wake_ = s;
    }
    // The same in scaled game time, what deltaTime counts: a stopped clock asks nothing.
    void wakeWithinGameTime(double seconds) {
        if (timeScale_ > 0.0f) wakeWithin(seconds / timeScale_);
    }
    // The soonest request since the loop last read it, or a negative number for none.
    double wakeRequested() const { return wake_; }

    // The longest frame the game clock takes in one step, as a stall must not make
    // pieces jump through the board.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  private:
    friend class Engine;
    void advance(float unscaledDelta) {
        unscaledDeltaTime_ = unscaledDelta;
        deltaTime_ = unscaledDelta * timeScale_;
        time_ += deltaTime_;
        unscaledTime_ += unscaledDelta;
        ++frameCount_;
    }
    double takeWake() { return std::exchange(wake_, -1.0); }
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
    int ambientFrameRate_ = 0;
    bool vSync_ = false;
    double wake_ = -1.0;
};

}  // namespace engine
