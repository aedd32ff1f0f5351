// The game's own little synthesizer: instruments, a reverb and a score format,
// run at build time to write every sound clip as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

enum class Inst { Bell, Marimba, EPiano, Pluck, Pad, Bass, Flute, Kick, Snare, Hat, Shaker, Pop, Noise, Glide, Tick };

struct Note {
    double start = 0;  // seconds
    double dur = 0;    // seconds the note is held; tails ring on after it
    double freq = 440;
    float vel = 1;
    float pan = 0;  // -1 left .. 1 right
    Inst inst = Inst::Bell;
    double freqEnd = 0;  // for Glide and Noise sweeps: the frequency at the end of the note
};

// A stereo buffer. A looping buffer wraps: whatever rings past the end is
// heard again at the start, so the loop joins without a seam.
struct Buffer {
    std::vector<float> left;
    std::vector<float> right;
    bool loop = false;
    explicit Buffer(size_t frames, bool looping) : left(frames, 0.0f), right(frames, 0.0f), loop(looping) {}
    size_t frames() const { return left.size(); }
};

void render(Buffer& out, const Note& note);
// Freeverb-style room. For a looping buffer the input runs through twice and
// the second pass is kept, so the tail of the end rings over the start.
void reverb(Buffer& buf, float room, float damp, float wet);
// Scales to the given peak (full scale is 1.0); returns the gain used.
float normalise(Buffer& buf, float peak);
void fadeOut(Buffer& buf, double seconds);
void writeWav(const std::string& path, const Buffer& buf);

double midiToHz(double midi);

// ---- scores: melodies are written in C major note names and mapped into a
// key and a mode, so one tune can be played bright by day and calm at night.
struct Key {
    int rootMidi;            // the note that a written C5 becomes
    std::vector<int> scale;  // seven semitone offsets
};
extern const std::vector<int> kIonian;
extern const std::vector<int> kAeolian;

// "E5:2 G5:2 | C6:4" : note name and octave, length in eighth notes; "-" rests.
struct MelodyNote {
    int degree;  // -1000 for a rest
    int eighths;
};
std::vector<MelodyNote> parseMelody(const std::string& text, int eighthsPerBar);
double degreeToMidi(const Key& key, int degree);

}  // namespace synth

// The clips of the game, built by Recipes.cpp.
struct Clip {
    std::string name;
    synth::Buffer buffer;
};
std::vector<Clip> makeAllClips();
