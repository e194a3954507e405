// Pitched instruments and a drum kit, each rendering one note into a fresh buffer.
#pragma once

#include "dsp.h"

namespace soundgen {

enum class Instrument {
    Pluck,  // nylon-string guitar
    Oud,    // brighter, twangy plucked lute
    Marimba,
    Bell,  // glassy FM bell
    MusicBox,
    EPiano,
    Flute,
    SquareLead,  // chiptune lead
    SawLead,
    Pad,
    WarmBass,
    SynthBass,
    PizzBass,
    Brass,
    Accordion,
};

enum class Drum {
    Kick,
    Snare,
    HatClosed,
    HatOpen,
    Clap,
    Shaker,
    Rim,
    Crash,
    Tom,
    Dum,  // hand drum, low open stroke
    Tek,  // hand drum, sharp rim stroke
    Brush,
    Triangle,
};

// velocity 0..1; gate is how long the key is held, the buffer includes the release.
Mono renderNote(Instrument instrument, double hz, double gate, double velocity, Rng& rng);
Mono renderDrum(Drum drum, double velocity, Rng& rng);

}  // namespace soundgen
