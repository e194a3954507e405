/*
 * Turns a list of phones into one mono waveform by source-filter synthesis. For each sample, a
 * buzzing sawtooth and white noise feed two banks of three resonant filters, with a separate
 * filter for hissing consonants. A table gives each sound its target levels and formants, and
 * one-pole smoothers carry the current values from one target to the next, so neighbouring sounds
 * blend. Filter, phase and smoother state runs on across phone boundaries; resetting it there
 * would cause clicks.
 */
#include "voice.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace soundgen {
namespace {

struct PhoneShape {
    std::array<double, 3> formants;
    double voiced;
    double aspiration;  // noise through the vocal tract, as in "h"
    double frication;   // noise at the lips or teeth, as in "s" or a "t" burst
    double fricationHz;
    double trill;  // amplitude flutter of a rolled "r"
};

// The map is built once on first use and never changes, so the returned reference stays valid
// between calls. The "-" entry has zero levels but still carries formants, which the smoothers
// drift towards during a pause.
const PhoneShape& shapeOf(const std::string& sound) {
    static const std::map<std::string, PhoneShape> kShapes = {
        {"a", {{850, 1250, 2600}, 1.0, 0.0, 0.0, 0, 0}},
        {"e", {{550, 1850, 2550}, 1.0, 0.0, 0.0, 0, 0}},
        {"i", {{320, 2400, 3100}, 1.0, 0.0, 0.0, 0, 0}},
        {"o", {{520, 880, 2500}, 1.0, 0.0, 0.0, 0, 0}},
        {"u", {{340, 820, 2300}, 1.0, 0.0, 0.0, 0, 0}},
        {"ae", {{720, 1700, 2500}, 1.0, 0.0, 0.0, 0, 0}},
        {"uh", {{620, 1300, 2500}, 1.0, 0.0, 0.0, 0, 0}},
        {"n", {{280, 1700, 2600}, 0.35, 0.0, 0.0, 0, 0}},
        {"m", {{270, 1150, 2300}, 0.3, 0.0, 0.0, 0, 0}},
        {"l", {{360, 1300, 2700}, 0.6, 0.0, 0.0, 0, 0}},
        {"r", {{480, 1250, 1650}, 0.8, 0.05, 0.0, 0, 1.0}},
        {"w", {{320, 720, 2200}, 0.7, 0.0, 0.0, 0, 0}},
        {"y", {{290, 2300, 3050}, 0.7, 0.0, 0.0, 0, 0}},
        {"h", {{600, 1400, 2500}, 0.0, 0.7, 0.0, 0, 0}},
        {"t", {{600, 1700, 2600}, 0.0, 0.0, 1.0, 4500, 0}},
        {"k", {{600, 1700, 2600}, 0.0, 0.1, 1.0, 2200, 0}},
        {"p", {{600, 1000, 2400}, 0.0, 0.1, 0.6, 1100, 0}},
        {"s", {{600, 1700, 2600}, 0.0, 0.0, 0.6, 6200, 0}},
        {"th", {{600, 1700, 2600}, 0.0, 0.0, 0.35, 6800, 0}},
        {"-", {{600, 1400, 2500}, 0.0, 0.0, 0.0, 0, 0}},
    };
    const auto it = kShapes.find(sound);
    if (it == kShapes.end()) throw std::runtime_error("unknown phone '" + sound + "'");
    return it->second;
}

}  // namespace

Mono speak(const Timbre& timbre, const std::vector<Phone>& phones) {
    double total = 0.0;
    for (const Phone& p : phones) total += p.seconds;
    Mono out(samplesFor(total + 0.05), 0.0f);
    Rng rng(timbre.seed);

    std::array<Svf, 3> tract, breathTract;
    Svf fricative;
    std::array<OnePole, 3> formantGlide;
    OnePole voicedGlide, aspirationGlide, fricationGlide, pitchGlide, trillGlide, jitter;
    // A higher cutoff means a faster glide: a one-pole at 25 Hz has a time constant near 6 ms,
    // while the 250 Hz one for frication takes about 0.6 ms, quick enough for a "t" burst.
    for (OnePole& g : formantGlide) g.setCutoff(25.0);
    voicedGlide.setCutoff(60.0);
    aspirationGlide.setCutoff(80.0);
    fricationGlide.setCutoff(250.0);
    pitchGlide.setCutoff(18.0);
    trillGlide.setCutoff(40.0);
    jitter.setCutoff(12.0);
    // The phone list must not be empty, since front() needs an element. Formants, pitch and
    // loudness start at the first phone's values so that the utterance does not open with a sweep.
    const PhoneShape& first = shapeOf(phones.front().sound);
    for (std::size_t f = 0; f < 3; ++f) formantGlide[f].reset(first.formants[f]);
    pitchGlide.reset(phones.front().pitchFrom);

    static constexpr std::array<double, 3> kBandwidth = {90.0, 120.0, 180.0};
    static constexpr std::array<double, 3> kFormantGain = {1.0, 0.55, 0.3};

    double phase = 0.0;
    bool oddPeriod = false;
    OnePole loudGlide;
    loudGlide.setCutoff(40.0);
    loudGlide.reset(phones.front().loudness);
    std::size_t n = 0;
    for (const Phone& phone : phones) {
        const PhoneShape& shape = shapeOf(phone.sound);
        const std::size_t count = samplesFor(phone.seconds);
        for (std::size_t i = 0; i < count && n < out.size(); ++i, ++n) {
            const double t = static_cast<double>(n) / kRate;
            const double u = static_cast<double>(i) / std::max<std::size_t>(count, 1);
            // Smoothstep flattens the glide at both ends: a quarter of the way through, a slide
            // from 0 to 4 semitones has covered only 0.625.
            const double ease = u * u * (3.0 - 2.0 * u);
            const double semis = pitchGlide.process(
                static_cast<float>(phone.pitchFrom + (phone.pitchTo - phone.pitchFrom) * ease));
            const double wobble =
                timbre.vibratoSemitones * std::sin(kTwoPi * timbre.vibratoRate * t) +
                0.6 * jitter.process(static_cast<float>(rng.bipolar()));
            const double f0 = timbre.baseHz * std::pow(2.0, (semis + wobble) / 12.0);
            const double inc = f0 / kRate;
            phase += inc;
            if (phase >= 1.0) {
                phase -= 1.0;
                oddPeriod = !oddPeriod;
            }

            double source = sawBlep(phase, inc);
            if (timbre.roughness > 0.0) {
                // Alternate periods louder and softer: the rasp of a strained throat.
                source *= 1.0 + timbre.roughness * (oddPeriod ? 0.5 : -0.5);
            }
            const double trill = trillGlide.process(static_cast<float>(shape.trill));
            source *= 1.0 - 0.6 * trill * (0.5 + 0.5 * std::sin(kTwoPi * 27.0 * t));

            const double noise = rng.bipolar();
            const double voiced = voicedGlide.process(static_cast<float>(shape.voiced));
            const double aspirated = aspirationGlide.process(
                static_cast<float>(std::max(shape.aspiration, timbre.breath * shape.voiced)));
            const double fricated = fricationGlide.process(static_cast<float>(shape.frication));

            double sample = 0.0;
            for (std::size_t f = 0; f < 3; ++f) {
                const double hz = formantGlide[f].process(static_cast<float>(shape.formants[f])) *
                                  timbre.formantScale;
                // formantScale cancels out, so q follows the unscaled formant: 850 Hz over 90 Hz
                // gives about 9.4, while at scale 1.3 the filter itself sits at 1105 Hz.
                const double q = hz / (kBandwidth[f] * timbre.formantScale);
                tract[f].set(hz, q);
                breathTract[f].set(hz, q * 0.5);
                tract[f].process(static_cast<float>(source * voiced));
                breathTract[f].process(static_cast<float>(noise * aspirated));
                // Each band output is divided by its own filter's q, which evens out the gain of
                // narrow and wide resonances. The breath bank runs at half q, hence the factor 2.
                sample += kFormantGain[f] * (tract[f].band() / q + breathTract[f].band() * 2.0 / q);
            }
            if (fricated > 1e-4) {
                // Frication is still fading when the next phone begins, and that phone's shape may
                // give 0 Hz; the floor keeps the filter frequency usable.
                fricative.set(std::max(shape.fricationHz, 800.0), 1.5);
                fricative.process(static_cast<float>(noise));
                sample += 0.5 * fricated * fricative.band();
            }
            out[n] =
                static_cast<float>(sample * loudGlide.process(static_cast<float>(phone.loudness)));
        }
    }
    fadeEdges(out, 0.004, 0.03);
    // The whole utterance is scaled to one peak, so phone loudness matters only relative to the
    // other phones.
    normalizePeak(out, 0.85);
    return out;
}

}  // namespace soundgen
