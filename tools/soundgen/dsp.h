// Small, deterministic signal toolkit for the sound generator.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Mono = std::vector<float>;

struct Stereo {
    Mono left;
    Mono right;
};

inline std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

inline double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Seeded noise so that every run, on every machine, makes the same sound.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();           // [0, 1)
    double bipolar();           // [-1, 1)
    int range(int lo, int hi);  // inclusive
private:
    uint64_t state_;
};

// Zero-delay-feedback state-variable filter: stays stable while its cutoff sweeps.
class Svf {
public:
    void set(double cutoff, double q);
    // Returns the low-pass output; band and high are kept for callers that need them.
    float process(float x);
    float low() const { return low_; }
    float band() const { return band_; }
    float high() const { return high_; }
    void reset() { ic1_ = ic2_ = 0.0; }

private:
    double g_ = 0.1, k_ = 1.0, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0.0, ic2_ = 0.0;
    float low_ = 0, band_ = 0, high_ = 0;
};

// One-pole smoother for control signals and gentle tone shaping.
class OnePole {
public:
    void setCutoff(double hz) { coef_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
    float process(float x) {
        y_ += coef_ * (x - y_);
        return static_cast<float>(y_);
    }
    void reset(double value = 0.0) { y_ = value; }

private:
    double coef_ = 1.0;
    double y_ = 0.0;
};

// Band-limited oscillator shapes (polyBLEP) for leads and basses.
double polyBlep(double phase, double inc);
double sawBlep(double phase, double inc);
double squareBlep(double phase, double inc, double width);

// Linear attack, exponential-ish decay to sustain, release after the gate closes.
double adsr(double t, double attack, double decay, double sustain, double release, double gate);

// Freeverb-style room: parallel damped combs into series all-passes, stereo by offset taps.
class Reverb {
public:
    Reverb(double roomSize, double damping);
    void process(float inL, float inR, float& outL, float& outR);

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0;
        float process(float x, float feedback, float damp);
    };
    struct AllPass {
        std::vector<float> buf;
        std::size_t pos = 0;
        float process(float x);
    };
    std::array<Comb, 8> combL_, combR_;
    std::array<AllPass, 4> apL_, apR_;
    float feedback_;
    float damp_;
};

void scale(Mono& buffer, double gain);
void normalizePeak(Mono& buffer, double peak);
void normalizePeak(Stereo& buffer, double peak);
void fadeEdges(Mono& buffer, double fadeInSeconds, double fadeOutSeconds);
// Trims trailing near-silence so effects stay short.
void trimTail(Mono& buffer, double threshold);
// Adds src into dst starting at offset (growing dst when needed).
void mixInto(Mono& dst, const Mono& src, std::size_t offset, double gain);

}  // namespace soundgen
