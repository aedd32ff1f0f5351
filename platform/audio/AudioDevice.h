// The sound output on SDL2_mixer, opened once for the process (SDL's dummy driver
// in tests and headless runs, where the mixer still runs in real time).
#pragma once

namespace engine {

class AudioDevice {
  public:
    // Opens the output if it is not open. False (logged once) when there is none;
    // voices then stay silent and report that they are not playing.
    static bool open();
    static bool isOpen();
    // Stops every voice and closes the output.
    static void close();
    static constexpr int kRate = 44100;
};

}  // namespace engine
