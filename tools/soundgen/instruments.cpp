/*
 * Each note or drum hit is synthesised from scratch into a new mono buffer, with the caller's
 * random generator as the one source of noise and starting phases. renderNote and renderDrum pick
 * a recipe by enum value and pass its numbers to the voice functions in the unnamed namespace,
 * which size a buffer and fill it sample by sample. Layered sounds render their main buffer first,
 * then mix in layers that are no longer than it. The generator is taken by reference and advances
 * with each draw, so changing how many draws one sound makes also changes the noise in sounds
 * rendered after it.
 */
#include "instruments.h"

#include <algorithm>

namespace soundgen {
namespace {

// Karplus-Strong string: a noise burst circulating in a tuned, slowly damped delay.
Mono plucked(double hz, double gate, double velocity, Rng& rng, double ringSeconds,
             double brightness, double pickPosition) {
    // The buffer covers the held time, or the natural ring if that is shorter, plus 0.25 s for the
    // damped tail. A gate of 10 s with a ring of 2.2 s gives 2.45 s.
    const std::size_t length = samplesFor(std::min(gate, ringSeconds) + 0.25);
    Mono y(length, 0.0f);
    // The period stays fractional because rounding it would detune the note. At a rate of 44100,
    // 440 Hz needs 100.23 samples; a whole 100 would sound at 441 Hz.
    const double period = kRate / hz;
    const double delay = period - 0.5;  // the two-tap average adds half a sample
    const std::size_t burst = static_cast<std::size_t>(period);
    Mono excitation(burst, 0.0f);
    OnePole tone;
    // Velocity opens the filter as well as raising the level, so hard plucks are brighter. With
    // brightness 0.9 the cutoff is 8700 Hz at full velocity and 4650 Hz at half.
    tone.setCutoff(600.0 + 9000.0 * brightness * velocity);
    for (std::size_t i = 0; i < burst; ++i) excitation[i] = tone.process(rng.bipolar());
    // Subtracting a delayed copy mimics plucking away from the bridge.
    const std::size_t pick =
        std::max<std::size_t>(1, static_cast<std::size_t>(burst * pickPosition));
    // Runs from the end downwards so that excitation[i - pick] is still the unmodified noise.
    // Going upwards would subtract values already changed and turn the single echo into a
    // repeating one. With burst 400 and pick 80, i goes from 399 down to 80.
    for (std::size_t i = burst; i-- > pick;) excitation[i] -= excitation[i - pick];
    // Gain per trip round the loop, chosen so that the level falls to a thousandth (60 dB) after
    // ringSeconds. At 110 Hz and 2.2 s there are 242 trips, so each keeps about 0.972. The two-tap
    // average takes more from the high harmonics, which therefore die sooner.
    const double ringGain = std::pow(0.001, 1.0 / (hz * ringSeconds));
    // The same formula with 0.12 s: once the gate ends, the string is damped to a thousandth well
    // inside the extra 0.25 s of buffer.
    const double muteGain = std::pow(0.001, 1.0 / (hz * 0.12));
    // Reads y between samples by linear interpolation, which is what makes a fractional delay
    // possible. Positions before the start count as silence, so the first period consists of the
    // excitation alone.
    auto at = [&](double pos) -> double {
        if (pos < 0.0) return 0.0;
        const std::size_t i = static_cast<std::size_t>(pos);
        const double frac = pos - i;
        const double a = y[i];
        const double b = i + 1 < length ? y[i + 1] : 0.0;
        return a + (b - a) * frac;
    };
    const std::size_t gateEnd = samplesFor(gate);
    for (std::size_t n = 0; n < length; ++n) {
        const double gain = n < gateEnd ? ringGain : muteGain;
        // delay is a double, so n - delay goes negative early on instead of wrapping as an
        // unsigned value would; at() depends on that. With a delay of at least one sample, the
        // taps use only output that is already written.
        const double fed = 0.5 * (at(n - delay) + at(n - delay - 1.0));
        const double in = n < burst ? excitation[n] : 0.0;
        y[n] = static_cast<float>(in + gain * fed);
    }
    scale(y, 0.9 * velocity);
    fadeEdges(y, 0.0, 0.01);
    return y;
}

// One sine of an additive sound: ratio multiplies the note's frequency, and decay is the time in
// seconds for its level to fall to 1/e, about 37%.
struct Partial {
    double ratio;
    double amp;
    double decay;
};

// Sums independently decaying sines. There is no gate here: seconds alone sets the length, and a
// note released early is not damped.
Mono additive(double hz, double seconds, double velocity, const std::vector<Partial>& partials,
              double attack) {
    Mono out(samplesFor(seconds), 0.0f);
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Partials close to half the sample rate are dropped, since beyond that point they would
        // fold back as false lower tones. High notes simply lose their top partials.
        if (f > kRate * 0.45) continue;
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double t = static_cast<double>(n) / kRate;
            // A linear rise over attack seconds multiplied by the partial's own decay. Giving high
            // partials short decays makes the strike bright and the tail nearly pure.
            const double env = std::min(1.0, t / attack) * std::exp(-t / p.decay);
            out[n] += static_cast<float>(p.amp * env * std::sin(kTwoPi * f * t));
        }
    }
    scale(out, velocity);
    fadeEdges(out, 0.0, 0.01);
    return out;
}

// A sine with two weaker harmonics plus breath noise filtered around the octave above the note.
// The buffer runs 0.3 s past the gate to hold the release.
Mono flute(double hz, double gate, double velocity, Rng& rng) {
    Mono out(samplesFor(gate + 0.3), 0.0f);
    Svf breath;
    breath.set(hz * 2.0, 2.0);
    double phase = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // Vibrato is absent for the first 0.18 s, then grows until 0.48 s to a depth of 0.4% of
        // the pitch, about 7 cents.
        const double vibDepth = std::clamp((t - 0.18) / 0.3, 0.0, 1.0) * 0.004;
        // The phase is accumulated because the frequency moves. Computing sin(kTwoPi * f * t) with
        // a changing f would make the pitch swing wider as t grows.
        phase += hz * (1.0 + vibDepth * std::sin(kTwoPi * 5.2 * t)) / kRate;
        // Dropping whole cycles keeps the phase in 0..1 without a click, because the harmonics
        // below are whole multiples of it.
        phase -= std::floor(phase);
        const double env = adsr(t, 0.05, 0.25, 0.8, 0.09, gate);
        breath.process(static_cast<float>(rng.bipolar()));
        const double tone = std::sin(kTwoPi * phase) + 0.22 * std::sin(2.0 * kTwoPi * phase) +
                            0.07 * std::sin(3.0 * kTwoPi * phase);
        // Extra breath at the onset: the noise level starts at 0.6 and settles to 0.1 with a time
        // constant of 40 ms.
        const double chiff = 0.5 * std::exp(-t / 0.04);
        out[n] = static_cast<float>(env * velocity * (0.8 * tone + (0.1 + chiff) * breath.band()));
    }
    return out;
}

// Oscillator banks that share the usual vibrato, filter envelope and amplitude envelope.
struct SubtractiveVoice {
    int waveform = 0;  // 0 saw, 1 square, 2 narrow pulse
    // One oscillator per entry, offset in cents. Keep at least one entry, because subtractive
    // divides by the number of oscillators.
    std::vector<double> detunes = {0.0};
    double attack = 0.01, decay = 0.2, sustain = 0.7, release = 0.1;
    // Cutoffs are in Hz: the filter sits at cutoffBase plus up to cutoffEnv, scaled by the chosen
    // envelope and the velocity.
    double cutoffBase = 2000, cutoffEnv = 0, cutoffDecay = 0.2, resonance = 0.8;
    // When set, the filter opens and closes with the amplitude envelope and cutoffDecay has no
    // effect; otherwise it starts open and decays.
    bool cutoffFollowsAmp = false;
    // The depth is in semitones, so 0.12 swings 12 cents each way. The delay is in seconds and is
    // followed by a 0.3 s fade-in.
    double vibratoDelay = 0.25, vibratoDepth = 0.0, vibratoRate = 5.5;
    double drive = 0.0;
};

// Runs the oscillators through one filter, then optional drive, then the amplitude envelope. The
// buffer extends five release times past the gate so that the tail can fade.
Mono subtractive(const SubtractiveVoice& v, double hz, double gate, double velocity, Rng& rng) {
    Mono out(samplesFor(gate + v.release * 5.0), 0.0f);
    std::vector<double> phases;
    // Random starting phases keep detuned oscillators from lining up at the onset. This takes one
    // draw per oscillator.
    for (std::size_t i = 0; i < v.detunes.size(); ++i) phases.push_back(rng.uniform());
    Svf filter;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double vib = std::clamp((t - v.vibratoDelay) / 0.3, 0.0, 1.0) * v.vibratoDepth *
                           std::sin(kTwoPi * v.vibratoRate * t);
        double sum = 0.0;
        for (std::size_t i = 0; i < phases.size(); ++i) {
            // Cents and semitones are both turned into octaves and added in the exponent, so the
            // intervals stay equal at any pitch. A detune of 12 cents is a factor of 2^0.01, which
            // turns 440 Hz into about 443.1 Hz.
            const double f = hz * std::pow(2.0, (v.detunes[i] / 1200.0) + vib / 12.0);
            // The phase step per sample is also passed to the waveform functions, which need it to
            // smooth each jump over the neighbouring samples and limit aliasing.
            const double inc = f / kRate;
            phases[i] += inc;
            phases[i] -= std::floor(phases[i]);
            if (v.waveform == 0)
                sum += sawBlep(phases[i], inc);
            else
                sum += squareBlep(phases[i], inc, v.waveform == 1 ? 0.5 : 0.25);
        }
        // Averaging keeps the level in the same range however many oscillators a voice has.
        sum /= static_cast<double>(phases.size());
        const double env = adsr(t, v.attack, v.decay, v.sustain, v.release, gate);
        const double modEnv = v.cutoffFollowsAmp ? env : std::exp(-t / v.cutoffDecay);
        // Softer notes get a smaller filter sweep as well as a lower level. For SynthBass at full
        // velocity the cutoff starts at 1880 Hz and is near 805 Hz after 0.1 s.
        filter.set(v.cutoffBase + v.cutoffEnv * modEnv * velocity, v.resonance);
        double s = filter.process(static_cast<float>(sum));
        // The division keeps an input of 1 at 1, so drive adds saturation without raising full
        // scale. With drive 1, an input of 0.5 becomes about 0.79.
        if (v.drive > 0.0) s = std::tanh(s * (1.0 + v.drive)) / std::tanh(1.0 + v.drive);
        out[n] = static_cast<float>(s * env * velocity);
    }
    return out;
}

// A sine at hz whose phase is pushed by a second sine at hz * ratio. The index sets how far and so
// how many overtones appear; an index of 0 leaves a plain sine. Both frequencies are constant, so
// the phase can come straight from t.
Mono fmVoice(double hz, double gate, double velocity, double ratio, double index, double indexDecay,
             double ampDecay, double release) {
    Mono out(samplesFor(gate + release * 5.0), 0.0f);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // The index falls over time and follows velocity, so notes start bright, mellow as they
        // ring, and are duller when played softly.
        const double idx = index * velocity * std::exp(-t / indexDecay);
        const double mod = idx * std::sin(kTwoPi * hz * ratio * t);
        // The sustain level is 0, so a held note still dies away over ampDecay. The extra ramp
        // stretches the onset to 2 ms to soften the click.
        const double env = std::min(1.0, t / 0.002) * adsr(t, 0.0005, ampDecay, 0.0, release, gate);
        out[n] = static_cast<float>(velocity * env * std::sin(kTwoPi * hz * t + mod));
    }
    return out;
}

Mono warmBass(double hz, double gate, double velocity) {
    Mono out(samplesFor(gate + 0.4), 0.0f);
    double phase = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        phase += hz / kRate;
        phase -= std::floor(phase);
        const double env = adsr(t, 0.004, 0.35, 0.65, 0.07, gate);
        // The third harmonic lasts only about 30 ms and marks the start of the note. The tanh then
        // rounds the peaks and adds overtones that help a low note carry.
        const double s = std::sin(kTwoPi * phase) + 0.35 * std::sin(2.0 * kTwoPi * phase) +
                         0.4 * std::exp(-t / 0.03) * std::sin(3.0 * kTwoPi * phase);
        out[n] = static_cast<float>(std::tanh(1.4 * s) * env * velocity * 0.8);
    }
    return out;
}

// Noise at a constant level; callers shape it with their own envelope. Mode 0 is low-pass, 1
// band-pass and any other value high-pass.
Mono filteredNoise(double seconds, double cutoff, double q, int mode, Rng& rng) {
    Mono out(samplesFor(seconds), 0.0f);
    Svf f;
    f.set(cutoff, q);
    for (float& s : out) {
        f.process(static_cast<float>(rng.bipolar()));
        s = mode == 0 ? f.low() : mode == 1 ? f.band() : f.high();
    }
    return out;
}

// Six detuned square waves: the classic metallic source for cymbals.
Mono metal(double seconds, double base) {
    static constexpr double kRatios[] = {1.0, 1.4826, 1.8003, 2.5461, 2.6304, 3.8968};
    Mono out(samplesFor(seconds), 0.0f);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        double s = 0.0;
        // Each square is +1 for the first half of its cycle and -1 for the second. The ratios are
        // not whole numbers, so the mix has no clear pitch, and dividing by six keeps it within
        // -1..1.
        for (double r : kRatios) s += std::fmod(base * r * t, 1.0) < 0.5 ? 1.0 : -1.0;
        out[n] = static_cast<float>(s / 6.0);
    }
    return out;
}

// Mixes noise and metal, both high-passed at the same cutoff. Both buffers come from the same
// seconds value, so one index serves for both.
Mono cymbal(double seconds, double decay, double highpass, double velocity, Rng& rng) {
    Mono noise = filteredNoise(seconds, highpass, 0.7, 2, rng);
    Mono ring = metal(seconds, 410.0);
    Svf hp;
    hp.set(highpass, 0.7);
    Mono out(noise.size(), 0.0f);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        hp.process(ring[n]);
        out[n] = static_cast<float>((0.6 * noise[n] + 0.5 * hp.high()) * std::exp(-t / decay) *
                                    velocity);
    }
    // The decay has not reached silence when the buffer ends: the crash is still at about 6% after
    // 2.2 s, so the end needs a fade.
    fadeEdges(out, 0.0005, 0.01);
    return out;
}

// A sine gliding from fStart down to fEnd; note that fEnd comes first in the parameters. For the
// kick (48, 160, 0.03) the pitch is 160 Hz at the start and about 89 Hz after 30 ms.
Mono sweptSine(double seconds, double fEnd, double fStart, double sweep, double decay,
               double velocity) {
    Mono out(samplesFor(seconds), 0.0f);
    double phase = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        phase += (fEnd + (fStart - fEnd) * std::exp(-t / sweep)) / kRate;
        out[n] = static_cast<float>(std::sin(kTwoPi * phase) * std::exp(-t / decay) * velocity);
    }
    fadeEdges(out, 0.0005, 0.01);
    return out;
}

}  // namespace

// Every enumerator returns from its own case, and there is no default, so a compiler can warn when
// a new one is left out. A value outside the enum yields an empty buffer.
Mono renderNote(Instrument instrument, double hz, double gate, double velocity, Rng& rng) {
    switch (instrument) {
        case Instrument::Pluck:
            // The last three numbers are ring time in seconds, brightness and pick position as a
            // fraction of the period.
            return plucked(hz, gate, velocity, rng, 2.2, 0.45, 0.2);
        case Instrument::Oud:
            return plucked(hz, gate, velocity, rng, 1.3, 0.9, 0.12);
        case Instrument::PizzBass:
            return plucked(hz, gate, velocity, rng, 0.55, 0.25, 0.3);
        case Instrument::Marimba: {
            // The gate affects only the buffer length, which stays between 0.5 and 1.1 s for gates
            // from zero up.
            Mono m = additive(hz, std::min(gate, 0.6) + 0.5, velocity,
                              {{1.0, 1.0, 0.35}, {3.93, 0.35, 0.09}, {9.2, 0.12, 0.03}}, 0.001);
            Mono click = filteredNoise(0.01, 3000, 1.0, 1, rng);
            mixInto(m, click, 0, 0.15 * velocity);
            return m;
        }
        case Instrument::Bell: {
            // The ratio of 3.5 puts the overtones off the harmonic series, which gives the
            // metallic ring. The second, quieter layer an octave up fades sooner and brightens the
            // strike.
            Mono a = fmVoice(hz, gate, velocity, 3.5, 3.0, 0.6, 1.6, 1.2);
            Mono b = fmVoice(hz * 2.0, gate, velocity, 1.41, 1.2, 0.3, 0.7, 0.6);
            mixInto(a, b, 0, 0.25);
            scale(a, 0.8);
            return a;
        }
        case Instrument::MusicBox:
            return additive(
                hz, 1.4, velocity,
                {{1.0, 1.0, 0.7}, {2.0, 0.12, 0.3}, {3.01, 0.25, 0.12}, {5.8, 0.08, 0.04}}, 0.0008);
        case Instrument::EPiano: {
            Mono a = fmVoice(hz, gate, velocity, 1.0, 1.5, 0.35, 1.4, 0.18);
            // With an index of 0 this is a plain sine at seven times the pitch, gone in a fraction
            // of a second: the hammer's ping over the body tone.
            Mono tine = fmVoice(hz * 7.0, gate, velocity, 1.0, 0.0, 1.0, 0.05, 0.05);
            mixInto(a, tine, 0, 0.12);
            return a;
        }
        case Instrument::Flute:
            return flute(hz, gate, velocity, rng);
        case Instrument::SquareLead: {
            SubtractiveVoice v;
            v.waveform = 2;
            v.attack = 0.004;
            v.decay = 0.15;
            v.sustain = 0.55;
            v.release = 0.06;
            v.cutoffBase = 2500;
            v.cutoffEnv = 3000;
            v.vibratoDepth = 0.12;
            v.vibratoRate = 6.0;
            return subtractive(v, hz, gate, velocity * 0.7, rng);
        }
        case Instrument::SawLead: {
            SubtractiveVoice v;
            v.detunes = {-8.0, 8.0};
            v.attack = 0.01;
            v.release = 0.12;
            v.cutoffBase = 900;
            v.cutoffEnv = 3200;
            v.cutoffDecay = 0.25;
            v.resonance = 1.4;
            v.vibratoDepth = 0.1;
            // The 0.8 lowers the level and also narrows the filter sweep, since subtractive uses
            // velocity for both. At full velocity the cutoff starts at 3460 Hz, not 4100.
            return subtractive(v, hz, gate, velocity * 0.8, rng);
        }
        case Instrument::Pad: {
            SubtractiveVoice v;
            v.detunes = {-9.0, 0.0, 7.0};
            v.attack = 0.35;
            v.decay = 1.2;
            v.sustain = 0.8;
            v.release = 0.45;
            v.cutoffBase = 700;
            v.cutoffEnv = 900;
            // Tying the filter to the slow 0.35 s attack makes the pad brighten as it swells.
            v.cutoffFollowsAmp = true;
            v.resonance = 0.7;
            return subtractive(v, hz, gate, velocity * 0.6, rng);
        }
        case Instrument::WarmBass:
            return warmBass(hz, gate, velocity);
        case Instrument::SynthBass: {
            SubtractiveVoice v;
            v.attack = 0.002;
            v.decay = 0.18;
            v.sustain = 0.6;
            v.release = 0.04;
            v.cutoffBase = 180;
            v.cutoffEnv = 1700;
            v.cutoffDecay = 0.1;
            v.resonance = 2.2;
            v.drive = 1.0;
            return subtractive(v, hz, gate, velocity, rng);
        }
        case Instrument::Brass: {
            SubtractiveVoice v;
            v.detunes = {-4.0, 4.0};
            v.attack = 0.05;
            v.decay = 0.3;
            v.sustain = 0.8;
            v.release = 0.12;
            v.cutoffBase = 350;
            v.cutoffEnv = 2600;
            v.cutoffFollowsAmp = true;
            v.resonance = 0.9;
            v.vibratoDepth = 0.08;
            v.vibratoDelay = 0.3;
            return subtractive(v, hz, gate, velocity * 0.8, rng);
        }
        case Instrument::Accordion: {
            SubtractiveVoice v;
            v.waveform = 1;
            v.detunes = {0.0, 12.0, -10.0};  // musette reeds beat against each other
            v.attack = 0.03;
            v.decay = 0.2;
            v.sustain = 0.85;
            v.release = 0.07;
            v.cutoffBase = 1500;
            v.cutoffEnv = 1200;
            v.cutoffFollowsAmp = true;
            v.resonance = 0.6;
            return subtractive(v, hz, gate, velocity * 0.55, rng);
        }
    }
    return {};
}

Mono renderDrum(Drum drum, double velocity, Rng& rng) {
    switch (drum) {
        case Drum::Kick: {
            Mono k = sweptSine(0.45, 48.0, 160.0, 0.03, 0.22, 1.0);
            Mono click = filteredNoise(0.004, 4000, 0.7, 0, rng);
            mixInto(k, click, 0, 0.4);
            // Velocity comes after the tanh, so soft and loud kicks have the same saturation and
            // differ only in level.
            for (float& s : k) s = static_cast<float>(std::tanh(1.6 * s) * velocity);
            return k;
        }
        case Drum::Snare: {
            Mono body = sweptSine(0.3, 180.0, 240.0, 0.02, 0.06, 0.55);
            Mono noise = filteredNoise(0.3, 1800, 0.6, 2, rng);
            for (std::size_t n = 0; n < noise.size(); ++n) {
                // The noise outlasts the body, with a time constant of 0.11 s against 0.06 s, so
                // the hit ends in a rattle.
                noise[n] *= static_cast<float>(std::exp(-(n / double(kRate)) / 0.11));
            }
            mixInto(body, noise, 0, 0.9);
            scale(body, velocity * 0.8);
            fadeEdges(body, 0.0005, 0.02);
            return body;
        }
        case Drum::HatClosed:
            return cymbal(0.09, 0.025, 7500, velocity * 0.55, rng);
        case Drum::HatOpen:
            return cymbal(0.45, 0.16, 7000, velocity * 0.45, rng);
        case Drum::Crash:
            return cymbal(2.2, 0.8, 4500, velocity * 0.4, rng);
        case Drum::Clap: {
            Mono noise = filteredNoise(0.35, 1150, 1.6, 1, rng);
            for (std::size_t n = 0; n < noise.size(); ++n) {
                const double t = n / double(kRate);
                // Three short bursts at 0, 9 and 17 ms imitate hands landing apart, and a longer
                // tail joins after 24 ms. At 10 ms the first burst is down to 0.14 and the second
                // is at 0.82, so env is about 0.95.
                double env = std::exp(-t / 0.11) * (t > 0.024 ? 1.0 : 0.0);
                for (double burst : {0.0, 0.009, 0.017}) {
                    if (t >= burst) env += std::exp(-(t - burst) / 0.005);
                }
                noise[n] *= static_cast<float>(env * velocity * 1.6);
            }
            return noise;
        }
        case Drum::Shaker: {
            Mono noise = filteredNoise(0.14, 5500, 0.8, 2, rng);
            for (std::size_t n = 0; n < noise.size(); ++n) {
                const double t = n / double(kRate);
                // The 18 ms rise makes a soft swish instead of a hit. The envelope peaks where the
                // rise ends, at about 0.67 before the level factors.
                noise[n] *= static_cast<float>(std::min(1.0, t / 0.018) * std::exp(-t / 0.045) *
                                               velocity * 0.6);
            }
            fadeEdges(noise, 0.0, 0.01);
            return noise;
        }
        case Drum::Rim: {
            // The high q makes the noise ring near 1750 Hz, so it sounds like a knock with a
            // pitch.
            Mono click = filteredNoise(0.08, 1750, 9.0, 1, rng);
            for (std::size_t n = 0; n < click.size(); ++n) {
                click[n] *= static_cast<float>(std::exp(-(n / double(kRate)) / 0.012) * 3.0);
            }
            Mono wood = sweptSine(0.08, 820.0, 900.0, 0.01, 0.02, 0.5);
            mixInto(click, wood, 0, 1.0);
            scale(click, velocity * 0.6);
            return click;
        }
        case Drum::Tom:
            return sweptSine(0.5, 105.0, 170.0, 0.05, 0.2, velocity * 0.8);
        case Drum::Dum: {
            Mono d = sweptSine(0.5, 92.0, 135.0, 0.04, 0.22, velocity);
            Mono skin = filteredNoise(0.05, 400, 0.7, 0, rng);
            mixInto(d, skin, 0, 0.3 * velocity);
            fadeEdges(d, 0.0, 0.02);
            return d;
        }
        case Drum::Tek: {
            Mono t = filteredNoise(0.09, 3200, 2.5, 1, rng);
            for (std::size_t n = 0; n < t.size(); ++n) {
                t[n] *= static_cast<float>(std::exp(-(n / double(kRate)) / 0.012) * 2.0);
            }
            Mono ring = sweptSine(0.09, 690.0, 760.0, 0.01, 0.025, 0.6);
            mixInto(t, ring, 0, 1.0);
            scale(t, velocity * 0.6);
            fadeEdges(t, 0.0, 0.01);
            return t;
        }
        case Drum::Brush: {
            Mono noise = filteredNoise(0.2, 3300, 0.6, 1, rng);
            for (std::size_t n = 0; n < noise.size(); ++n) {
                const double t = n / double(kRate);
                noise[n] *= static_cast<float>(std::min(1.0, t / 0.03) * std::exp(-t / 0.07) *
                                               velocity * 0.8);
            }
            fadeEdges(noise, 0.0, 0.01);
            return noise;
        }
        case Drum::Triangle:
            // The additive voice at a fixed pitch; its highest partial lies at 9240 Hz.
            return additive(2100.0, 1.4, velocity * 0.25,
                            {{1.0, 1.0, 0.9}, {2.03, 0.5, 0.6}, {3.11, 0.3, 0.4}, {4.4, 0.2, 0.3}},
                            0.0005);
    }
    return {};
}

}  // namespace soundgen
