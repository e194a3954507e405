#pragma once
// Every level ships with a recorded win under assets/solutions: a replay file of the game's own
// format, one per level, so that a change to a level or to the physics shows up as a failing
// replay. Header-only: the tests and the headless player read it without the tool library.
#include <filesystem>
#include <string>

#include "Replay.h"
#include "Shot.h"
#include "engine/FileUtils.h"

namespace levels {

inline std::filesystem::path solutionPath(const std::filesystem::path& folder, int level) {
    return folder / (std::to_string(level) + ".json");
}

inline ReplayReadResult readSolution(const std::filesystem::path& folder, int level) {
    ReplayReadResult read = readReplayFile(solutionPath(folder, level));
    if (read.replay && read.replay->level != level) {
        read.problem = solutionPath(folder, level).string() + " holds a recording of level " +
                       std::to_string(read.replay->level);
        read.replay.reset();
    }
    return read;
}

// The power-up the recorded win arms (the last, if several), 0 when it arms none.
inline int armedPowerUp(const Replay& solution) {
    int armed = 0;
    for (const ReplayInput& input : solution.inputs)
        if (input.kind == ReplayInput::Kind::PowerUp) armed = input.powerUp;
    return armed;
}

inline bool writeSolution(const std::filesystem::path& folder, const Replay& solution) {
    return engine::writeFileAtomically(solutionPath(folder, solution.level),
                                       writeReplayJson(solution));
}

}  // namespace levels
