// The background music and the short musical effects, written with the sequencer.
#include "songs.h"

#include <stdexcept>

#include "sequencer.h"

namespace soundgen {
namespace {

// Sets only the four mix values; notes, legato and the rest keep Part's own defaults until the
// caller fills them in.
Part part(Instrument instrument, double gain, double pan, double send) {
    Part p;
    p.instrument = instrument;
    p.gain = gain;
    p.pan = pan;
    p.send = send;
    return p;
}

// Memoryless saturation keeps the loop seamless (no limiter state to carry over the end).
Stereo master(Stereo mix) {
    // Scaling to full level first gives every song the same drive into the curve below; without it
    // a quiet mix would be saturated less than a loud one.
    normalizePeak(mix, 1.0);
    for (Mono* ch : {&mix.left, &mix.right}) {
        // Dividing by tanh(1.3) keeps full scale at 1.0 while lifting quieter samples: 0.5 becomes
        // about 0.66. The result depends on the current sample alone, so the last and first
        // samples of a loop are treated alike.
        for (float& s : *ch) s = static_cast<float>(std::tanh(1.3 * s) / std::tanh(1.3));
    }
    normalizePeak(mix, 0.89);
    return mix;
}

// Main menu: bright and bouncy, marimba tune over strummed guitar.
Stereo menuTheme() {
    // Each letter in the order string needs its own entry in the chord map, with one chord for
    // each of the section's four bars. Chord numbers count scale degrees from zero, so {0, 5, 3,
    // 4} in a major key is I, vi, IV, V. Six sections of four 4-beat bars make 96 beats, or 48
    // seconds at 120 bpm.
    Form form{{60, kMajor},
              4,
              4,
              "AABACA",
              {{'A', {0, 5, 3, 4}}, {'B', {3, 4, 2, 5}}, {'C', {5, 3, 0, 4}}}};
    Arrangement a;
    a.bpm = 120;
    a.lengthBeats = form.lengthBeats();
    a.seed = 101;
    a.roomSize = 0.55;
    a.drumGain = 0.75;
    // Rng takes its seed here, so a.seed has to be set first. The fixed seed makes the generated
    // tune repeatable, and a new number gives a different melody even when the rhythms stay the
    // same.
    Rng rng(a.seed);
    Part lead = part(Instrument::Marimba, 0.55, 0.1, 0.25);
    // The final string names the sections this part plays in. The marimba has A and C and the
    // flute below has B, so in AABACA the flute takes over the tune for the third section only.
    addMelody(lead, form,
              {"x-x-x-..x-x-x---", "x---x-x-x---x-x-", "x-xxx---x-x-x-..", "x-----x-x-x-x---"}, 7,
              16, rng, "AC");
    Part flute = part(Instrument::Flute, 0.45, -0.15, 0.3);
    addMelody(flute, form, {"x-------x---x---", "x---x---x-------", "x-----x-x-------"}, 7, 14, rng,
              "B");
    Part guitar = part(Instrument::Pluck, 0.22, -0.35, 0.2);
    addChords(guitar, form, "..x-..x-..x-..x-", 62, 0.7);
    Part pad = part(Instrument::Pad, 0.16, 0.3, 0.4);
    addChords(pad, form, "x---------------", 64, 0.6, "BC");
    pad.legato = 1.0;  // each chord held across the bar
    Part bass = part(Instrument::WarmBass, 0.55, 0.0, 0.05);
    addBass(bass, form, "R-----R-5---R-8-", 36);
    // Drums are added straight to the arrangement rather than to a Part, so their level comes from
    // a.drumGain and they do not appear in the parts list.
    addDrums(a, form, Drum::Kick, "X.......x.x.....");
    addDrums(a, form, Drum::Snare, "....X.......X...");
    addDrums(a, form, Drum::HatClosed, "x.o.x.o.x.o.x.oo");
    addDrums(a, form, Drum::Shaker, "..x...x...x...x.", "BC");
    addFills(a, form, Drum::Snare, true);
    // The braces copy each part, so notes and settings such as legato must be complete by now;
    // later changes to the local variables would not reach the arrangement.
    a.parts = {lead, flute, guitar, pad, bass};
    return master(renderLoop(a));
}

// Shop: a cheeky bossa with muted brass and electric piano stabs.
Stereo shopTheme() {
    // The order ends on B, whose last chord is 4, the dominant. That pulls back to the 0 chord
    // opening A when the loop wraps.
    Form form{{65, kMajor}, 4, 4, "AABAAB", {{'A', {0, 3, 1, 4}}, {'B', {2, 5, 1, 4}}}};
    Arrangement a;
    a.bpm = 126;
    a.lengthBeats = form.lengthBeats();
    a.seed = 202;
    a.roomSize = 0.45;
    a.drumGain = 0.7;
    Rng rng(a.seed);
    // Brass and marimba trade the tune, brass in A and marimba in B, and the clap joins only in B
    // to mark the change.
    Part lead = part(Instrument::Brass, 0.42, 0.15, 0.25);
    addMelody(lead, form,
              {"x--x--x-..x-x---", "..x-x-x-x--x----", "x-x-..x-x-x-x-..", "x--x--x---x-x---"}, 0,
              9, rng, "A");
    Part marimba = part(Instrument::Marimba, 0.5, -0.2, 0.25);
    addMelody(marimba, form, {"x-xxx-x-x-xxx-..", "x-x-x-x-x---x-x-", "xxx-x-x-xxx-x---"}, 7, 14,
              rng, "B");
    Part keys = part(Instrument::EPiano, 0.2, -0.3, 0.2);
    addChords(keys, form, "..x-..x-..x..x-.", 64, 0.7);
    Part bass = part(Instrument::PizzBass, 0.7, 0.0, 0.05);
    addBass(bass, form, "R-..5-..R-.35-8.", 36);
    addDrums(a, form, Drum::Kick, "X..x....X..x....");
    addDrums(a, form, Drum::Rim, "x..x..x...x..x..");
    addDrums(a, form, Drum::Shaker, "xoxoxoxoxoxoxoxo");
    addDrums(a, form, Drum::Clap, "....x.......x...", "B");
    addFills(a, form, Drum::Rim, false);
    a.parts = {lead, marimba, keys, bass};
    return master(renderLoop(a));
}

// Costume room: a music-box waltz with an oom-pah-pah accordion.
Stereo costumeTheme() {
    // Three beats to the bar here, so a one-bar pattern has 12 steps instead of 16. Patterns
    // written for the other songs would not line up with these bars.
    Form form{{67, kMajor},
              3,
              4,
              "AABAABCA",
              {{'A', {0, 3, 4, 0}}, {'B', {5, 1, 4, 4}}, {'C', {3, 0, 1, 4}}}};
    Arrangement a;
    a.bpm = 140;
    a.lengthBeats = form.lengthBeats();
    a.seed = 303;
    a.roomSize = 0.6;
    a.drumGain = 0.6;
    Rng rng(a.seed);
    Part box = part(Instrument::MusicBox, 0.6, 0.2, 0.35);
    addMelody(box, form,
              {"x---x---x---", "x-----x-x---", "x---x-x-x-x-", "x-x-x-x-x---", "x-------x---"}, 7,
              15, rng);
    Part accordion = part(Instrument::Accordion, 0.16, -0.25, 0.15);
    // At four steps a beat, the chords fall on steps 4 and 8, which are beats two and three. The
    // bass takes beat one, and together they make the oom-pah-pah.
    addChords(accordion, form, "....x-..x-..", 62, 0.8);
    Part bass = part(Instrument::PizzBass, 0.7, 0.0, 0.05);
    // This pattern is 24 steps, two bars long, so the bass alternates between R in one bar and 5
    // in the next.
    addBass(bass, form, "R-----------5-----------", 38);
    addDrums(a, form, Drum::Brush, "x...o...o...");
    // One struck bar plus 36 rests makes 48 steps, or four 12-step bars, so the triangle sounds
    // once at the head of a section instead of in every bar.
    addDrums(a, form, Drum::Triangle, "x-----------" + std::string(36, '.'), "BC");
    a.parts = {box, accordion, bass};
    return master(renderLoop(a));
}

// Forest stage: a lilting flute over finger-picked guitar, woodblock and shaker.
Stereo forestTheme() {
    Form form{{62, kMajor}, 4, 4, "AABAB", {{'A', {0, 4, 5, 3}}, {'B', {1, 3, 0, 4}}}};
    Arrangement a;
    a.bpm = 100;
    a.lengthBeats = form.lengthBeats();
    a.seed = 404;
    a.roomSize = 0.7;
    a.drumGain = 0.55;
    // The echo time is in beats and so follows the tempo: 0.75 of a beat at 100 bpm is 0.45
    // seconds.
    a.echoBeats = 0.75;
    a.echoMix = 0.25;
    Rng rng(a.seed);
    Part flute = part(Instrument::Flute, 0.5, 0.1, 0.35);
    addMelody(flute, form,
              {"x-----x-x---x---", "x---x---x-x-x---", "x-------x-----x-", "x--x--x-x-------"}, 4,
              12, rng);
    flute.legato = 0.98;
    Part guitar = part(Instrument::Pluck, 0.3, -0.3, 0.25);
    addArpeggio(guitar, form, "x.x.x.x.x.x.x.x.", 50, 6, 0.7);
    Part pad = part(Instrument::Pad, 0.12, 0.35, 0.5);
    addChords(pad, form, "x---------------", 62, 0.5);
    pad.legato = 1.0;
    Part bass = part(Instrument::WarmBass, 0.5, 0.0, 0.05);
    addBass(bass, form, "R-------5---r---", 38);
    addDrums(a, form, Drum::Kick, "x.......x.......");
    addDrums(a, form, Drum::Rim, "....x.......x..o");
    addDrums(a, form, Drum::Shaker, "xoooxoooxoooxooo");
    addFills(a, form, Drum::Tom, false);
    a.parts = {flute, guitar, pad, bass};
    return master(renderLoop(a));
}

// Desert stage: an oud in a Phrygian mode over a hand-drum groove and a drone.
Stereo desertTheme() {
    // Section A leaves chord 0 for only one bar in four, and B also ends on it, so the harmony
    // stays close to the home note under the oud.
    Form form{{62, kPhrygianDominant}, 4, 4, "AABAB", {{'A', {0, 0, 1, 0}}, {'B', {3, 3, 1, 0}}}};
    Arrangement a;
    a.bpm = 105;
    a.lengthBeats = form.lengthBeats();
    a.seed = 505;
    a.roomSize = 0.5;
    a.drumGain = 0.8;
    Rng rng(a.seed);
    Part oud = part(Instrument::Oud, 0.55, 0.1, 0.25);
    addMelody(oud, form,
              {"x-xxx---x-x-x---", "xxxxx---x---x-x-", "x---x-xxx---x---", "x-x-x-x-xxxx----"}, 0,
              9, rng);
    Part drone = part(Instrument::Pad, 0.14, -0.3, 0.4);
    drone.legato = 1.0;
    addChords(drone, form, "x---------------", 57, 0.6);
    Part bass = part(Instrument::WarmBass, 0.55, 0.0, 0.05);
    addBass(bass, form, "R--R--R-R-------", 38);
    addDrums(a, form, Drum::Dum, "X.......x.......");
    addDrums(a, form, Drum::Tek, "..x...x.o.o.x.oo");
    addDrums(a, form, Drum::Shaker, "x.x.x.x.x.x.x.x.", "B");
    addFills(a, form, Drum::Tek, false);
    a.parts = {oud, drone, bass};
    return master(renderLoop(a));
}

// Ice stage: slow glassy bells and a music-box shimmer in a wide cold room.
Stereo iceTheme() {
    Form form{{64, kMinor}, 4, 4, "AABA", {{'A', {0, 5, 2, 6}}, {'B', {3, 5, 0, 6}}}};
    Arrangement a;
    a.bpm = 90;
    a.lengthBeats = form.lengthBeats();
    a.seed = 606;
    a.roomSize = 0.9;
    // Damping, wet level and echo feedback are set only in this song; the others keep the
    // Arrangement defaults. Together with the largest roomSize they give the long, bright wash.
    a.roomDamping = 0.2;
    a.roomWet = 1.3;
    a.echoBeats = 0.75;
    a.echoFeedback = 0.4;
    a.echoMix = 0.3;
    a.drumGain = 0.5;
    Rng rng(a.seed);
    Part bell = part(Instrument::Bell, 0.5, 0.15, 0.45);
    addMelody(bell, form,
              {"x-------x---x---", "x-----------x---", "x---x---x-------", "x-------x-x-x---"}, 4,
              12, rng);
    Part shimmer = part(Instrument::MusicBox, 0.22, -0.35, 0.5);
    addArpeggio(shimmer, form, "x.x.x.x.x.x.x.x.", 76, 5, 0.6);
    Part pad = part(Instrument::Pad, 0.2, 0.0, 0.6);
    pad.legato = 1.0;
    addChords(pad, form, "x---------------", 60, 0.6);
    Part bass = part(Instrument::WarmBass, 0.45, 0.0, 0.1);
    addBass(bass, form, "R---------------", 40);
    bass.legato = 1.0;
    addDrums(a, form, Drum::Kick, "x.......o.......");
    addDrums(a, form, Drum::Brush, "....x.......x...");
    addDrums(a, form, Drum::HatClosed, "..o...o...o...o.");
    // As in the waltz, the rests stretch the pattern to four bars: 16 steps plus 48 make 64, with
    // a single strike at the start.
    addDrums(a, form, Drum::Triangle, "x---------------" + std::string(48, '.'));
    a.parts = {bell, shimmer, pad, bass};
    return master(renderLoop(a));
}

// Future stage: synth-wave with a driving octave bass and a chip arpeggio.
Stereo futureTheme() {
    // B holds chord 6 for its last two bars and also closes the form, so the tension resolves on
    // chord 0 as the loop restarts.
    Form form{{57, kMinor}, 4, 4, "AABAB", {{'A', {0, 5, 2, 6}}, {'B', {3, 5, 6, 6}}}};
    Arrangement a;
    a.bpm = 112;
    a.lengthBeats = form.lengthBeats();
    a.seed = 707;
    a.roomSize = 0.6;
    a.echoBeats = 0.75;
    a.echoMix = 0.2;
    a.drumGain = 0.8;
    Rng rng(a.seed);
    Part lead = part(Instrument::SawLead, 0.4, 0.05, 0.3);
    addMelody(lead, form,
              {"x---x---x-x-x---", "x-x-x---x---x-x-", "x-------x-x-x-x-", "x--x--x-x---x---"}, 7,
              15, rng);
    Part arp = part(Instrument::SquareLead, 0.16, -0.35, 0.2);
    addArpeggio(arp, form, "xxxxxxxxxxxxxxxx", 69, 6, 0.6);
    Part pad = part(Instrument::Pad, 0.16, 0.35, 0.4);
    pad.legato = 1.0;
    addChords(pad, form, "x---------------", 62, 0.6);
    Part bass = part(Instrument::SynthBass, 0.45, 0.0, 0.02);
    // R and 8 alternate on every second step, giving eight notes a bar that jump by an octave.
    addBass(bass, form, "R.8.R.8.R.8.R.8.", 33);
    addDrums(a, form, Drum::Kick, "X...X...X...X...");
    addDrums(a, form, Drum::Clap, "....X.......X...");
    addDrums(a, form, Drum::HatClosed, "o.x.o.x.o.x.o.xo");
    addDrums(a, form, Drum::HatOpen, "..x...x...x...x.", "B");
    addFills(a, form, Drum::Snare, true);
    a.parts = {lead, arp, pad, bass};
    return master(renderLoop(a));
}

// Plays the arrangement once instead of looping it, with the tail leaving room for the last notes
// to ring out. Levelling comes before trimming so that the 0.002 threshold means the same for a
// quiet piece as for a loud one.
Mono shortPiece(Arrangement& a, double tail) {
    Mono out = downmix(renderOnce(a, tail));
    normalizePeak(out, 0.89);
    trimTail(out, 0.002);
    return out;
}

// Splash jingle: a marimba run up to a bell-topped "ta-da".
Mono splashJingle() {
    Arrangement a;
    a.bpm = 150;
    a.lengthBeats = 4;
    a.seed = 808;
    a.roomSize = 0.6;
    Part run = part(Instrument::Marimba, 0.6, 0.0, 0.3);
    const int notes[] = {60, 64, 67, 72, 76, 79};
    // Notes are start beat, length in beats, pitch and strength. Six quarter-beat notes fill beats
    // 0 to 1.5, and the two snare hits at 1.5 and 1.75 bridge the gap to the chord on beat 2. The
    // double() cast is required because braces reject a narrowing conversion from int.
    for (int i = 0; i < 6; ++i) run.notes.push_back({i * 0.25, 0.25, double(notes[i]), 0.8});
    Part bell = part(Instrument::Bell, 0.55, 0.0, 0.4);
    bell.notes.push_back({2.0, 2.0, 84, 0.9});
    Part chord = part(Instrument::Pad, 0.3, 0.0, 0.4);
    for (int m : {60, 64, 67, 72}) chord.notes.push_back({2.0, 2.0, double(m), 0.8});
    a.parts = {run, bell, chord};
    a.drums = {{2.0, Drum::Kick, 1.0},
               {2.0, Drum::Crash, 0.7},
               {1.5, Drum::Snare, 0.5},
               {1.75, Drum::Snare, 0.7}};
    return shortPiece(a, 0.8);
}

// Won level: a brass fanfare, triplet pick-up into a held major chord.
Mono winFanfare() {
    Arrangement a;
    a.bpm = 132;
    // Matches the end of the held chord, which starts at beat 2.0 and lasts 1.5; lengthen both
    // together.
    a.lengthBeats = 3.5;
    a.seed = 909;
    Part brass = part(Instrument::Brass, 0.55, 0.0, 0.3);
    const double t = 1.0 / 3.0;
    brass.notes = {{0, t, 67, 0.8},     {t, t, 67, 0.8},     {2 * t, t, 67, 0.85},
                   {1.0, 0.5, 72, 0.9}, {1.5, 0.5, 76, 0.9}, {2.0, 1.5, 79, 1.0}};
    Part harmony = part(Instrument::Brass, 0.35, 0.0, 0.3);
    for (int m : {64, 67, 72}) harmony.notes.push_back({2.0, 1.5, double(m), 0.8});
    Part sparkle = part(Instrument::MusicBox, 0.35, 0.0, 0.4);
    // Stepping the scale index by two climbs in thirds: 0, 2, 4, 6, then 1 and 3 after the wrap at
    // seven. The integer division i / 4 adds an octave exactly where that wrap happens, so the run
    // keeps rising. This holds for up to seven notes; an eighth would wrap again and need a second
    // octave.
    for (int i = 0; i < 6; ++i) {
        sparkle.notes.push_back(
            {2.0 + i / 8.0, 0.25, double(84 + kMajor[(i * 2) % 7] + 12 * (i / 4)), 0.7});
    }
    a.parts = {brass, harmony, sparkle};
    a.drums = {{2.0, Drum::Crash, 0.8},
               {2.0, Drum::Kick, 0.9},
               {1.0, Drum::Snare, 0.6},
               {1.5, Drum::Snare, 0.6}};
    return shortPiece(a, 0.6);
}

// Lost level: a sagging "wah wah wah waah" on a muted horn.
Mono lostTune() {
    Arrangement a;
    a.bpm = 100;
    a.lengthBeats = 4.0;
    a.seed = 1010;
    Part horn = part(Instrument::Brass, 0.6, 0.0, 0.25);
    // Each note starts 0.85 beats after the last and lasts 0.8, leaving a small gap between the
    // "wahs" as the pitch sinks by semitones. The final note is stretched to 1.45 so that it ends
    // exactly on beat 4.
    horn.notes = {
        {0.0, 0.8, 55, 0.9}, {0.85, 0.8, 54, 0.85}, {1.7, 0.8, 53, 0.8}, {2.55, 1.45, 52, 0.8}};
    a.parts = {horn};
    return shortPiece(a, 0.4);
}

}  // namespace

// Names must match exactly, and each call renders the song afresh. The menu loop is "music_main2";
// plain "music_main" is the splash jingle and is accepted only by renderJingle.
Stereo renderMusic(const std::string& name) {
    if (name == "music_main2") return menuTheme();
    if (name == "music_shop") return shopTheme();
    if (name == "music_kostum") return costumeTheme();
    if (name == "stage_land") return forestTheme();
    if (name == "stage_desert") return desertTheme();
    if (name == "stage_ice") return iceTheme();
    if (name == "stage_future") return futureTheme();
    throw std::runtime_error("no music called " + name);
}

// These pieces come back in mono with their silent tails trimmed, so their length is not an exact
// number of beats and they are not meant to loop.
Mono renderJingle(const std::string& name) {
    if (name == "music_main") return splashJingle();
    if (name == "win") return winFanfare();
    if (name == "lost") return lostTune();
    throw std::runtime_error("no jingle called " + name);
}

}  // namespace soundgen
