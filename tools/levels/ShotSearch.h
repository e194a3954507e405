#pragma once
// Finds a short sequence of shots that wins a level: a beam over shot sequences, each shot
// taken from a grid of drag directions and lengths, the most promising boards kept at each depth.
#include <optional>
#include <vector>

#include "LevelPlay.h"
#include "SolutionFile.h"

namespace levels {

struct SearchOptions {
    int beamWidth = 6;
    int maxShots = 10;
    int angleSteps = 72;  // directions per full turn
    std::vector<float> dragLengths{55, 75, 100, 130, 160, 180};
    bool powerUps = false;  // also try each power-up armed before a shot
    int workers = 1;        // processes that simulate candidate shots side by side
    double secondsBudget = 300;
};

struct SearchReport {
    std::optional<std::vector<Shot>> shots;  // the win found, fewest shots first
    long shotsSimulated = 0;                 // shots played to rest, replays included
    long stepsSimulated = 0;
    double seconds = 0;
};

// The candidate shots tried from every board.
std::vector<Shot> candidateShots(const SearchOptions& options);

SearchReport searchWin(const PlayFactory& factory, const SearchOptions& options);

}  // namespace levels
