// Little cartoon voices made from a buzzing source shaped by vowel formants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsp.h"

namespace soundgen {

// Who is speaking: the same words sound different from a marble and from the hero.
struct Timbre {
    double baseHz = 440.0;
    double formantScale = 1.3;  // small creatures have short throats, so high formants
    double breath = 0.05;
    double vibratoRate = 6.0;
    double vibratoSemitones = 0.2;
    double roughness = 0.0;  // growl from a subharmonic, for screams
    uint64_t seed = 1;
};

// One sound of an utterance. Pitch is in semitones from the timbre's base, gliding
// from the first to the second value over the phone.
struct Phone {
    std::string sound;  // vowels a e i o u ae uh; n m l r w y h; t k p s th; "-" silence
    double seconds;
    double pitchFrom = 0.0;
    double pitchTo = 0.0;
    double loudness = 1.0;
};

Mono speak(const Timbre& timbre, const std::vector<Phone>& phones);

}  // namespace soundgen
