/*
 * Supplies the building blocks for synthesised sound: seeded noise, a filter, oscillator shapes,
 * an envelope, a reverb and whole-buffer edits. The generators and filters work sample by sample
 * and carry state from call to call, so samples must be fed in order and a separate signal needs
 * its own object. The buffer functions change their argument in place, typically after the samples
 * have been rendered.
 */
#include "dsp.h"

#include <algorithm>

namespace soundgen {

uint64_t Rng::next() {
    // splitmix64: tiny, fast and identical everywhere.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // can never round up to 1.0.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::bipolar() {
    return uniform() * 2.0 - 1.0;
}

int Rng::range(int lo, int hi) {
    // Needs hi >= lo. For range(1, 6) the remainder of 6 is 0 to 5, which gives 1 to 6.
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

void Svf::set(double cutoff, double q) {
    // The tangent below grows without bound at half the sample rate, so the cutoff stops at 21609
    // Hz. Only coefficients change here, which lets a caller sweep the cutoff without disturbing
    // the running signal.
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.49);
    g_ = std::tan(kPi * cutoff / kRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

float Svf::process(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // The integrator states are updated only after both outputs have been computed from their old
    // values.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low_ = static_cast<float>(v2);
    band_ = static_cast<float>(v1);
    high_ = static_cast<float>(x - k_ * v1 - v2);
    return low_;
}

// Correction for a step at the phase wrap, non-zero only within one sample of it. It runs to -1
// just after the wrap and +1 just before, so a saw that would jump from 1 to -1 passes through 0
// on both sides.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double sawBlep(double phase, double inc) {
    return 2.0 * phase - 1.0 - polyBlep(phase, inc);
}

double squareBlep(double phase, double inc, double width) {
    double value = phase < width ? 1.0 : -1.0;
    value += polyBlep(phase, inc);
    // The falling edge lies at `width`, so the phase is shifted to put that edge at the wrap:
    // phase 0.1 with width 0.5 becomes -0.4, then 0.6.
    double shifted = phase - width;
    if (shifted < 0.0) shifted += 1.0;
    value -= polyBlep(shifted, inc);
    return value;
}

double adsr(double t, double attack, double decay, double sustain, double release, double gate) {
    if (t < 0.0) return 0.0;
    auto held = [&](double u) {
        // A zero attack never reaches this division, because u is not below 0.
        if (u < attack) return u / attack;
        const double d = u - attack;
        return sustain + (1.0 - sustain) * std::exp(-d / std::max(decay, 1e-4));
    };
    if (t < gate) return held(t);
    // Release starts from the level actually reached, which avoids a jump when the gate closes
    // early: attack 0.1 with gate 0.05 releases from 0.5.
    const double level = held(gate);
    return level * std::exp(-(t - gate) / std::max(release, 1e-4));
}

Reverb::Reverb(double roomSize, double damping) {
    // Mutually prime lengths keep the echoes from piling up into a pitch.
    static constexpr std::array<int, 8> kComb = {1123, 1187, 1279, 1361, 1427, 1493, 1559, 1627};
    static constexpr std::array<int, 4> kAllPass = {563, 439, 347, 227};
    constexpr int kSpread = 29;
    for (std::size_t i = 0; i < kComb.size(); ++i) {
        combL_[i].buf.assign(kComb[i], 0.0f);
        combR_[i].buf.assign(kComb[i] + kSpread, 0.0f);
    }
    for (std::size_t i = 0; i < kAllPass.size(); ++i) {
        apL_[i].buf.assign(kAllPass[i], 0.0f);
        apR_[i].buf.assign(kAllPass[i] + kSpread, 0.0f);
    }
    // Feedback runs from 0.70 to 0.98 and stays below 1, so the echoes die away. A room size of
    // 0.7 gives 0.896.
    feedback_ = static_cast<float>(0.70 + 0.28 * std::clamp(roomSize, 0.0, 1.0));
    damp_ = static_cast<float>(std::clamp(damping, 0.0, 1.0) * 0.4);
}

float Reverb::Comb::process(float x, float feedback, float damp) {
    // The old sample is read before its slot is overwritten, so the buffer length is the delay.
    const float out = buf[pos];
    store = out * (1.0f - damp) + store * damp;
    buf[pos] = x + store * feedback;
    if (++pos == buf.size()) pos = 0;
    return out;
}

float Reverb::AllPass::process(float x) {
    const float delayed = buf[pos];
    const float out = delayed - x;
    buf[pos] = x + delayed * 0.5f;
    if (++pos == buf.size()) pos = 0;
    return out;
}

void Reverb::process(float inL, float inR, float& outL, float& outR) {
    // Both sides get the same mono input; the stereo width comes only from the right side's longer
    // buffers.
    const float in = (inL + inR) * 0.015f;
    float l = 0.0f, r = 0.0f;
    for (std::size_t i = 0; i < combL_.size(); ++i) {
        l += combL_[i].process(in, feedback_, damp_);
        r += combR_[i].process(in, feedback_, damp_);
    }
    for (std::size_t i = 0; i < apL_.size(); ++i) {
        l = apL_[i].process(l);
        r = apR_[i].process(r);
    }
    outL = l;
    outR = r;
}

void scale(Mono& buffer, double gain) {
    for (float& s : buffer) s = static_cast<float>(s * gain);
}

static double peakOf(const Mono& buffer) {
    double peak = 0.0;
    for (float s : buffer) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

void normalizePeak(Mono& buffer, double peak) {
    const double current = peakOf(buffer);
    if (current > 0.0) scale(buffer, peak / current);
}

void normalizePeak(Stereo& buffer, double peak) {
    // One gain from the louder channel keeps the balance between left and right.
    const double current = std::max(peakOf(buffer.left), peakOf(buffer.right));
    if (current > 0.0) {
        scale(buffer.left, peak / current);
        scale(buffer.right, peak / current);
    }
}

void fadeEdges(Mono& buffer, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t in = std::min(buffer.size(), samplesFor(fadeInSeconds));
    // The first sample becomes exactly 0. With no samples to fade the loop does not run, so
    // nothing is divided by zero.
    for (std::size_t i = 0; i < in; ++i) buffer[i] *= static_cast<float>(i) / in;
    const std::size_t out = std::min(buffer.size(), samplesFor(fadeOutSeconds));
    for (std::size_t i = 0; i < out; ++i) {
        buffer[buffer.size() - 1 - i] *= static_cast<float>(i) / out;
    }
}

void trimTail(Mono& buffer, double threshold) {
    // Finds the end of the last sample at or above the threshold. The margin of 882 samples is
    // capped at the old size, so the buffer never grows, and the fade then covers that margin.
    std::size_t end = buffer.size();
    while (end > 0 && std::fabs(buffer[end - 1]) < threshold) --end;
    // Keep a short margin so the decay does not stop on a hard edge.
    buffer.resize(std::min(buffer.size(), end + samplesFor(0.02)));
    fadeEdges(buffer, 0.0, 0.02);
}

void mixInto(Mono& dst, const Mono& src, std::size_t offset, double gain) {
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) {
        dst[offset + i] += static_cast<float>(src[i] * gain);
    }
}

}  // namespace soundgen
