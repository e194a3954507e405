// A small beat-based sequencer and the composing helpers the songs are written with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp.h"
#include "instruments.h"

namespace soundgen {

struct NoteEvent {
    double beat;
    double beats;
    double midi;
    double velocity;
};

struct Part {
    Instrument instrument;
    double gain = 1.0;
    double pan = 0.0;   // -1 left .. 1 right
    double send = 0.2;  // share sent to the room
    double legato = 0.92;
    std::vector<NoteEvent> notes;
};

struct DrumHit {
    double beat;
    Drum drum;
    double velocity;
};

struct Arrangement {
    double bpm = 120.0;
    double lengthBeats = 0.0;
    uint64_t seed = 1;
    double roomSize = 0.6;
    double roomDamping = 0.5;
    double roomWet = 1.0;
    double echoBeats = 0.0;  // 0: no echo
    double echoFeedback = 0.3;
    double echoMix = 0.0;
    double drumGain = 1.0;
    double drumSend = 0.1;
    std::vector<Part> parts;
    std::vector<DrumHit> drums;
};

// Exactly lengthBeats long; whatever rings past the end continues at the start,
// so the file loops without a seam.
Stereo renderLoop(const Arrangement& arrangement);
// Plays once and keeps tailSeconds of decay after the last beat.
Stereo renderOnce(const Arrangement& arrangement, double tailSeconds);
Mono downmix(const Stereo& stereo);

// Scale degrees to notes. Degree 0 is the tonic; degrees beyond 6 climb octaves.
struct Key {
    int root;  // MIDI note of degree 0
    std::array<int, 7> steps;
    int midi(int degree) const;
};

inline constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
inline constexpr std::array<int, 7> kPhrygianDominant = {0, 1, 4, 5, 7, 8, 10};

struct ChordSpan {
    double beat;
    double beats;
    int degree;  // triad built on this scale degree
};

// A song is a sequence of sections (one letter each) of `barsPerSection` bars, every
// section letter with its own chord per bar and its own melody.
struct Form {
    Key key;
    int beatsPerBar = 4;
    int barsPerSection = 4;
    std::string sections;                                         // e.g. "AABA"
    std::vector<std::pair<char, std::vector<int>>> progressions;  // degree per bar
    std::vector<ChordSpan> chordsTimeline() const;
    double lengthBeats() const;
    int stepsPerBar() const { return beatsPerBar * 4; }
};

// Melody per section letter, written on a sixteenth grid: each rhythm string is a bar,
// 'x' starts a note, '-' holds it, '.' rests. The second half of every section echoes
// the first bar's motif on the new chord and ends on a chord tone.
void addMelody(Part& part, const Form& form, const std::vector<std::string>& rhythms, int lowDegree,
               int highDegree, Rng& rng, const std::string& onlySections = "");

// Bass line from a per-bar pattern: R root, 3 third, 5 fifth, 8 octave, '-' hold, '.' rest;
// lower-case letters are softer.
void addBass(Part& part, const Form& form, const std::string& pattern, int octaveRoot,
             const std::string& onlySections = "");

// Chord stabs ('x' starts, '-' holds) voiced close to `centre`, moving smoothly.
void addChords(Part& part, const Form& form, const std::string& pattern, int centre,
               double velocity, const std::string& onlySections = "");

// Broken chords: each 'x' plays the next chord tone, climbing `span` tones and back.
void addArpeggio(Part& part, const Form& form, const std::string& pattern, int lowNote, int span,
                 double velocity, const std::string& onlySections = "");

// Drum grid per bar; 'X' accent, 'x' normal, 'o' ghost, '.' nothing.
void addDrums(Arrangement& arrangement, const Form& form, Drum drum, const std::string& pattern,
              const std::string& onlySections = "");
// A short roll over the last beat of every section, and a cymbal on each section's downbeat.
void addFills(Arrangement& arrangement, const Form& form, Drum roll, bool crash);

}  // namespace soundgen
