// Every one-shot sound: impacts, coins, bangs and the marbles' little voices.
#include "effects.h"

#include <algorithm>
#include <stdexcept>

#include "instruments.h"
#include "songs.h"
#include "voice.h"

namespace soundgen {
namespace {

// The reverse of samplesFor: a sample index as time.
double seconds(std::size_t n) {
    return static_cast<double>(n) / kRate;
}

// Sum of decaying sine modes, the sound of a struck solid.
struct Mode {
    double hz;
    double amp;
    // Seconds for the mode to fall to about 37 % of its starting level.
    double decay;
};

// A pitchDrop above 0 starts each mode sharp and lets it settle within a few hundredths of a
// second. The explosion's 48 Hz mode with a drop of 1.2 starts near 105.6 Hz.
Mono modes(double length, const std::vector<Mode>& list, double pitchDrop = 0.0) {
    Mono out(samplesFor(length), 0.0f);
    for (const Mode& m : list) {
        double phase = 0.0;
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double t = seconds(n);
            // Phase is summed step by step because the frequency changes; multiplying the current
            // frequency by the time would bend the pitch wrongly.
            phase += m.hz * (1.0 + pitchDrop * std::exp(-t / 0.02)) / kRate;
            out[n] += static_cast<float>(m.amp * std::exp(-t / m.decay) * std::sin(kTwoPi * phase));
        }
    }
    return out;
}

// Filtered noise under an exponential decay. Mode 0 takes the low-pass output, 1 the band-pass and
// any other value the high-pass. It draws one random number per sample from the caller's
// generator, so changing a length also changes every later draw from that generator.
Mono noiseBurst(double length, double cutoff, double q, int mode, double decay, Rng& rng) {
    Mono out(samplesFor(length), 0.0f);
    Svf f;
    f.set(cutoff, q);
    for (std::size_t n = 0; n < out.size(); ++n) {
        f.process(static_cast<float>(rng.bipolar()));
        const double v = mode == 0 ? f.low() : mode == 1 ? f.band() : f.high();
        out[n] = static_cast<float>(v * std::exp(-seconds(n) / decay));
    }
    return out;
}

Mono buttonClick() {
    // A fixed seed makes the effect come out the same on every run.
    Rng rng(11);
    Mono out = modes(0.07, {{1450, 0.7, 0.012}, {2900, 0.25, 0.006}});
    mixInto(out, noiseBurst(0.02, 2600, 2.0, 1, 0.003, rng), 0, 1.2);
    fadeEdges(out, 0.0005, 0.01);
    // Levelling comes last, since mixing and fading both move the peak.
    normalizePeak(out, 0.7);
    return out;
}

// Two glass marbles: bright inharmonic sphere modes, then a smaller rebound.
Mono marbleOnMarble() {
    Rng rng(12);
    const std::vector<Mode> glass = {
        {3150, 1.0, 0.035}, {5420, 0.6, 0.02}, {7980, 0.35, 0.012}, {4270, 0.3, 0.03}};
    Mono out = modes(0.25, glass);
    mixInto(out, noiseBurst(0.01, 6000, 1.0, 2, 0.0015, rng), 0, 0.8);
    Mono rebound = modes(0.12, glass);
    scale(rebound, 0.3);
    // The rebound starts at 0.055 s and lasts 0.12 s, so it ends at 0.175 s, inside the 0.25 s
    // already there.
    mixInto(out, rebound, samplesFor(0.055), 1.0);
    fadeEdges(out, 0.0003, 0.02);
    normalizePeak(out, 0.8);
    return out;
}

// Interpolates by ratio, so equal steps of w are equal musical intervals. Between 1400 and 85, w =
// 0.5 gives about 345, not the arithmetic middle of 742.5. Both ends must be positive.
double between(double light, double heavy, double w) {
    return light * std::pow(heavy / light, w);
}

// Impact k of 11: lighter hits tick high and short, heavier ones thud low, long and loud.
Mono impact(int k) {
    // Maps k from 1 to 11 onto a weight from 0 to 1, which drives everything below. Impact 6 has w
    // = 0.5: 0.475 s long with a body near 345 Hz.
    const double w = (k - 1) / 10.0;
    // Each impact has its own seed, so their noise differs.
    Rng rng(100 + k);
    const double length = 0.1 + 0.75 * w;
    const double body = between(1400, 85, w);
    const double decay = 0.015 + 0.2 * std::pow(w, 1.3);
    Mono out = modes(length,
                     {{body, 1.0, decay},
                      {body * 2.31, 0.45 * (1.0 - 0.6 * w), decay * 0.5},
                      {body * 3.9, 0.2 * (1.0 - w), decay * 0.3}},
                     0.15 * w);
    mixInto(out, noiseBurst(length, between(8000, 450, w), 0.8, 0, 0.004 + 0.03 * w, rng), 0,
            1.2 + 0.8 * w);
    // Begins with impact 5, as impact 4 sits exactly at 0.3. The gain grows from that same point,
    // 0.13 for impact 5 up to 0.91 for impact 11, so no step in weight is heard between
    // neighbours.
    if (w > 0.3) {
        // The heaviest hits shake the floor.
        Mono thump = modes(length, {{between(70, 42, w), 1.0, 0.08 + 0.2 * w}}, 0.6);
        mixInto(out, thump, 0, 1.3 * (w - 0.3));
    }
    fadeEdges(out, 0.0003, 0.03);
    // Soft clipping thickens the hit and keeps 0 at 0, so the faded edges survive. The final peak
    // then sets the loudness, from 0.3 for the lightest to 0.9 for the heaviest.
    for (float& s : out) s = static_cast<float>(std::tanh(1.5 * s));
    normalizePeak(out, 0.3 + 0.6 * w);
    return out;
}

Mono explosion() {
    Rng rng(13);
    const std::size_t length = samplesFor(2.2);
    Mono out(length, 0.0f);
    Svf body;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = seconds(n);
        // The cutoff falls from 3650 Hz towards 150 Hz, turning a bright blast into a dull roar.
        // The filter keeps its state between these calls, so the sweep is smooth.
        body.set(150.0 + 3500.0 * std::exp(-t / 0.25), 0.9);
        // A 4 ms linear rise avoids a click at the start, and the exponential then carries the
        // decay.
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.5);
        out[n] = static_cast<float>(body.process(static_cast<float>(rng.bipolar())) * env * 1.6);
    }
    mixInto(out, modes(1.2, {{48, 1.0, 0.35}}, 1.2), 0, 1.0);
    // Debris: sparse crackles thinning out.
    for (int i = 0; i < 40; ++i) {
        // The power crowds the crackles towards the start: a draw of 0.5 lands at about 0.42 s
        // rather than 0.70 s.
        const double at = 0.05 + 1.3 * std::pow(rng.uniform(), 1.8);
        Mono crackle = noiseBurst(0.02, 1500 + 3000 * rng.uniform(), 2.0, 1, 0.003, rng);
        mixInto(out, crackle, samplesFor(at), 0.6 * std::exp(-at / 0.6));
    }
    // One room runs over the whole buffer in place, sample by sample. The buffer is not
    // lengthened, so the echo has to end with it, and the long fade below closes it off.
    Reverb room(0.7, 0.5);
    for (float& s : out) {
        float l, r;
        room.process(s, s, l, r);
        s = static_cast<float>(std::tanh(1.4 * (s + 0.5 * (l + r))));
    }
    fadeEdges(out, 0.0, 0.3);
    normalizePeak(out, 0.9);
    return out;
}

Mono powerUp() {
    Rng rng(14);
    Mono out(samplesFor(1.0), 0.0f);
    double phase = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = seconds(n);
        // Sweeps three octaves, from 250 Hz to 2000 Hz, in 0.6 s and then holds the top pitch
        // while the level falls away.
        phase += (250.0 * std::pow(8.0, std::min(t / 0.6, 1.0))) / kRate;
        out[n] = static_cast<float>(0.25 * std::sin(kTwoPi * phase) * std::min(1.0, t / 0.02) *
                                    std::exp(-std::max(0.0, t - 0.6) / 0.1));
    }
    // MIDI notes of a C major arpeggio over two octaves. They start 65 ms apart, the last at 0.39
    // s, just before the bell at 0.45 s.
    const int steps[] = {72, 76, 79, 84, 88, 91, 96};
    for (int i = 0; i < 7; ++i) {
        Mono note = renderNote(Instrument::SquareLead, midiToHz(steps[i]), 0.07, 0.8, rng);
        mixInto(out, note, samplesFor(i * 0.065), 0.5);
    }
    Mono sparkle = renderNote(Instrument::Bell, midiToHz(100), 0.3, 0.6, rng);
    mixInto(out, sparkle, samplesFor(0.45), 0.3);
    // The bell would ring for seconds; a power-up should be over quickly.
    out.resize(samplesFor(1.2));
    // The cut above may land in the middle of the ringing, so the fade takes the last 0.35 s down
    // to zero.
    fadeEdges(out, 0.0, 0.35);
    normalizePeak(out, 0.85);
    return out;
}

// Coin k of 5 climbs a major scale, so a run of gems sounds like a rising scale.
Mono coin(int k) {
    static constexpr int kSteps[] = {0, 2, 4, 5, 7};
    // Needs k from 1 to 5, which renderEffect checks, since k indexes the table. Coin 1 is MIDI
    // note 83 and coin 5 is note 90.
    const double base = 83 + kSteps[k - 1];
    auto chime = [](double hz, double length, double decay) {
        return modes(
            length,
            {{hz, 1.0, decay}, {hz * 2.0, 0.3, decay * 0.5}, {hz * 3.0, 0.12, decay * 0.3}});
    };
    Mono out = chime(midiToHz(base), 0.09, 0.05);
    fadeEdges(out, 0.001, 0.01);
    // The second note is a fourth higher and much longer. It enters at 75 ms, before the 90 ms
    // first note has ended, so the two join without a gap.
    Mono ring = chime(midiToHz(base + 5), 0.6, 0.18);
    fadeEdges(ring, 0.001, 0.05);
    mixInto(out, ring, samplesFor(0.075), 1.0);
    normalizePeak(out, 0.75);
    return out;
}

// The ground splitting: snaps thickening into one big break over a grinding rumble.
Mono crack() {
    Rng rng(15);
    Mono out(samplesFor(1.4), 0.0f);
    Svf grind;
    grind.set(260, 1.5);
    OnePole flutter;
    flutter.setCutoff(30);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = seconds(n);
        // Noise smoothed at 30 Hz and made positive becomes a slow random loudness, which makes
        // the rumble grind instead of hiss.
        const double rough = std::fabs(flutter.process(static_cast<float>(rng.bipolar())));
        // Rises over 0.3 s, holds until 0.7 s, then dies away around the time of the big break.
        const double env = std::min(1.0, t / 0.3) * std::exp(-std::max(0.0, t - 0.7) / 0.2);
        out[n] = static_cast<float>(grind.process(static_cast<float>(rng.bipolar())) * rough * env *
                                    6.0);
    }
    double at = 0.0;
    while (at < 0.75) {
        // Snaps grow from 0.3 towards full strength as the break comes near.
        const double strength = 0.3 + 0.7 * at / 0.75;
        Mono snap = noiseBurst(0.03, 1800 + 2500 * rng.uniform(), 1.5, 1, 0.004, rng);
        mixInto(out, snap, samplesFor(at), strength);
        // The random part of the gap shrinks to nothing: up to 0.14 s at first, close to 0.02 s at
        // the end. The fixed 0.02 s also guarantees that the loop finishes.
        at += 0.02 + 0.12 * (1.0 - at / 0.75) * rng.uniform();
    }
    // The break falls at 0.78 s, after the last possible snap start, and its low thud ends at 1.28
    // s, within the 1.4 s buffer.
    Mono breakSnap = noiseBurst(0.4, 1200, 0.7, 0, 0.06, rng);
    mixInto(out, breakSnap, samplesFor(0.78), 2.2);
    mixInto(out, modes(0.5, {{65, 1.0, 0.15}}, 0.8), samplesFor(0.78), 0.9);
    // Rounds off the peaks where rumble, snaps and break pile up, before the level is set.
    for (float& s : out) s = static_cast<float>(std::tanh(s));
    fadeEdges(out, 0.002, 0.15);
    normalizePeak(out, 0.85);
    return out;
}

// Shared starting point for the marbles; each effect changes the fields that give it its mood and
// passes its own seed.
Timbre marbleVoice(uint64_t seed) {
    Timbre t;
    t.baseHz = 440;
    t.formantScale = 1.4;
    t.vibratoRate = 6.5;
    t.vibratoSemitones = 0.25;
    t.seed = seed;
    return t;
}

// The hero sits lower than the marbles, at 320 against 440, with a smaller formant scale and a
// slower, shallower vibrato.
Timbre heroVoice(uint64_t seed) {
    Timbre t;
    t.baseHz = 320;
    t.formantScale = 1.2;
    t.breath = 0.03;
    t.vibratoRate = 5.5;
    t.vibratoSemitones = 0.18;
    t.seed = seed;
    return t;
}

// The three trapped marbles' happy chant; played together they sing a chord.
Mono nana(int which) {
    // `which` runs from 1 to 3 and picks the seed, the vowel and the melody row, so it must stay
    // in that range.
    Timbre t = marbleVoice(40 + which);
    static const char* kVowel[] = {"a", "e", "o"};
    static constexpr double kMelody[3][5] = {
        {7, 7, 4, 9, 7}, {11, 11, 7, 12, 11}, {0, 0, -5, 5, 4}};
    // All three voices share these lengths, which keeps them in step when they are played
    // together.
    static constexpr double kLength[5] = {0.16, 0.16, 0.22, 0.16, 0.42};
    t.baseHz = which == 2 ? 500 : which == 3 ? 380 : 440;
    std::vector<Phone> phones;
    for (int i = 0; i < 5; ++i) {
        const double p = kMelody[which - 1][i];
        phones.push_back({"n", 0.05, p, p, 0.6});
        // The closing note ends one step higher than it began; the others hold their pitch.
        phones.push_back({kVowel[which - 1], kLength[i], p, i == 4 ? p + 1 : p, 1.0});
    }
    return speak(t, phones);
}

// Builds each voice from a timbre and a list of phones. In most lists a phone starts at the pitch
// where the one before it ended, so the line glides; a difference between the two is a deliberate
// leap. A name that matches nothing throws, so a misspelt effect cannot pass as silence.
Mono voiceEffect(const std::string& name) {
    if (name == "marble_arrgh_1") {
        Timbre t = marbleVoice(31);
        t.roughness = 0.6;
        t.vibratoSemitones = 0.5;
        // The pitches join up, 9 to 2, 2 to -2 and -2 to -4, as one unbroken fall.
        return speak(t, {{"a", 0.85, 9, 2, 1.0}, {"r", 0.3, 2, -2, 0.8}, {"h", 0.2, -2, -4, 0.4}});
    }
    if (name == "marble_arrgh_2") {
        Timbre t = marbleVoice(32);
        t.baseHz = 520;
        t.vibratoRate = 9.0;
        t.vibratoSemitones = 0.8;  // panicky wobble
        t.roughness = 0.3;
        return speak(t, {{"w", 0.07, 8, 10, 0.7},
                         {"ae", 0.35, 12, 14, 1.0},
                         {"a", 0.55, 14, 3, 0.9},
                         {"h", 0.15, 3, 1, 0.3}});
    }
    if (name == "marble_cry") {
        Timbre t = marbleVoice(33);
        t.vibratoRate = 7.5;
        t.vibratoSemitones = 0.7;
        t.breath = 0.2;
        // Each sob starts one step lower than the last, 4, 3, 2, 1 and 0, with a breath between
        // the earlier ones, and the long final one sinks to -6.
        return speak(t, {{"u", 0.16, 4, 2, 0.9},
                         {"h", 0.07, 2, 2, 0.5},
                         {"u", 0.15, 3, 1, 0.9},
                         {"h", 0.07, 1, 1, 0.5},
                         {"u", 0.15, 2, 0, 0.9},
                         {"h", 0.08, 0, 0, 0.5},
                         {"uh", 0.2, 1, 0, 1.0},
                         {"u", 0.6, 0, -6, 0.8}});
    }
    if (name == "marble_sad") {
        Timbre t = marbleVoice(34);
        t.breath = 0.25;
        t.vibratoSemitones = 0.35;
        return speak(t, {{"h", 0.1, 3, 3, 0.3},
                         {"o", 0.45, 3, 0, 0.9},
                         {"u", 0.45, 0, -6, 0.6},
                         {"h", 0.15, -6, -7, 0.2}});
    }
    if (name == "marble_thanks") {
        Timbre t = marbleVoice(35);
        // The "-" entry has a strength of 0 and leaves a short silence before the "k".
        return speak(t, {{"th", 0.07, 5, 5, 0.5},
                         {"ae", 0.17, 5, 8, 1.0},
                         {"n", 0.07, 8, 7, 0.7},
                         {"-", 0.03, 7, 7, 0.0},
                         {"k", 0.04, 7, 7, 0.6},
                         {"y", 0.06, 9, 10, 0.8},
                         {"u", 0.32, 10, 4, 1.0}});
    }
    if (name == "marble_yipi") {
        Timbre t = marbleVoice(36);
        t.vibratoSemitones = 0.4;
        // The pitch leaps from 6 to 10 across the "p" and climbs on to 16, which carries the
        // cheer.
        return speak(t, {{"y", 0.05, 3, 4, 0.7},
                         {"i", 0.11, 4, 6, 1.0},
                         {"-", 0.04, 6, 6, 0.0},
                         {"p", 0.025, 6, 6, 0.6},
                         {"i", 0.5, 10, 16, 1.0}});
    }
    if (name == "hero_idle") {
        Timbre t = heroVoice(37);
        // The hum wanders up from 0 to 7 and settles on 5, with one short rest in the middle.
        return speak(t, {{"m", 0.16, 0, 0, 0.7},
                         {"uh", 0.12, 0, 2, 0.8},
                         {"m", 0.2, 2, 4, 0.7},
                         {"-", 0.08, 4, 4, 0.0},
                         {"m", 0.12, 4, 4, 0.6},
                         {"uh", 0.14, 4, 7, 0.8},
                         {"m", 0.3, 7, 5, 0.6}});
    }
    if (name == "hero_nono") {
        Timbre t = heroVoice(38);
        // The second "no" starts higher than the first, 6 against 4, and falls further, to -1.
        return speak(t, {{"n", 0.06, 3, 3, 0.6},
                         {"o", 0.2, 4, 1, 1.0},
                         {"-", 0.09, 1, 5, 0.0},
                         {"n", 0.06, 5, 5, 0.6},
                         {"o", 0.3, 6, -1, 1.0}});
    }
    if (name == "hero_ohnoo") {
        Timbre t = heroVoice(39);
        t.vibratoSemitones = 0.3;
        // The last vowel takes 0.9 of the time and slides from 7 down to -5.
        return speak(t, {{"o", 0.25, 5, 4, 0.9},
                         {"h", 0.03, 4, 4, 0.3},
                         {"n", 0.07, 4, 4, 0.6},
                         {"o", 0.22, 8, 7, 1.0},
                         {"u", 0.9, 7, -5, 0.9}});
    }
    if (name == "marble_nana_1") return nana(1);
    if (name == "marble_nana_2") return nana(2);
    if (name == "marble_nana_3") return nana(3);
    throw std::runtime_error("no voice called " + name);
}

// Returns 0 when the prefix does not match, nothing follows it or something other than digits
// does: "marble_7" gives 7, "marble_cry" gives 0. Callers accept numbers from 1 up, so 0 serves as
// "no match".
int numberAfter(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return 0;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::stoi(digits);
}

}  // namespace

Mono renderEffect(const std::string& name) {
    if (name == "button_click") return buttonClick();
    if (name == "marble_marble") return marbleOnMarble();
    // Impacts and voices share the "marble_" prefix. Names without a number in range, such as
    // "marble_sad" or "marble_12", fall through to voiceEffect, which sings the first and throws
    // for the second.
    if (const int k = numberAfter(name, "marble_"); k >= 1 && k <= 11) return impact(k);
    if (const int k = numberAfter(name, "coin"); k >= 1 && k <= 5) return coin(k);
    if (name == "explosion") return explosion();
    if (name == "powerup") return powerUp();
    if (name == "crack") return crack();
    // These three are short pieces of music, so they are rendered by the song code instead of
    // here.
    if (name == "music_main" || name == "win" || name == "lost") return renderJingle(name);
    return voiceEffect(name);
}

}  // namespace soundgen
