/*
 * Turns a song form (key, sections, chord degrees) into timed notes and drum hits, then renders
 * those to stereo samples. The add functions expand the form into a chord timeline or a bar grid
 * and append events, timed in beats, to a Part or an Arrangement. They have to run before a
 * renderer, which mixes every event into a Bus and then runs echo and reverb over its send
 * channels. Noise seeds come from an event's position in its list, so the order in which events
 * are appended affects the sound as well as the beats they carry.
 */
#include "sequencer.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace soundgen {
namespace {

// Rounds towards minus infinity, where plain C++ division rounds towards zero; b must be positive.
// floorDiv(-1, 7) is -((1 + 6) / 7) = -1, so a degree just below the tonic lands in the octave
// below.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Stays in 0..6 for negative degrees too, so it can index a scale: -1 gives -1 + 7 = 6.
int mod7(int degree) {
    return degree - 7 * floorDiv(degree, 7);
}

// An empty filter lets every section through; otherwise each character of it is one allowed
// section letter.
bool inSections(const std::string& only, char letter) {
    return only.empty() || only.find(letter) != std::string::npos;
}

// The first entry for a letter wins. The reference points into the form, so the form must outlive
// it. A section letter without chords throws rather than leaving a silent gap.
const std::vector<int>& progressionOf(const Form& form, char letter) {
    for (const auto& [l, degrees] : form.progressions) {
        if (l == letter) return degrees;
    }
    throw std::runtime_error(std::string("no chords for section ") + letter);
}

// The timeline must not be empty, since a beat outside every span falls back to the last chord.
// The small tolerance moves both edges equally, so a beat that rounding leaves just short of a
// chord change still gets the new chord.
int chordAt(const std::vector<ChordSpan>& chords, double beat) {
    for (const ChordSpan& c : chords) {
        if (beat >= c.beat - 1e-9 && beat < c.beat + c.beats - 1e-9) return c.degree;
    }
    return chords.back().degree;
}

// Counts scale steps above the chord's root, ignoring octaves: 0, 2 and 4 are root, third and
// fifth. Degree 8 over chord 4 gives 4, the fifth.
bool isChordTone(int degree, int chord) {
    const int d = mod7(degree - chord);
    return d == 0 || d == 2 || d == 4;
}

// Rhythm string -> (step, length in steps) of every onset.
std::vector<std::pair<int, int>> onsets(const std::string& rhythm) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < static_cast<int>(rhythm.size()); ++i) {
        // A '-' that follows no onset is skipped like a rest. "x--.x-" gives (0, 3) and (4, 2).
        if (rhythm[i] != 'x' && rhythm[i] != 'X') continue;
        int len = 1;
        while (i + len < static_cast<int>(rhythm.size()) && rhythm[i + len] == '-') ++len;
        out.emplace_back(i, len);
    }
    return out;
}

// Equal-power panning, together with panRight: the squares of the two gains add up to 1. Centre
// gives about 0.71 on each side, and -1 gives 1 left and 0 right.
double panLeft(double pan) {
    return std::cos((pan + 1.0) * kPi / 4.0);
}
double panRight(double pan) {
    return std::sin((pan + 1.0) * kPi / 4.0);
}

// Spreads the kit around the centre, where unlisted drums stay. A pan of 0.3 becomes gains of
// about 0.52 left and 0.85 right.
double drumPan(Drum d) {
    switch (d) {
        case Drum::HatClosed:
        case Drum::HatOpen:
            return 0.3;
        case Drum::Shaker:
            return -0.35;
        case Drum::Triangle:
            return 0.4;
        case Drum::Tek:
            return 0.2;
        case Drum::Rim:
            return -0.2;
        case Drum::Crash:
            return -0.25;
        case Drum::Brush:
            return 0.15;
        default:
            return 0.0;
    }
}

// The four channels share one length. The sends carry the panned signal scaled by the send share,
// and renderWet reads them without changing them.
struct Bus {
    Mono left, right, sendL, sendR;
};

// Writes every note and hit into the bus; with wrap, positions past the end fold back.
void renderDry(const Arrangement& a, std::size_t length, bool wrap, Bus& bus) {
    bus.left.assign(length, 0.0f);
    bus.right.assign(length, 0.0f);
    bus.sendL.assign(length, 0.0f);
    bus.sendR.assign(length, 0.0f);
    const double samplesPerBeat = 60.0 / a.bpm * kRate;
    auto place = [&](const Mono& sound, double beat, double gain, double pan, double send) {
        // Rounded from the absolute beat, so rounding errors don't add up along the song. Beats
        // must not be negative, because the index is unsigned.
        const std::size_t start = static_cast<std::size_t>(std::llround(beat * samplesPerBeat));
        const double gl = panLeft(pan) * gain, gr = panRight(pan) * gain;
        for (std::size_t i = 0; i < sound.size(); ++i) {
            std::size_t at = start + i;
            if (at >= length) {
                if (!wrap) break;
                // Modulo rather than one subtraction, so a sound longer than the whole loop can
                // fold round several times.
                at %= length;
            }
            bus.left[at] += static_cast<float>(sound[i] * gl);
            bus.right[at] += static_cast<float>(sound[i] * gr);
            bus.sendL[at] += static_cast<float>(sound[i] * gl * send);
            bus.sendR[at] += static_cast<float>(sound[i] * gr * send);
        }
    };
    for (std::size_t p = 0; p < a.parts.size(); ++p) {
        const Part& part = a.parts[p];
        for (std::size_t n = 0; n < part.notes.size(); ++n) {
            const NoteEvent& note = part.notes[n];
            // Each note has its own seed so editing one part leaves the others' noise alone.
            Rng rng(a.seed * 1000003ull + p * 7919ull + n);
            // Beats become seconds, shortened by legato: one beat at 120 bpm with legato 0.92 is
            // held for 0.46 s.
            const double gate = note.beats * 60.0 / a.bpm * part.legato;
            const Mono sound =
                renderNote(part.instrument, midiToHz(note.midi), gate, note.velocity, rng);
            place(sound, note.beat, part.gain, part.pan, part.send);
        }
    }
    for (std::size_t h = 0; h < a.drums.size(); ++h) {
        const DrumHit& hit = a.drums[h];
        // Seeded by list position, so inserting a hit changes the seed of those after it,
        // whichever drum they use.
        Rng rng(a.seed * 2000003ull + h);
        place(renderDrum(hit.drum, hit.velocity, rng), hit.beat, a.drumGain, drumPan(hit.drum),
              a.drumSend);
    }
}

// Room and echo. Looping songs run the effect over the loop twice and keep the second
// pass, so the tail that leaves the end is the one that enters the start.
void renderWet(const Arrangement& a, Bus& bus, bool loop) {
    const std::size_t length = bus.left.size();
    Reverb room(a.roomSize, a.roomDamping);
    const std::size_t echoLength =
        a.echoBeats > 0.0
            ? static_cast<std::size_t>(std::llround(a.echoBeats * 60.0 / a.bpm * kRate))
            : 0;
    // At least one sample long, so the buffers are never empty even when the echo is off.
    Mono echoL(std::max<std::size_t>(echoLength, 1), 0.0f), echoR = echoL;
    std::size_t echoPos = 0;
    Mono outL = bus.left, outR = bus.right;
    // A loop starts at pass 0, which only fills the echo and reverb state; pass 1 adds to the
    // output. A single play starts at pass 1, from silence. Room, echo buffers and echoPos must
    // not be reset between passes, or the tail would be lost at the seam.
    for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
        for (std::size_t i = 0; i < length; ++i) {
            float inL = bus.sendL[i], inR = bus.sendR[i];
            float echoOutL = 0.0f, echoOutR = 0.0f;
            if (echoLength > 0) {
                // Read before the slot is overwritten below, which makes the delay exactly
                // echoLength samples.
                echoOutL = echoL[echoPos];
                echoOutR = echoR[echoPos];
                // Ping-pong: each repeat swaps sides.
                echoL[echoPos] = static_cast<float>(inR + echoOutR * a.echoFeedback);
                // The inputs cross as well as the feedback, so a sound sent on the left is first
                // repeated on the right.
                echoR[echoPos] = static_cast<float>(inL + echoOutL * a.echoFeedback);
                if (++echoPos == echoLength) echoPos = 0;
            }
            float wetL = 0.0f, wetR = 0.0f;
            // Half of the echo also feeds the room, so the repeats get reverb of their own.
            room.process(inL + 0.5f * echoOutL, inR + 0.5f * echoOutR, wetL, wetR);
            if (pass == 1) {
                outL[i] += static_cast<float>(wetL * a.roomWet + echoOutL * a.echoMix);
                outR[i] += static_cast<float>(wetR * a.roomWet + echoOutR * a.echoMix);
            }
        }
    }
    // The outputs began as copies of the dry channels, so this replaces dry with dry plus wet.
    bus.left = std::move(outL);
    bus.right = std::move(outR);
}

}  // namespace

// Whole octaves come from floorDiv and the scale step from mod7. In a major key with root 60,
// degree -1 is 60 - 12 + 11 = 59 and degree 8 is 60 + 12 + 2 = 74.
int Key::midi(int degree) const {
    return root + 12 * floorDiv(degree, 7) + steps[mod7(degree)];
}

std::vector<ChordSpan> Form::chordsTimeline() const {
    std::vector<ChordSpan> out;
    const double sectionBeats = static_cast<double>(barsPerSection) * beatsPerBar;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const std::vector<int>& degrees = progressionOf(*this, sections[s]);
        // Chords share the section evenly whatever their number: two chords over four bars of four
        // beats last 8 beats each.
        const double span = sectionBeats / degrees.size();
        for (std::size_t c = 0; c < degrees.size(); ++c) {
            out.push_back({s * sectionBeats + c * span, span, degrees[c]});
        }
    }
    return out;
}

// The renderers read Arrangement::lengthBeats instead, so that field has to be set separately.
double Form::lengthBeats() const {
    return static_cast<double>(sections.size()) * barsPerSection * beatsPerBar;
}

// Composes each section letter once, at its first appearance, and replays it whenever the letter
// returns. The result depends on the state of rng and on how many numbers are drawn from it.
// Rhythms must not be empty, and a range of at least seven degrees ensures that every chord root
// can be reached.
void addMelody(Part& part, const Form& form, const std::vector<std::string>& rhythms, int lowDegree,
               int highDegree, Rng& rng, const std::string& onlySections) {
    const std::vector<ChordSpan> timeline = form.chordsTimeline();
    const double sectionBeats = static_cast<double>(form.barsPerSection) * form.beatsPerBar;
    std::map<char, std::vector<NoteEvent>> written;  // relative to the section start
    // Starts mid-range and then follows the last composed note, also into the next new section.
    // Replayed sections leave it alone.
    int current = (lowDegree + highDegree) / 2;

    for (std::size_t s = 0; s < form.sections.size(); ++s) {
        const char letter = form.sections[s];
        if (!inSections(onlySections, letter)) continue;
        const double sectionStart = s * sectionBeats;
        auto found = written.find(letter);
        if (found == written.end()) {
            std::vector<NoteEvent> notes;
            std::vector<std::string> bars(form.barsPerSection);
            for (int b = 0; b < form.barsPerSection; ++b) {
                bars[b] = rhythms[rng.range(0, static_cast<int>(rhythms.size()) - 1)];
            }
            // Bar 3 echoes bar 1 (a motif, then its answer).
            if (form.barsPerSection >= 3) bars[2] = bars[0];
            std::vector<int> firstBarDegrees;
            for (int b = 0; b < form.barsPerSection; ++b) {
                const auto hits = onsets(bars[b]);
                const bool echo = b == 2 && firstBarDegrees.size() == hits.size();
                // Distance between the chords that open bars 3 and 1. Moving from chord 0 to chord
                // 4 shifts the motif 0, 2, 4 to 4, 6, 8.
                const int shift = echo ? chordAt(timeline, sectionStart + 2.0 * form.beatsPerBar) -
                                             chordAt(timeline, sectionStart)
                                       : 0;
                for (std::size_t h = 0; h < hits.size(); ++h) {
                    const auto [step, len] = hits[h];
                    const double beat = b * form.beatsPerBar + step / 4.0;
                    const int chord = chordAt(timeline, sectionStart + beat);
                    const bool strong = step % 4 == 0;
                    // The section's final note, provided its last bar has an onset. It restricts
                    // only freshly chosen notes, not echoed ones.
                    const bool last = b == form.barsPerSection - 1 && h + 1 == hits.size();
                    int degree = 0;
                    if (echo) {
                        // Folded by octaves into the range: with a top of 7, degree 8 becomes 1.
                        // In a range narrower than seven degrees the second loop can lift it above
                        // the top again.
                        degree = firstBarDegrees[h] + shift;
                        while (degree > highDegree) degree -= 7;
                        while (degree < lowDegree) degree += 7;
                    } else {
                        // The lowest score wins. With range 0..7, chord 0, current degree 2 and a
                        // strong beat, staying costs 1.4 + 0.2 = 1.6, degree 4 costs 2 + 0.2 = 2.2
                        // and degree 3, no chord tone, costs 1 + 6 = 7, before the random share.
                        double best = 1e9;
                        for (int d = lowDegree; d <= highDegree; ++d) {
                            const bool tone = isChordTone(d, chord);
                            // The closing note must be the chord's root, in whichever octave
                            // scores best.
                            if (last && !(tone && mod7(d - chord) == 0)) continue;
                            const int leap = std::abs(d - current);
                            double score = leap + (leap > 4 ? 3.0 : 0.0);
                            if (strong && !tone) score += 6.0;
                            if (!strong && tone) score -= 0.3;
                            if (d == current) score += 1.4;
                            score += 0.2 * std::abs(d - (lowDegree + highDegree) / 2);
                            // Drawn once per candidate, so changing the range also changes every
                            // later random choice.
                            score += rng.uniform() * 1.8;
                            if (score < best) {
                                best = score;
                                degree = d;
                            }
                        }
                    }
                    if (b == 0) firstBarDegrees.push_back(degree);
                    current = degree;
                    const double velocity = 0.72 + (strong ? 0.15 : 0.0) + 0.1 * rng.uniform();
                    notes.push_back(
                        {beat, len / 4.0, static_cast<double>(form.key.midi(degree)), velocity});
                }
            }
            // Stored relative to the section start, so the same notes can be shifted to each place
            // where the letter occurs.
            found = written.emplace(letter, std::move(notes)).first;
        }
        for (const NoteEvent& n : found->second) {
            part.notes.push_back({sectionStart + n.beat, n.beats, n.midi, n.velocity});
        }
    }
}

void addBass(Part& part, const Form& form, const std::string& pattern, int octaveRoot,
             const std::string& onlySections) {
    const std::vector<ChordSpan> timeline = form.chordsTimeline();
    const int steps = form.stepsPerBar();
    const int bars = static_cast<int>(form.sections.size()) * form.barsPerSection;
    // Counts whole bars only, and the pattern repeats over them; leftover characters are ignored.
    // The pattern needs at least one full bar, because barPattern is indexed up to steps.
    const int patternBars = std::max(1, static_cast<int>(pattern.size()) / steps);
    for (int bar = 0; bar < bars; ++bar) {
        if (!inSections(onlySections, form.sections[bar / form.barsPerSection])) continue;
        const std::string barPattern = pattern.substr((bar % patternBars) * steps, steps);
        for (int i = 0; i < steps; ++i) {
            const char c = barPattern[i];
            int offset = 0;
            switch (c) {
                case 'R':
                case 'r':
                    offset = 0;
                    break;
                case '3':
                    offset = 2;
                    break;
                case '5':
                    offset = 4;
                    break;
                case '8':
                    offset = 7;
                    break;
                default:
                    // Continues the loop over steps. A '-' ends up here too, having already been
                    // counted in the length of its note.
                    continue;
            }
            int len = 1;
            while (i + len < steps && barPattern[i + len] == '-') ++len;
            const double beat = bar * form.beatsPerBar + i / 4.0;
            const int chord = chordAt(timeline, beat);
            // Only the root is folded into the octave starting at octaveRoot. In a major key on
            // 60, chord 4 is 67, which becomes 43 for octaveRoot 36.
            int root = form.key.midi(chord);
            while (root < octaveRoot) root += 12;
            while (root >= octaveRoot + 12) root -= 12;
            // Adding the interval afterwards keeps third, fifth and octave above the root, even
            // past that octave: a '5' on the 43 above gives 43 + 74 - 67 = 50.
            const int note = root + form.key.midi(chord + offset) - form.key.midi(chord);
            const double velocity = c == 'r' ? 0.55 : (i == 0 ? 0.95 : 0.8);
            part.notes.push_back({beat, len / 4.0, static_cast<double>(note), velocity});
        }
    }
}

// Chord tones with low included and high excluded, in rising order. The search runs from two
// octaves below the chord's root to three above, so a window beyond that yields nothing. In a
// major key on 60, chord 0 within 54..66 gives 55, 60, 64.
static std::vector<int> chordTonesNear(const Key& key, int chord, int low, int high) {
    std::vector<int> out;
    for (int d = chord - 14; d <= chord + 21; ++d) {
        if (!isChordTone(d, chord)) continue;
        const int m = key.midi(d);
        if (m >= low && m < high) out.push_back(m);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The pitch window is the same for every chord, so chords change inversion instead of jumping with
// their roots, and no previous voicing has to be remembered.
void addChords(Part& part, const Form& form, const std::string& pattern, int centre,
               double velocity, const std::string& onlySections) {
    const std::vector<ChordSpan> timeline = form.chordsTimeline();
    const int steps = form.stepsPerBar();
    const int bars = static_cast<int>(form.sections.size()) * form.barsPerSection;
    const int patternBars = std::max(1, static_cast<int>(pattern.size()) / steps);
    for (int bar = 0; bar < bars; ++bar) {
        if (!inSections(onlySections, form.sections[bar / form.barsPerSection])) continue;
        const std::string barPattern = pattern.substr((bar % patternBars) * steps, steps);
        for (const auto& [step, len] : onsets(barPattern)) {
            const double beat = bar * form.beatsPerBar + step / 4.0;
            // One of each chord tone inside the octave around the centre: close voicing.
            for (int m :
                 chordTonesNear(form.key, chordAt(timeline, beat), centre - 6, centre + 6)) {
                // An accent is 15% louder and is not capped here, so a velocity of 0.9 becomes
                // 1.035.
                const double v = velocity * (barPattern[step] == 'X' ? 1.15 : 1.0);
                part.notes.push_back({beat, len / 4.0, static_cast<double>(m), v});
            }
        }
    }
}

void addArpeggio(Part& part, const Form& form, const std::string& pattern, int lowNote, int span,
                 double velocity, const std::string& onlySections) {
    const std::vector<ChordSpan> timeline = form.chordsTimeline();
    const int steps = form.stepsPerBar();
    const int bars = static_cast<int>(form.sections.size()) * form.barsPerSection;
    const int patternBars = std::max(1, static_cast<int>(pattern.size()) / steps);
    for (int bar = 0; bar < bars; ++bar) {
        if (!inSections(onlySections, form.sections[bar / form.barsPerSection])) continue;
        const std::string barPattern = pattern.substr((bar % patternBars) * steps, steps);
        // Restarts at the lowest tone in every bar but keeps counting when the chord changes
        // within a bar.
        int index = 0;
        for (const auto& [step, len] : onsets(barPattern)) {
            const double beat = bar * form.beatsPerBar + step / 4.0;
            std::vector<int> tones =
                chordTonesNear(form.key, chordAt(timeline, beat), lowNote, lowNote + 36);
            // The minimum matters because a larger resize would pad with note 0. Span must be at
            // least 1, since tones[pos] needs an entry.
            tones.resize(std::min<std::size_t>(tones.size(), span));
            // Up and back down without repeating the turning points.
            const int cycle = std::max(1, 2 * static_cast<int>(tones.size()) - 2);
            int pos = index % cycle;
            // Mirrors the second half of the cycle: four tones give a cycle of 6, and positions 4
            // and 5 become 2 and 1, so the order is 0, 1, 2, 3, 2, 1.
            if (pos >= static_cast<int>(tones.size())) pos = cycle - pos;
            const double v = velocity * (step % 4 == 0 ? 1.0 : 0.8);
            part.notes.push_back({beat, len / 4.0, static_cast<double>(tones[pos]), v});
            ++index;
        }
    }
}

// Tiles the pattern over the bars as addBass does, but hits have no length, so '-' means nothing
// here. Call it once per drum; the hits add up in the arrangement.
void addDrums(Arrangement& arrangement, const Form& form, Drum drum, const std::string& pattern,
              const std::string& onlySections) {
    const int steps = form.stepsPerBar();
    const int bars = static_cast<int>(form.sections.size()) * form.barsPerSection;
    const int patternBars = std::max(1, static_cast<int>(pattern.size()) / steps);
    for (int bar = 0; bar < bars; ++bar) {
        if (!inSections(onlySections, form.sections[bar / form.barsPerSection])) continue;
        const std::string barPattern = pattern.substr((bar % patternBars) * steps, steps);
        for (int i = 0; i < steps; ++i) {
            double v = 0.0;
            switch (barPattern[i]) {
                case 'X':
                    v = 1.0;
                    break;
                case 'x':
                    v = 0.75;
                    break;
                case 'o':
                    v = 0.4;
                    break;
                default:
                    continue;
            }
            arrangement.drums.push_back({bar * form.beatsPerBar + i / 4.0, drum, v});
        }
    }
}

// Covers every section, including the last, whose roll leads back into the start of a loop.
void addFills(Arrangement& arrangement, const Form& form, Drum roll, bool crash) {
    const double sectionBeats = static_cast<double>(form.barsPerSection) * form.beatsPerBar;
    for (std::size_t s = 0; s < form.sections.size(); ++s) {
        const double start = s * sectionBeats;
        if (crash) arrangement.drums.push_back({start, Drum::Crash, 0.8});
        const double end = start + sectionBeats;
        for (int i = 0; i < 4; ++i) {
            // Four sixteenths growing louder: a 16-beat section gets hits at 15, 15.25, 15.5 and
            // 15.75 with velocities 0.45, 0.6, 0.75 and 0.9.
            arrangement.drums.push_back({end - 1.0 + i * 0.25, roll, 0.45 + 0.15 * i});
        }
    }
}

Stereo renderLoop(const Arrangement& arrangement) {
    const std::size_t length = static_cast<std::size_t>(
        std::llround(arrangement.lengthBeats * 60.0 / arrangement.bpm * kRate));
    Bus bus;
    // The dry pass must come first: it sizes the bus and fills the sends that renderWet works
    // from.
    renderDry(arrangement, length, true, bus);
    renderWet(arrangement, bus, true);
    return {std::move(bus.left), std::move(bus.right)};
}

Stereo renderOnce(const Arrangement& arrangement, double tailSeconds) {
    // The tail is part of the buffer, so echo and reverb keep running through it. Sound that
    // reaches past its end is cut off, not wrapped.
    const std::size_t length = static_cast<std::size_t>(
        std::llround((arrangement.lengthBeats * 60.0 / arrangement.bpm + tailSeconds) * kRate));
    Bus bus;
    renderDry(arrangement, length, false, bus);
    renderWet(arrangement, bus, false);
    return {std::move(bus.left), std::move(bus.right)};
}

// Averages the sides, so the mono peak can't exceed the louder channel. The right channel must be
// at least as long as the left, which sets the length.
Mono downmix(const Stereo& stereo) {
    Mono out(stereo.left.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = 0.5f * (stereo.left[i] + stereo.right[i]);
    }
    return out;
}

}  // namespace soundgen
