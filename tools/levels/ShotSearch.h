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
    std::vector<int> powerUps;   // may be armed before a shot (1 invisible ... 4 bomb)
    int powerUpUses = 1;         // armed shots allowed in one sequence, as a player owns them
    bool fullArmedGrid = false;  // armed shots on the whole grid rather than a coarse one
    int workers = 1;             // processes that simulate candidate shots side by side
    double secondsBudget = 300;
};

// The furthest a search got: the board that saved most, whether or not it was won.
struct SearchBest {
    std::vector<Shot> shots;
    int marblesSaved = 0;
    int marbles = 0;  // on the board at the start
    int score = 0;    // the gameplay screen's score after those shots
};

struct SearchReport {
    std::optional<std::vector<Shot>> shots;  // the win found, fewest shots first
    SearchBest best;
    int depthReached = 0;     // shots deep the beam looked
    long shotsSimulated = 0;  // shots played to rest, replays included
    long stepsSimulated = 0;
    double seconds = 0;
};

// The candidate shots tried from every board.
std::vector<Shot> candidateShots(const SearchOptions& options);

// `marbles` is the board's count at the start, for the best-so-far report.
SearchReport searchWin(const PlayFactory& factory, const SearchOptions& options, int marbles = 0);

int armedShots(const std::vector<Shot>& shots);

}  // namespace levels
