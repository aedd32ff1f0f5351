// Less motion on screen, for a player who asks for it: the board's falls and bursts
// become quick fades, the menu's bounce stops and the pop-ups slide briefly. Only
// the looks change: the rules and timings of play (the click lock, the clock) stay.
// The player's choice in the options is kept in the store ("REDUCE_MOTION", 0 or 1);
// without one, the "REDUCE_MOTION" setting decides ("1": on).
#pragma once

class ReduceMotion {
  public:
    ReduceMotion() = delete;
    static bool on();
    // Keeps the choice in the store with a flush.
    static void set(bool on);

    // How long a piece takes to fade in at its cell or out where it is, in seconds.
    static constexpr float kFadeSeconds = 0.12f;
    // How long a pop-up takes to slide in, in seconds.
    static constexpr float kSlideSeconds = 0.2f;
};
