// The game's clips: seven effects, four looping music tracks and the background track.
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Synth.h"

using synth::Buffer;
using synth::Inst;
using synth::Key;
using synth::Note;

namespace {

// Builds the game's clips in memory as named sample buffers. Each effect is a short recipe that
// mixes notes into a buffer, fades the end and then sets the peak, with reverb before the fade
// where it has any. The music comes from one sequencer, music, which turns a Track, plain data for
// tempo, key, chords, patterns and tunes, into a looping buffer. Notes in a looping buffer wrap
// round to its start, so the loops get no fade. makeAllClips runs the recipes on separate threads
// and collects the results.
double hz(double midi) { return synth::midiToHz(midi); }
size_t frames(double seconds) { return static_cast<size_t>(std::lround(seconds * synth::kRate)); }

// ---------------------------------------------------------------- effects

Buffer click() {
    // The tick lasts 0.01 s plus its 0.05 s tail, just the clip's length. The hat's tail runs
    // longer and is cut at the end of the buffer, which the fade below hides.
    Buffer b(frames(0.06), false);
    synth::render(b, {0.0, 0.01, 1500, 1.0f, 0, Inst::Tick});
    synth::render(b, {0.0, 0.005, 8000, 0.2f, 0, Inst::Hat});
    synth::fadeOut(b, 0.01);
    synth::normalise(b, 0.8f);
    return b;
}

Buffer eat() {
    Buffer b(frames(0.4), false);
    synth::render(b, {0.0, 0.05, 380, 1.0f, 0, Inst::Pop});
    // This bell would ring until 1.675 s, but a buffer that does not loop drops what passes its
    // end, here 0.4 s. Without the fade below, that cut would click.
    synth::render(b, {0.025, 0.05, hz(88), 0.25f, 0.2f, Inst::Bell});
    synth::render(b, {0.0, 0.02, 9000, 0.2f, 0, Inst::Shaker});
    synth::reverb(b, 0.4f, 0.4f, 0.18f);
    synth::fadeOut(b, 0.08);
    synth::normalise(b, 0.85f);
    return b;
}

Buffer combo() {
    Buffer b(frames(1.3), false);
    synth::render(b, {0.0, 0.05, 420, 0.8f, 0, Inst::Pop});
    const int notes[] = {84, 88, 91, 96, 100, 103};
    for (int i = 0; i < 6; ++i) {
        float pan = (i % 2 == 0 ? -0.4f : 0.4f);
        synth::render(b, {0.05 + 0.055 * i, 0.1, hz(notes[i]), 0.55f, pan, Inst::Bell});
        synth::render(b, {0.05 + 0.055 * i, 0.05, hz(notes[i] - 12), 0.4f, -pan, Inst::Marimba});
    }
    Note shimmer{0.05, 0.5, 3000, 0.35f, 0, Inst::Noise};
    // Noise sweeps towards freqEnd, which the braces above leave out, so it has to be set before
    // render.
    shimmer.freqEnd = 10000;
    synth::render(b, shimmer);
    synth::reverb(b, 0.7f, 0.3f, 0.35f);
    synth::fadeOut(b, 0.2);
    synth::normalise(b, 0.85f);
    return b;
}

Buffer clear() {
    Buffer b(frames(1.5), false);
    Note whoosh{0.0, 0.7, 300, 1.0f, 0, Inst::Noise};
    whoosh.freqEnd = 6000;
    synth::render(b, whoosh);
    Note rise{0.0, 0.6, 220, 0.35f, 0, Inst::Glide};
    rise.freqEnd = 1760;
    synth::render(b, rise);
    synth::render(b, {0.62, 0.3, hz(84), 0.45f, -0.3f, Inst::Bell});
    synth::render(b, {0.62, 0.3, hz(91), 0.4f, 0.3f, Inst::Bell});
    synth::render(b, {0.62, 0.3, hz(96), 0.3f, 0, Inst::Bell});
    synth::reverb(b, 0.75f, 0.3f, 0.35f);
    synth::fadeOut(b, 0.3);
    synth::normalise(b, 0.85f);
    return b;
}

Buffer seven() {
    Buffer b(frames(1.5), false);
    const int notes[] = {84, 86, 88, 91, 93, 96, 100};
    for (int i = 0; i < 7; ++i)
        synth::render(b, {0.07 * i, 0.08, hz(notes[i]), 0.5f, -0.6f + 0.2f * static_cast<float>(i), Inst::Bell});
    for (int n : {72, 76, 79, 84}) synth::render(b, {0.5, 0.5, hz(n), 0.3f, 0, Inst::EPiano});
    synth::reverb(b, 0.7f, 0.3f, 0.3f);
    synth::fadeOut(b, 0.3);
    synth::normalise(b, 0.85f);
    return b;
}

Buffer win() {
    Buffer b(frames(2.3), false);
    // a quick run up the major chord, a bounce, then the held top note over a full chord
    const double run[][2] = {{0.0, 72}, {0.1, 76}, {0.2, 79}, {0.3, 84}, {0.5, 79}, {0.6, 84}};
    for (auto& r : run) {
        synth::render(b, {r[0], 0.09, hz(r[1]), 0.7f, 0, Inst::Marimba});
        synth::render(b, {r[0], 0.09, hz(r[1] + 12), 0.25f, 0.3f, Inst::Bell});
    }
    synth::render(b, {0.8, 0.9, hz(88), 0.6f, 0, Inst::Flute});
    synth::render(b, {0.8, 0.2, hz(88), 0.35f, 0, Inst::Bell});
    // Only 67 is odd, so the fifth sits on the right and the other notes on the left. A pad needs
    // 0.35 s to swell, and these start 20 ms ahead of the flute.
    for (int n : {60, 64, 67, 72}) synth::render(b, {0.78, 1.0, hz(n), 0.3f, (n % 2 ? 0.3f : -0.3f), Inst::Pad});
    synth::render(b, {0.8, 0.9, hz(48), 0.6f, 0, Inst::Bass});
    synth::render(b, {0.8, 0.1, 60, 0.7f, 0, Inst::Kick});
    for (int i = 0; i < 5; ++i)
        synth::render(b, {1.0 + 0.08 * i, 0.05, hz(96 + (i % 3) * 4), 0.25f, (i % 2 ? 0.6f : -0.6f), Inst::Bell});
    synth::reverb(b, 0.75f, 0.3f, 0.3f);
    synth::fadeOut(b, 0.35);
    synth::normalise(b, 0.85f);
    return b;
}

Buffer fail() {
    Buffer b(frames(2.0), false);
    // three soft steps down and a last note that sighs down a tone
    synth::render(b, {0.0, 0.26, hz(67), 0.6f, 0, Inst::Flute});
    synth::render(b, {0.32, 0.26, hz(64), 0.6f, 0, Inst::Flute});
    synth::render(b, {0.64, 0.26, hz(60), 0.6f, 0, Inst::Flute});
    Note sigh{0.96, 0.55, hz(59), 0.6f, 0, Inst::Glide};
    sigh.freqEnd = hz(57);
    synth::render(b, sigh);
    for (int n : {57, 60, 64}) synth::render(b, {0.96, 0.6, hz(n - 12), 0.35f, 0, Inst::EPiano});
    synth::render(b, {0.96, 0.6, hz(33), 0.5f, 0, Inst::Bass});
    synth::reverb(b, 0.7f, 0.4f, 0.3f);
    synth::fadeOut(b, 0.3);
    synth::normalise(b, 0.75f);
    return b;
}

// A soft "no" for a tap on a candy with too few of its kind beside it: two short, low
// notes falling a third, muffled. Its voice plays it quietly.
Buffer nope() {
    Buffer b(frames(0.35), false);
    synth::render(b, {0.0, 0.07, hz(62), 0.8f, 0, Inst::Marimba});
    synth::render(b, {0.09, 0.1, hz(58), 0.8f, 0, Inst::Marimba});
    synth::render(b, {0.0, 0.16, hz(46), 0.4f, 0, Inst::Bass});
    synth::fadeOut(b, 0.08);
    synth::normalise(b, 0.7f);
    return b;
}

// ---------------------------------------------------------------- the background track

// A glass of fizz: a hiss of rising bubbles with pops at no pitch of any key, so it
// sits under each of the four music tracks without clashing. Short enough to be held
// in memory beside the streamed music (the mixer streams one track at a time); it
// loops, every sound that rings past its end heard again at its start.
Buffer fizz() {
    const double length = 8.0;
    Buffer b(frames(length), true);
    // A fixed stream of pseudo-random numbers, so every build makes the same file.
    std::uint32_t state = 0x2545f491u;
    // The top 24 bits of the state give a value from 0 up to but not including 1. The draws below
    // share this one sequence, so adding, removing or reordering a call changes the sounds that
    // come after it.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    // The hiss: soft overlapping swells of high noise, so the level never dips.
    for (int i = 0; i < 32; ++i) {
        // A swell lasts 2.05 s with its tail and a new one starts every 0.25 s, so about eight
        // overlap. The last starts at 7.75 s and wraps round to 1.8 s, which joins the end of the
        // loop to its start.
        Note swell{0.25 * i, 2.0, i % 2 ? 5200.0 : 6400.0, 0.08f, i % 2 ? 0.45f : -0.45f, Inst::Noise};
        swell.freqEnd = i % 2 ? 8800.0 : 7600.0;
        synth::render(b, swell);
    }
    // The crackle of bubbles bursting at the top of the glass: dense, tiny and high.
    for (double at = 0.0; at < length; at += 0.01 + 0.05 * next()) {
        const float vel = static_cast<float>(0.05 + 0.2 * next() * next());
        synth::render(b, {at, 0.004, 9000, vel, static_cast<float>(1.8 * next() - 0.9), Inst::Hat});
    }
    // The bubbles: pops, a few of them in quick runs.
    for (double at = 0.15; at < length - 0.3; at += 0.05 + 0.22 * next()) {
        const int run = next() < 0.15 ? 3 : 1;
        for (int k = 0; k < run; ++k) {
            const double freq = 700.0 * std::pow(3.2, next());  // 700 Hz to 2.2 kHz, evenly in pitch
            const float vel = static_cast<float>(0.12 + 0.22 * next());
            const float pan = static_cast<float>(1.6 * next() - 0.8);
            synth::render(b, {at + 0.03 * k, 0.02, freq, vel, pan, Inst::Pop});
        }
    }
    // There is no fadeOut here, as it would leave a dip each time the loop comes round.
    synth::reverb(b, 0.55f, 0.5f, 0.35f);
    synth::normalise(b, 0.7f);
    return b;
}

// ---------------------------------------------------------------- music

enum class Part { Intro, A, B, Both };
// The part picks the material: B has its own chords and tune, while A and Both share the A set,
// and Both adds a bell to the tune. Intro uses the A chords without a tune or drums.
struct Section {
    Part part;
    int bars;
};

// What music needs to know about one song. Pitches are scale degrees, seven to an octave, so one
// tune or chord list fits any seven-note key; that is how the morning and night tracks share
// theirs.
struct Track {
    double bpm;
    Key key;
    // The list starts again when a section has more bars than entries, and a shorter section uses
    // the first ones. A list in use must not be empty, as its size divides the bar number.
    std::vector<int> chordsA, chordsB;  // scale degree of each bar's chord
    std::string melodyA, melodyB;
    Inst leadA, leadB, arp;
    float leadVel, arpVel, padVel, bassVel;
    std::vector<int> arpPattern;   // chord tones 0..3, one per arp step
    double arpStep;                // in eighths
    // A -2 holds the note before it for one more eighth: {0, -2, -1, 0} is a root of two eighths,
    // a rest and a root of one.
    std::vector<int> bassPattern;  // per eighth: -1 rest, else offset in scale steps from the root
    int bassOctave;
    // Each string needs at least sixteen characters, since music reads positions 0 to 15 of all
    // three.
    std::string kick, snare, hat;  // sixteen steps: x loud, o soft, . rest
    Inst hatInst;
    float drumVel;
    float reverbWet;
    float peak;  // night tracks sit a little lower
    std::vector<Section> sections;
};

float stepVel(char c) { return c == 'x' ? 1.0f : (c == 'o' ? 0.5f : 0.0f); }

Buffer music(const Track& t) {
    // A beat is 60 / bpm seconds and an eighth is half of that. At 120 bpm it is 0.25 s, so a bar
    // takes 2 s and 28 bars take 56 s.
    const double eighth = 30.0 / t.bpm;
    const double bar = 8 * eighth;
    int totalBars = 0;
    for (const auto& s : t.sections) totalBars += s.bars;
    // the loop is a whole number of bars, so the last beat leads straight into the first
    Buffer b(frames(bar * totalBars), true);
    // Parsing throws if a bar does not add up to eight eighths, so a slip in a tune stops the clip
    // rather than shifting the notes after it.
    const auto melA = synth::parseMelody(t.melodyA, 8);
    const auto melB = synth::parseMelody(t.melodyB, 8);
    auto midi = [&](int degree) { return synth::degreeToMidi(t.key, degree); };

    int barIndex = 0;
    for (const auto& sec : t.sections) {
        const bool isB = sec.part == Part::B;
        const auto& chords = isB ? t.chordsB : t.chordsA;
        const double secStart = barIndex * bar;
        for (int i = 0; i < sec.bars; ++i) {
            const double t0 = (barIndex + i) * bar;
            // Degree 35 is the key's root and 28 the octave below it. Stacking every second scale
            // step makes the triad: in C major a root of 4 gives the pad degrees 32, 34 and 36,
            // which are G, B and D. Whether a chord is major or minor follows from the key.
            const int root = chords[static_cast<size_t>(i) % chords.size()];
            // pad: the triad, held for the bar
            for (int k = 0; k < 3; ++k)
                synth::render(b, {t0, bar * 0.98, hz(midi(28 + root + 2 * k)), t.padVel,
                                  -0.5f + 0.5f * static_cast<float>(k), Inst::Pad});
            // arpeggio over the chord tones
            const int tones[4] = {35 + root, 35 + root + 2, 35 + root + 4, 42 + root};
            const int steps = static_cast<int>(std::lround(8 / t.arpStep));
            // The step count runs on across bars, so a pattern need not fill a bar. With six
            // entries and eight steps a bar, the second bar starts at entry 2, and pattern and bar
            // line meet again after three bars.
            const int stepOffset = (barIndex + i) * steps;
            for (int s = 0; s < steps; ++s) {
                int tone = tones[t.arpPattern[static_cast<size_t>(stepOffset + s) % t.arpPattern.size()]];
                float pan = (s % 2 == 0) ? -0.35f : 0.35f;
                float accent = (s % 4 == 0) ? 1.0f : 0.75f;
                synth::render(b, {t0 + s * t.arpStep * eighth, t.arpStep * eighth * 0.9, hz(midi(tone)),
                                  t.arpVel * accent, pan, t.arp});
            }
            if (sec.part == Part::Intro && i < 2) continue;  // bass and drums come in after two bars
            for (size_t e = 0; e < t.bassPattern.size(); ++e) {
                int off = t.bassPattern[e];
                if (off < 0) continue;
                // Count the holds that follow: in {0, -2, -2, -2, 4, ...} the first note is four
                // eighths long and sounds for 0.85 of that. The search stops at the end of the
                // pattern, so a note is not held into the next bar.
                size_t len = 1;
                while (e + len < t.bassPattern.size() && t.bassPattern[e + len] == -2) ++len;
                synth::render(b, {t0 + static_cast<double>(e) * eighth, eighth * static_cast<double>(len) * 0.85,
                                  hz(midi(t.bassOctave * 7 + root + off)), t.bassVel, 0, Inst::Bass});
            }
            // Drums wait for a section that is not an Intro; the later bars of an Intro add the
            // bass alone.
            if (sec.part == Part::Intro) continue;
            for (int s = 0; s < 16; ++s) {
                double ts = t0 + s * eighth / 2;
                size_t k = static_cast<size_t>(s);
                if (float v = stepVel(t.kick[k])) synth::render(b, {ts, 0.05, 60, v * t.drumVel, 0, Inst::Kick});
                if (float v = stepVel(t.snare[k]))
                    synth::render(b, {ts, 0.05, 200, v * t.drumVel * 0.6f, 0.1f, Inst::Snare});
                if (float v = stepVel(t.hat[k]))
                    synth::render(b, {ts, 0.02, 8000, v * t.drumVel * 0.22f, 0.3f, t.hatInst});
            }
        }
        if (sec.part != Part::Intro) {
            const auto& mel = isB ? melB : melA;
            const Inst lead = isB ? t.leadB : t.leadA;
            double at = secStart;
            const double secEnd = secStart + sec.bars * bar;
            for (const auto& n : mel) {
                // A section shorter than the tune cuts it off here, and a longer one ends without
                // a tune, as it is not repeated. The tiny margin absorbs rounding in the summed
                // times, which could otherwise let in one note too many.
                if (at >= secEnd - 1e-9) break;
                if (n.degree > -1000) {
                    double len = n.eighths * eighth;
                    synth::render(b, {at, len * 0.92, hz(midi(n.degree)), t.leadVel, 0.05f, lead});
                    if (sec.part == Part::Both)  // the last round doubles the tune with a bell an octave up
                        synth::render(b, {at, len * 0.9, hz(midi(n.degree + 7)), t.leadVel * 0.3f, -0.25f, Inst::Bell});
                }
                at += n.eighths * eighth;
            }
        }
        barIndex += sec.bars;
    }
    synth::reverb(b, 0.8f, 0.35f, t.reverbWet);
    synth::normalise(b, t.peak);
    return b;
}

// Letters name scale steps, not fixed pitches: C is the key's first note. E5 is degree 37, which
// becomes MIDI note 76 in C major and 72 in menuNight's A minor.
const char* kMenuA =
    "E5:2 G5:2 C6:3 B5:1 | D6:2 B5:2 G5:4 | A5:2 C6:2 E6:3 D6:1 | C6:2 A5:2 F5:4 |"
    "E5:1 F5:1 G5:2 E5:2 C5:2 | D5:2 G5:2 B5:2 D6:2 | C6:2 A5:1 C6:1 F6:2 E6:1 D6:1 | B5:2 D6:2 G5:4";
const char* kMenuB =
    "C6:3 B5:1 A5:2 E5:2 | F5:2 A5:2 C6:4 | G5:3 E5:1 G5:2 C6:2 | B5:2 D6:2 B5:2 G5:2 |"
    "A5:2 B5:2 C6:2 E6:2 | F6:3 E6:1 D6:2 C6:2 | D6:2 B5:2 G5:2 B5:2 | D6:6 -:2";
const char* kBoardA =
    "C5:1 E5:1 G5:2 E5:1 G5:1 C6:2 | A5:2 F5:1 A5:1 C6:2 A5:2 | B5:1 D6:1 B5:1 G5:1 D5:2 G5:2 | E5:2 G5:2 C6:4 |"
    "A5:1 C6:1 E6:2 D6:1 C6:1 A5:2 | F5:1 A5:1 C6:2 A5:2 F5:2 | G5:1 A5:1 B5:1 D6:1 G6:2 F6:1 D6:1 | D6:2 B5:2 G5:2 "
    "-:2";
const char* kBoardB =
    "-:1 A5:1 C6:1 A5:1 F5:2 A5:2 | -:1 B5:1 D6:1 B5:1 G5:2 B5:2 | E6:2 D6:1 B5:1 G5:2 E5:2 | A5:2 C6:2 E6:3 -:1 |"
    "F6:2 E6:1 D6:1 C6:2 A5:2 | B5:2 G5:1 B5:1 D6:2 F6:2 | E6:3 D6:1 C6:2 G5:2 | C6:6 -:2";

Track menuMorning() {
    Track t;
    t.bpm = 112;
    t.key = {72, synth::kIonian};  // C major
    t.chordsA = {0, 4, 5, 3, 0, 4, 3, 4};
    t.chordsB = {5, 3, 0, 4, 5, 3, 4, 4};
    t.melodyA = kMenuA;
    t.melodyB = kMenuB;
    t.leadA = Inst::Flute;
    t.leadB = Inst::Marimba;
    t.arp = Inst::Pluck;
    t.leadVel = 0.5f;
    t.arpVel = 0.24f;
    t.padVel = 0.18f;
    t.bassVel = 0.5f;
    t.arpPattern = {0, 1, 2, 3, 2, 1, 2, 1};
    t.arpStep = 1;
    t.bassPattern = {0, -2, -1, 0, 7, -1, 4, -1};
    t.bassOctave = 3;
    t.kick = "x.......x.......";
    t.snare = "....o.......o...";
    t.hat = "o.x.o.x.o.x.o.x.";
    t.hatInst = Inst::Shaker;
    t.drumVel = 0.6f;
    t.reverbWet = 0.9f;
    t.peak = 0.8f;
    t.sections = {{Part::Intro, 4}, {Part::A, 8}, {Part::B, 8}, {Part::Both, 8}};  // 28 bars, 60 s
    return t;
}

Track menuNight() {
    Track t;
    t.bpm = 80;
    t.key = {69, synth::kAeolian};  // the same tune in A minor, slower and softer
    t.chordsA = {0, 4, 5, 3, 0, 4, 3, 4};
    t.chordsB = {5, 3, 0, 4, 5, 3, 4, 4};
    t.melodyA = kMenuA;
    t.melodyB = kMenuB;
    t.leadA = Inst::EPiano;
    t.leadB = Inst::Flute;
    t.arp = Inst::Pluck;
    t.leadVel = 0.5f;
    t.arpVel = 0.22f;
    t.padVel = 0.22f;
    t.bassVel = 0.45f;
    t.arpPattern = {0, 2, 1, 2, 3, 2, 1, 2};
    t.arpStep = 1;
    t.bassPattern = {0, -2, -2, -2, 4, -2, -2, -2};
    t.bassOctave = 3;
    t.kick = "x...............";
    t.snare = "................";
    t.hat = "....o.......o...";
    t.hatInst = Inst::Shaker;
    t.drumVel = 0.4f;
    t.reverbWet = 1.3f;
    t.peak = 0.7f;
    t.sections = {{Part::Intro, 4}, {Part::A, 8}, {Part::B, 8}};  // 20 bars, 60 s
    return t;
}

Track boardMorning() {
    Track t;
    t.bpm = 120;
    t.key = {67, synth::kIonian};  // G major
    t.chordsA = {0, 3, 4, 0, 5, 3, 4, 4};
    t.chordsB = {3, 4, 2, 5, 3, 4, 0, 0};
    t.melodyA = kBoardA;
    t.melodyB = kBoardB;
    t.leadA = Inst::Marimba;
    t.leadB = Inst::Bell;
    t.arp = Inst::Pluck;
    t.leadVel = 0.6f;
    t.arpVel = 0.22f;
    t.padVel = 0.14f;
    t.bassVel = 0.55f;
    t.arpPattern = {0, 1, 2, 1, 3, 1, 2, 1};
    // This makes sixteen steps a bar, so the eight-entry pattern plays twice in each.
    t.arpStep = 0.5;
    t.bassPattern = {0, -1, 7, -1, 0, -1, 4, 7};
    t.bassOctave = 3;
    t.kick = "x...x...x...x...";
    t.snare = "....x.......x...";
    t.hat = "o.x.o.x.o.x.o.xo";
    t.hatInst = Inst::Hat;
    t.drumVel = 0.6f;
    t.reverbWet = 0.7f;
    t.peak = 0.8f;
    t.sections = {{Part::Intro, 4}, {Part::A, 8}, {Part::B, 8}, {Part::Both, 8}};  // 28 bars, 56 s
    return t;
}

Track boardNight() {
    Track t;
    t.bpm = 90;
    t.key = {64, synth::kAeolian};  // E minor
    t.chordsA = {0, 3, 4, 0, 5, 3, 4, 4};
    t.chordsB = {3, 4, 2, 5, 3, 4, 0, 0};
    t.melodyA = kBoardA;
    t.melodyB = kBoardB;
    t.leadA = Inst::EPiano;
    t.leadB = Inst::Bell;
    t.arp = Inst::Pluck;
    t.leadVel = 0.5f;
    t.arpVel = 0.2f;
    t.padVel = 0.2f;
    t.bassVel = 0.45f;
    t.arpPattern = {0, 2, 1, 3, 2, 1};
    t.arpStep = 1;
    t.bassPattern = {0, -2, -2, 0, -2, -1, 4, -2};
    t.bassOctave = 3;
    t.kick = "x.........x.....";
    t.snare = "........o.......";
    t.hat = "..o...o...o...o.";
    t.hatInst = Inst::Shaker;
    t.drumVel = 0.45f;
    t.reverbWet = 1.2f;
    t.peak = 0.7f;
    // The closing A has four bars, so music cuts the eight-bar tune at its middle before the loop
    // returns to the Intro.
    t.sections = {{Part::Intro, 4}, {Part::A, 8}, {Part::B, 8}, {Part::A, 4}};  // 24 bars, 64 s
    return t;
}

}  // namespace

std::vector<Clip> makeAllClips() {
    using Maker = Buffer (*)();
    const std::vector<std::pair<std::string, Maker>> makers = {
        {"Click", click},
        {"Eat", eat},
        {"Combo", combo},
        {"Clear", clear},
        {"Seven", seven},
        {"Win", win},
        {"Fail", fail},
        {"Nope", nope},
        {"MainMenuMorning", [] { return music(menuMorning()); }},
        {"MainMenuNight", [] { return music(menuNight()); }},
        {"BackGroundMorning", [] { return music(boardMorning()); }},
        {"BackGroundNight", [] { return music(boardNight()); }},
        {"Fizz", fizz},
    };
    // Each clip is made on its own from fixed seeds, so making them side by side
    // gives the same files as one after another, only sooner.
    std::vector<Clip> clips(makers.size(), Clip{"", Buffer(0, false)});
    std::vector<std::thread> workers;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (size_t i = 0; i < makers.size(); ++i) {
        workers.emplace_back([&, i] {
            try {
                clips[i] = Clip{makers[i].first, makers[i].second()};
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                failure = std::current_exception();
            }
        });
    }
    for (auto& w : workers) w.join();
    if (failure) std::rethrow_exception(failure);
    return clips;
}
