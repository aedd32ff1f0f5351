// Instruments, reverb, WAV output and the program's entry point.
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace synth {
namespace {

// Turns notes into sound and writes the results as WAV files. render asks voice for one note's
// mono samples, pans them and adds them to a stereo buffer; the recipes then finish the whole mix
// with reverb, fadeOut and normalise as they need. parseMelody and degreeToMidi turn written tunes
// into pitches for the music. Noise is seeded from the note itself and filters live inside one
// call, so a note's sound does not depend on what was rendered before it. main collects the
// finished clips and writes them to the given directory.
constexpr double kTwoPi = 6.283185307179586;

// A small fixed generator: the clips must come out the same on every build.
struct Noise {
    uint32_t state;
    // A state of 0 would stay 0 through the shifts and xors, so a zero seed is replaced.
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// A state-variable filter (Chamberlin), enough for sweeps and noise colour.
struct Svf {
    float low = 0, band = 0;
    float cutoff = -1, f = 0;  // the coefficient is only worked out again when the cutoff moves
    float process(float in, float cutoffHz, float q, float& high) {
        if (cutoffHz != cutoff) {
            cutoff = cutoffHz;
            // This kind of filter turns unstable when its coefficient grows too large, so the
            // cutoff is capped at 12 kHz.
            f = 2.0f * static_cast<float>(std::sin(3.141592653589793 * std::min(cutoffHz, 12000.0f) / kRate));
        }
        // high uses low and band from the last sample, band then uses the new high, and low the
        // new band; the order is part of the filter. q damps: a larger value means less resonance.
        high = in - low - q * band;
        band += f * high;
        low += f * band;
        return low;
    }
};

// Sine of a phase given in cycles, from a table: the instruments call it
// hundreds of millions of times, and the table's error is far below 16 bits.
class SineTable {
  public:
    SineTable() {
        for (size_t i = 0; i <= kSize; ++i)
            table_[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kSize));
    }
    double operator()(double cycles) const {
        // Taking away the floor keeps only the fraction, also for negative phases: -0.25 becomes
        // 0.75, which is position 3072.
        double x = (cycles - std::floor(cycles)) * kSize;
        size_t i = static_cast<size_t>(x);
        // A tiny negative phase can round up to a full cycle. This keeps i + 1 inside the table,
        // whose extra last entry closes the circle.
        if (i >= kSize) i = kSize - 1;
        double frac = x - static_cast<double>(i);
        return table_[i] + (table_[i + 1] - table_[i]) * frac;
    }

  private:
    static constexpr size_t kSize = 4096;
    std::array<float, kSize + 1> table_{};
};
// Takes cycles, not radians: 0.25 gives 1. It is built before main starts and does not change
// afterwards, so the clip threads can share it.
const SineTable sinc;

float softClip(float x) { return std::tanh(x); }

// PolyBLEP saw: keeps the pad from aliasing.
float polyBlep(double t, double dt) {
    // dt is the phase step per sample. A plain saw drops from 1 to -1 at the wrap; the caller
    // subtracts this value, which is -1 just after the wrap and close to 1 just before it, so both
    // sides meet at 0. One step away from the wrap the correction has faded to nothing.
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

// Attack, then hold at 1 for the note's length, then an exponential-ish release to exactly 0.
float asr(double t, double attack, double hold, double release) {
    // hold is measured from the note's start, attack included: an attack of 0.35 and a hold of 1.0
    // leave 0.65 s at full level. Half way through the release the level is 0.5 squared, or 0.25.
    if (t < attack) return static_cast<float>(t / attack);
    if (t < hold) return 1.0f;
    double r = (t - hold) / release;
    if (r >= 1.0) return 0.0f;
    double x = 1.0 - r;
    return static_cast<float>(x * x);
}

// Every note ends at silence: tails are cut with a short fade, never abruptly.
float tailFade(size_t i, size_t n) {
    // The fade takes 20 ms, or a quarter of a shorter note. Below four samples it is 0 and the
    // test returns 1, so nothing is divided by 0. With n = 1000 and fade = 100, sample 900 is
    // still at 1 and sample 999 at 0.01.
    size_t fade = std::min<size_t>(n / 4, kRate / 50);
    if (i + fade < n) return 1.0f;
    return static_cast<float>(n - i) / static_cast<float>(fade);
}

// Time added after the note's own length. voice sizes its buffer with it, and the instruments that
// use asr take it as their release, so their level reaches 0 as the samples run out.
double tailSeconds(Inst inst) {
    switch (inst) {
        case Inst::Bell:
            return 1.6;
        case Inst::Marimba:
            return 0.7;
        case Inst::EPiano:
            return 1.4;
        case Inst::Pluck:
            return 0.9;
        case Inst::Pad:
            return 0.9;
        case Inst::Bass:
            return 0.12;
        case Inst::Flute:
            return 0.16;
        case Inst::Kick:
            return 0.4;
        case Inst::Snare:
            return 0.3;
        case Inst::Hat:
            return 0.1;
        case Inst::Shaker:
            return 0.12;
        case Inst::Pop:
            return 0.25;
        case Inst::Noise:
            return 0.05;
        case Inst::Glide:
            return 0.05;
        case Inst::Tick:
            return 0.05;
    }
    return 0.1;
}

// Makes one note alone, in mono and before velocity and pan are applied. Its length is dur plus
// the tail: a bell of 0.1 s takes 1.7 s. The seed matters only to instruments that draw noise.
std::vector<float> voice(const Note& n, uint32_t seed) {
    const double len = n.dur + tailSeconds(n.inst);
    const size_t count = static_cast<size_t>(len * kRate);
    std::vector<float> out(count, 0.0f);
    Noise noise(seed);
    const double f = n.freq;
    double phase = 0, phase2 = 0;
    switch (n.inst) {
        case Inst::Bell: {  // FM bell with a fading index: bright strike, pure ring
            const double ki = std::exp(-1.0 / (0.18 * kRate)), ka = std::exp(-1.0 / (0.45 * kRate));
            double index = 2.2, decay = 1;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                // A ratio of 3.5 is not whole, so the overtones are not harmonic, as in a real
                // bell. index is in radians, so it is divided by kTwoPi below to match a phase in
                // cycles.
                double mod = sinc(f * 3.5 * t) * index;
                double env = std::min(1.0, t / 0.002) * decay;
                index *= ki;
                decay *= ka;
                out[i] = static_cast<float>((sinc(f * t + mod / kTwoPi) * 0.8 + 0.2 * sinc(f * 2.0 * t)) * env);
            }
            break;
        }
        case Inst::Marimba: {
            const double k1 = std::exp(-1.0 / (0.28 * kRate)), k2 = std::exp(-1.0 / (0.05 * kRate)),
                         k3 = std::exp(-1.0 / (0.012 * kRate));
            // Partials at 16 kHz or more are left out, since those above half the sample rate
            // would fold back as wrong pitches. At f = 2000 the one at 8000 stays and the one at
            // 19800 goes.
            const double g2 = f * 4.0 < 16000 ? 0.35 : 0.0, g3 = f * 9.9 < 16000 ? 0.12 : 0.0;
            double e1 = 1, e2 = 1, e3 = 1;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double a = std::min(1.0, t / 0.001);
                double v = sinc(f * t) * e1 + g2 * sinc(f * 4.0 * t) * e2 + g3 * sinc(f * 9.9 * t) * e3;
                e1 *= k1;
                e2 *= k2;
                e3 *= k3;
                out[i] = static_cast<float>(v * a);
            }
            break;
        }
        case Inst::EPiano: {  // a soft tine: FM with ratio 1 plus a faint high partial
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double index = 1.1 * std::exp(-t / 0.5);
                double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.9) * asr(t, 0.0001, n.dur, tailSeconds(n.inst));
                double v = sinc(f * t + index * sinc(f * t) / kTwoPi);
                if (f * 14 < 16000) v += 0.08 * sinc(f * 14 * t) * std::exp(-t / 0.03);
                out[i] = static_cast<float>(v * env);
            }
            break;
        }
        case Inst::Pluck: {  // Karplus-Strong string
            size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kRate / f)));
            std::vector<float> line(period);
            float prev = 0;
            for (auto& s : line) {  // a soft, lowpassed burst
                float x = noise.next();
                prev = prev * 0.5f + x * 0.5f;
                s = prev;
            }
            size_t pos = 0;
            for (size_t i = 0; i < count; ++i) {
                size_t nextPos = (pos + 1) % period;
                float v = line[pos];
                // Averaging neighbours dulls the string on each round, and 2 * 0.4985 = 0.997
                // takes away a little level too. v is read first because this line overwrites it.
                line[pos] = 0.4985f * (line[pos] + line[nextPos]);
                pos = nextPos;
                double t = static_cast<double>(i) / kRate;
                out[i] = v * asr(t, 0.001, n.dur, tailSeconds(n.inst));
            }
            break;
        }
        case Inst::Pad: {  // three detuned saws, lowpassed, slow swell
            std::array<double, 3> ph{0.0, 0.33, 0.67};
            std::array<double, 3> det{0.996, 1.0, 1.0045};
            Svf filt;
            float cut = 900;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                // cut stays between 400 and 1400 Hz. Moving it only every 64 samples spares the
                // filter from working out its coefficient for each one.
                if (i % 64 == 0) cut = static_cast<float>(900 + 500 * sinc(0.2 * t));  // slow filter drift
                float s = 0;
                for (size_t k = 0; k < 3; ++k) {
                    double dt = f * det[k] / kRate;
                    s += static_cast<float>(2.0 * ph[k] - 1.0) - polyBlep(ph[k], dt);
                    ph[k] += dt;
                    if (ph[k] >= 1.0) ph[k] -= 1.0;
                }
                float high = 0;
                float lp = filt.process(s / 3.0f, cut, 1.2f, high);
                out[i] = lp * asr(t, 0.35, n.dur, tailSeconds(n.inst));
            }
            break;
        }
        case Inst::Bass: {
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double env = asr(t, 0.006, n.dur, tailSeconds(n.inst)) * (0.7 + 0.3 * std::exp(-t / 0.15));
                double v = sinc(f * t) + 0.25 * sinc(2 * f * t);
                out[i] = static_cast<float>(softClip(static_cast<float>(1.4 * v)) * env);
            }
            break;
        }
        case Inst::Flute: {  // sine lead with a late vibrato and a little breath
            Svf breath;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double vib = 1.0 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.15) / 0.2)) * sinc(5.2 * t);
                // With a changing pitch the phase has to be summed step by step; multiplying the
                // new pitch by t would make it jump. Dropping whole cycles keeps it small and
                // precise.
                phase += f * vib / kRate;
                phase -= std::floor(phase);
                double env = asr(t, 0.04, n.dur, tailSeconds(n.inst));
                float high = 0;
                float b = breath.process(noise.next(), 3000, 1.0f, high);
                double v = sinc(phase) + 0.15 * sinc(2 * phase) + 0.05 * sinc(3 * phase);
                out[i] = static_cast<float>((v + 0.04 * b) * env);
            }
            break;
        }
        case Inst::Kick: {
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double fk = 48 + 100 * std::exp(-t / 0.035);
                phase += fk / kRate;
                double env = std::exp(-t / 0.18) * std::min(1.0, t / 0.0008);
                out[i] = static_cast<float>(sinc(phase) * env);
            }
            break;
        }
        case Inst::Snare: {  // a soft clap: banded noise over a short tone
            Svf filt;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                float high = 0;
                filt.process(noise.next(), 1800, 0.9f, high);
                float band = filt.band;
                double env = std::exp(-t / 0.09) * std::min(1.0, t / 0.001);
                double tone = sinc(190 * t) * std::exp(-t / 0.05);
                out[i] = static_cast<float>((band * 0.9 + tone * 0.4) * env);
            }
            break;
        }
        case Inst::Hat:
        case Inst::Shaker: {
            Svf filt;
            double decay = n.inst == Inst::Hat ? 0.028 : 0.05;
            double attack = n.inst == Inst::Hat ? 0.0005 : 0.012;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                float high = 0;
                filt.process(noise.next(), 7000, 0.8f, high);
                double env = std::min(1.0, t / attack) * std::exp(-t / decay);
                out[i] = static_cast<float>(high * 0.6 * env);
            }
            break;
        }
        case Inst::Pop: {  // a juicy pop: a bubble whose pitch jumps up as it bursts
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double fp = f * (1.0 + 2.2 * (1.0 - std::exp(-t / 0.03)));
                phase += fp / kRate;
                phase2 += f * 0.5 / kRate;
                double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.06);
                double thump = sinc(phase2) * std::exp(-t / 0.025);
                out[i] = static_cast<float>((sinc(phase) * env + 0.6 * thump));
            }
            break;
        }
        case Inst::Noise: {  // a swept band of noise (whooshes)
            Svf filt;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double x = std::min(1.0, t / n.dur);
                // phase holds the cutoff here. Raising the ratio to x moves evenly in pitch: a
                // sweep from 300 to 6000 Hz passes about 1342 Hz half way. This needs dur, freq
                // and freqEnd above 0.
                if (i % 32 == 0) phase = f * std::pow(n.freqEnd / f, x);  // the sweep's cutoff, stepped
                float high = 0;
                filt.process(noise.next(), static_cast<float>(phase), 0.35f, high);
                double env = std::sin(3.141592653589793 * std::min(1.0, t / (n.dur + tailSeconds(n.inst))));
                out[i] = static_cast<float>(filt.band * env);
            }
            break;
        }
        case Inst::Tick: {  // a short, soft wooden tick for buttons
            const double k1 = std::exp(-1.0 / (0.007 * kRate)), k2 = std::exp(-1.0 / (0.0025 * kRate));
            double e1 = 1, e2 = 1;
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double a = std::min(1.0, t / 0.0008);
                out[i] = static_cast<float>(a * (sinc(f * t) * e1 + 0.5 * sinc(f * 2.7 * t) * e2));
                e1 *= k1;
                e2 *= k2;
            }
            break;
        }
        case Inst::Glide: {  // a sine gliding from freq to freqEnd
            for (size_t i = 0; i < count; ++i) {
                double t = static_cast<double>(i) / kRate;
                double x = std::min(1.0, t / n.dur);
                // This is the same even movement as in Noise: from 220 to 1760 Hz the pitch is
                // about 622 Hz half way. It then stays at freqEnd during the release.
                double fg = f * std::pow(n.freqEnd / f, x);
                phase += fg / kRate;
                phase -= std::floor(phase);
                double env = asr(t, 0.02, n.dur, tailSeconds(n.inst));
                out[i] = static_cast<float>((sinc(phase) + 0.2 * sinc(2 * phase)) * env);
            }
            break;
        }
    }
    for (size_t i = 0; i < count; ++i) out[i] *= tailFade(i, count);
    return out;
}

// Comb and allpass lengths of the classic room (at 44.1 kHz).
constexpr std::array<size_t, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllpasses{556, 441, 341, 225};
// The right room's delays are longer by this many samples, so the two sides echo differently and
// the reverb sounds wide.
constexpr size_t kSpread = 23;

// A delay line that feeds back into itself. store is a low-pass filter in that loop, so a higher
// damp makes the treble die sooner. buf must not be empty.
struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
    float process(float in, float feedback, float damp) {
        float out = buf[pos];
        store = out * (1 - damp) + store * damp;
        buf[pos] = in + store * feedback;
        if (++pos == buf.size()) pos = 0;
        return out;
    }
};
// Thickens the echoes from the combs by feeding its delayed signal back at half strength.
struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    float process(float in) {
        float b = buf[pos];
        float out = -in + b;
        buf[pos] = in + b * 0.5f;
        if (++pos == buf.size()) pos = 0;
        return out;
    }
};
struct Room {
    std::vector<Comb> combs;
    std::vector<Allpass> allpasses;
    explicit Room(size_t extra) {
        for (size_t c : kCombs) combs.push_back(Comb{std::vector<float>(c + extra, 0.0f)});
        for (size_t a : kAllpasses) allpasses.push_back(Allpass{std::vector<float>(a + extra, 0.0f)});
    }
    float process(float in, float feedback, float damp) {
        float sum = 0;
        // The combs run side by side on the same input and are summed; the allpasses then follow
        // one after another.
        for (auto& c : combs) sum += c.process(in, feedback, damp);
        for (auto& a : allpasses) sum = a.process(sum);
        return sum;
    }
};

}  // namespace

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void render(Buffer& out, const Note& note) {
    const long long start = std::llround(note.start * kRate);
    // The seed comes from start, instrument and pitch, so equal hits at different times differ in
    // their noise, yet a new build repeats them.
    const uint32_t seed = static_cast<uint32_t>(start * 2654435761u) ^ (static_cast<uint32_t>(note.inst) * 40503u) ^
                          static_cast<uint32_t>(note.freq * 16);
    std::vector<float> v = voice(note, seed);
    // A pan from -1 to 1 becomes an angle from 0 to 90 degrees, which keeps the total power the
    // same across the range. In the middle both sides get 0.5 times vel; hard over, one side gets
    // about 0.71 and the other 0.
    const float angle = (note.pan + 1.0f) * 0.25f * 3.14159265f;
    const float gl = std::cos(angle) * note.vel * 1.41421356f * 0.5f;
    const float gr = std::sin(angle) * note.vel * 1.41421356f * 0.5f;
    const long long n = static_cast<long long>(out.frames());
    if (n == 0) return;
    long long idx = start;
    // % keeps the sign of a negative number, so n is added for starts before 0: with n = 100, -5
    // becomes 95.
    if (out.loop) idx = ((idx % n) + n) % n;
    for (size_t i = 0; i < v.size(); ++i, ++idx) {
        // A looping buffer lets the tail ring on from its start, more than once if the voice is
        // longer than the loop; any other buffer drops it.
        if (idx >= n) {
            if (!out.loop) break;
            idx = 0;
        }
        if (idx < 0) continue;
        out.left[static_cast<size_t>(idx)] += v[i] * gl;
        out.right[static_cast<size_t>(idx)] += v[i] * gr;
    }
}

void reverb(Buffer& buf, float room, float damp, float wet) {
    Room left(0), right(kSpread);
    // This stays below 1 for a room of up to 1, or the echoes would grow instead of dying: 0.8
    // gives 0.924.
    const float feedback = 0.7f + 0.28f * room;
    const size_t n = buf.frames();
    const float inGain = 0.015f;
    if (buf.loop) {
        // Fill the rooms with the end of the loop first, so its tail rings over the
        // start. The room forgets within a few seconds, so the last eight will do.
        size_t warm = std::min(n, static_cast<size_t>(8 * kRate));
        // Only the rooms' state matters in this pass, and their output is dropped. The buffer is
        // still dry at this point, so the rooms hear the end of the loop just as the main pass
        // will feed it.
        for (size_t i = n - warm; i < n; ++i) {
            float in = (buf.left[i] + buf.right[i]) * inGain;
            left.process(in, feedback, damp);
            right.process(in, feedback, damp);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        float in = (buf.left[i] + buf.right[i]) * inGain;
        float l = left.process(in, feedback, damp);
        float r = right.process(in, feedback, damp);
        buf.left[i] += wet * l;
        buf.right[i] += wet * r;
    }
}

float normalise(Buffer& buf, float peak) {
    float m = 0;
    for (size_t i = 0; i < buf.frames(); ++i) m = std::max({m, std::fabs(buf.left[i]), std::fabs(buf.right[i])});
    // A silent buffer has no peak to scale by and is left as it is.
    if (m <= 0) return 1.0f;
    float g = peak / m;
    for (size_t i = 0; i < buf.frames(); ++i) {
        buf.left[i] *= g;
        buf.right[i] *= g;
    }
    return g;
}

void fadeOut(Buffer& buf, double seconds) {
    size_t n = buf.frames();
    // A fade longer than the buffer covers all of it. i counts back from the end, so the last
    // frame is set to 0 and the gain grows towards the start.
    size_t f = std::min(n, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < f; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(f);
        buf.left[n - 1 - i] *= g;
        buf.right[n - 1 - i] *= g;
    }
}

void writeWav(const std::string& path, const Buffer& buf) {
    const uint32_t frames = static_cast<uint32_t>(buf.frames());
    const uint16_t channels = 2, bits = 16;
    const uint32_t dataBytes = frames * channels * (bits / 8);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
    };
    auto tag = [&](const char* s) { bytes.insert(bytes.end(), s, s + 4); };
    tag("RIFF");
    // RIFF counts what follows this field: the 44-byte header less its first 8 bytes, plus the
    // samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(kRate, 4);
    put(kRate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    tag("data");
    put(dataBytes, 4);
    auto sample = [](float x) {
        // Without the clamp, a sample past full scale could wrap to the opposite sign in 16 bits.
        x = std::clamp(x, -1.0f, 1.0f);
        return static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767.0f))));
    };
    for (uint32_t i = 0; i < frames; ++i) {
        put(sample(buf.left[i]), 2);
        put(sample(buf.right[i]), 2);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

const std::vector<int> kIonian{0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kAeolian{0, 2, 3, 5, 7, 8, 10};

// Reads notes such as E5:2, which is degree 5 * 7 + 2 = 37 for two eighths, with -:2 for a rest
// and | between bars. An empty text gives an empty list.
std::vector<MelodyNote> parseMelody(const std::string& text, int eighthsPerBar) {
    std::vector<MelodyNote> notes;
    int inBar = 0;
    size_t i = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("melody: " + why + " near: " + text.substr(i, 20));
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == '|') {
            if (inBar != eighthsPerBar) fail("bar of " + std::to_string(inBar) + " eighths");
            inBar = 0;
            ++i;
            continue;
        }
        int degree = -1000;
        if (c == '-') {
            ++i;
        } else {
            static const std::string names = "CDEFGAB";
            size_t letter = names.find(c);
            if (letter == std::string::npos || i + 1 >= text.size()) fail("bad note");
            int octave = text[i + 1] - '0';
            degree = octave * 7 + static_cast<int>(letter);
            i += 2;
        }
        if (i >= text.size() || text[i] != ':') fail("missing length");
        ++i;
        int len = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') len = len * 10 + (text[i++] - '0');
        if (len <= 0) fail("bad length");
        inBar += len;
        notes.push_back({degree, len});
    }
    // The closing bar line may be left out, but the last bar must still be full.
    if (inBar != 0 && inBar != eighthsPerBar) fail("last bar of " + std::to_string(inBar) + " eighths");
    return notes;
}

double degreeToMidi(const Key& key, int degree) {
    // Integer division rounds towards 0, so negative degrees are shifted to round down: -1 is
    // octave -1, step 6. Degree 35 gives the key's root itself, as octave 5 adds nothing.
    int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    int step = degree - octave * 7;
    return key.rootMidi + key.scale[static_cast<size_t>(step)] + 12 * (octave - 5);
}

}  // namespace synth

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fz_synth OUTPUT_DIR\n");
        return 2;
    }
    try {
        std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        // All the clips are finished before the first is written, so a recipe that fails leaves
        // the directory without new WAV files.
        for (const Clip& clip : makeAllClips()) synth::writeWav((dir / (clip.name + ".wav")).string(), clip.buffer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fz_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
