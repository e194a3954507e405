// Finds and records a winning shot sequence for each level, playing the game's own board.
//   quorbly_level_solver --assets DIR --solutions DIR [--levels 1-80] [--workers N]
//       [--power-up NAME [--uses N] [--prove-need]]
//   quorbly_level_solver --assets DIR --bench [--workers N]
// --power-up searches with that power-up armable before any shot, as the gameplay screen arms
// it from its icon while the board is at rest, and records the win with it; --prove-need also
// searches the same grids without any power-up and prints both results side by side.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ForkPool.h"
#include "LevelToolOptions.h"
#include "PowerUpNames.h"
#include "ShotSearch.h"
#include "ToolSession.h"

namespace {

struct Options : levels::LevelToolOptions {
    int workers = 1;
    bool bench = false;
    bool keepBetter = true;  // an existing solution with fewer shots stays
    int powerUp = 0;         // the power-up the win is searched with
    int uses = 1;            // how many of it the player owns: a fresh record holds one
    bool proveNeed = false;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    options.workers = int(std::max(1u, std::thread::hardware_concurrency()));
    const bool read =
        levels::readCommandLine(options, argc, argv, [&](const std::string& arg, int& i) {
            if (arg == "--workers" && i + 1 < argc) {
                options.workers = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--bench") {
                options.bench = true;
            } else if (arg == "--replace") {
                options.keepBetter = false;
            } else if (arg == "--power-up" && i + 1 < argc) {
                options.powerUp = levels::powerUpFromName(argv[++i]);
                if (options.powerUp <= 0) return false;
            } else if (arg == "--uses" && i + 1 < argc) {
                options.uses = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--prove-need") {
                options.proveNeed = true;
            } else {
                return false;
            }
            return true;
        });
    if (!read) return std::nullopt;
    if (options.assets.empty() || (!options.bench && options.solutions.empty()))
        return std::nullopt;
    if (options.proveNeed && options.powerUp == 0) return std::nullopt;
    return options;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shots played to rest per second: each trial builds the board and plays one shot from a grid.
void benchLevel(levels::PlaySession& session, int level, int workers) {
    session.selectLevel(level);
    const auto& board = *GlobalVariable::getInstance()->getCurrentLevel();
    levels::SearchOptions grid;
    const auto shots = levels::candidateShots(grid);
    struct Trial {
        int32_t steps;
    };
    std::function<Trial(size_t)> job = [&](size_t i) {
        levels::WorldPlay play(session, levels::kDefaultGemSeed);
        return Trial{play.shoot(shots[i]).steps};
    };
    for (int w : {1, workers}) {
        const auto start = std::chrono::steady_clock::now();
        const auto trials = levels::forkMap(shots.size(), w, job);
        const double seconds = secondsSince(start);
        long steps = 0;
        for (const Trial& t : trials) steps += t.steps;
        std::printf(
            "level %d (%d x %d screens, %zu marbles): %d process(es): %zu shots in %.2f s = "
            "%.0f shots/s, %.0f steps/shot, %.0f steps/s\n",
            level, board.column, board.row, board.marbles.size(), w, shots.size(), seconds,
            double(shots.size()) / seconds, double(steps) / double(shots.size()),
            double(steps) / seconds);
        if (workers == 1) break;
    }
}

// The searches tried in turn, each wider than the one before, until a win good enough is found.
// With `powerUp` every search may arm it, on the full grid; without, only the last one may arm
// any, as a last resort, and only when `lastResort` allows.
std::vector<levels::SearchOptions> escalation(int workers, int powerUp, int uses,
                                              bool lastResort = true) {
    levels::SearchOptions quick;
    quick.workers = workers;
    quick.beamWidth = 4;
    quick.maxShots = 8;
    levels::SearchOptions wide = quick;
    wide.beamWidth = 10;
    wide.maxShots = 12;
    wide.angleSteps = 120;
    if (powerUp != 0) {
        for (auto* search : {&quick, &wide}) {
            search->powerUps = {powerUp};
            search->powerUpUses = uses;
            search->fullArmedGrid = true;
        }
        return {quick, wide};
    }
    if (!lastResort) return {quick, wide};
    levels::SearchOptions armed = wide;
    armed.powerUps = {1, 2, 3, 4};
    return {quick, wide, armed};
}

int pitsOf(const Entity_Level& level) {
    return int(level.pits.size());
}

// What the escalation found: the shortest win, else the furthest it got, and what it cost.
struct Outcome {
    std::optional<std::vector<levels::Shot>> win;
    levels::SearchBest best;
    long shotsSimulated = 0;
    int deepest = 0;
    double seconds = 0;
};

Outcome runSearches(const levels::PlayFactory& factory,
                    const std::vector<levels::SearchOptions>& searches, const Entity_Level& level) {
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& search : searches) {
        auto report = levels::searchWin(factory, search, int(level.marbles.size()));
        outcome.shotsSimulated += report.shotsSimulated;
        outcome.deepest = std::max(outcome.deepest, report.depthReached);
        if (report.shots && (!outcome.win || report.shots->size() < outcome.win->size()))
            outcome.win = report.shots;
        const auto& best = report.best;
        if (outcome.best.shots.empty() || best.marblesSaved > outcome.best.marblesSaved ||
            (best.marblesSaved == outcome.best.marblesSaved && best.score > outcome.best.score))
            outcome.best = best;
        // three stars needs no more shots than pits: look further only when short of that
        if (outcome.win && int(outcome.win->size()) <= pitsOf(level)) break;
    }
    outcome.seconds = secondsSince(start);
    return outcome;
}

std::string describe(const std::vector<levels::Shot>& shots) {
    std::string text;
    for (const auto& shot : shots) {
        char part[96];
        std::snprintf(part, sizeof part, "%s%.0f deg/%.0f", text.empty() ? "" : ", ",
                      shot.angleDegrees, shot.dragLength);
        text += part;
        if (shot.powerUp != 0) text += " " + levels::powerUpName(shot.powerUp);
        if (shot.powerUp == 4) text += " @" + std::to_string(shot.bombAfterSteps);
    }
    return text;
}

void printOutcomeRow(const char* search, const Outcome& outcome, int marbles) {
    std::printf("| %s | %s | %s | %d of %d | %d | %ld | %d | %.1f | %s |\n", search,
                outcome.win ? "yes" : "no",
                outcome.win ? std::to_string(outcome.win->size()).c_str() : "-",
                outcome.best.marblesSaved, marbles, outcome.best.score, outcome.shotsSimulated,
                outcome.deepest, outcome.seconds, describe(outcome.best.shots).c_str());
}

// A power-up level: won with it, and without it either not won or only with more shots.
bool showNeed(const Options& options, int number, const Entity_Level& level,
              const levels::PlayFactory& factory, const Outcome& armed) {
    const Outcome bare = runSearches(factory, escalation(options.workers, 0, 0, false), level);
    const std::string name = levels::powerUpName(options.powerUp);
    std::printf("\nlevel %d, %s (%d), %zu marbles, %zu pits:\n\n", number, name.c_str(),
                options.powerUp, level.marbles.size(), level.pits.size());
    std::printf(
        "| search | won | shots | best: marbles saved | best: score | shots simulated | "
        "depth | seconds | best shots |\n|---|---|---:|---:|---:|---:|---:|---:|---|\n");
    printOutcomeRow("without power-ups", bare, int(level.marbles.size()));
    printOutcomeRow(("with " + name).c_str(), armed, int(level.marbles.size()));
    const bool armedWins = armed.win && levels::armedShots(*armed.win) > 0;
    const bool needed = armedWins && (!bare.win || bare.win->size() > armed.win->size());
    std::string verdict = "out of reach without power-ups, won with the " + name;
    if (!armedWins) {
        verdict = "no win that uses the " + name + " was found";
    } else if (bare.win) {
        verdict = "won without power-ups in " + std::to_string(bare.win->size()) +
                  " shots, with the " + name + " in " + std::to_string(armed.win->size());
    }
    std::printf("\nlevel %d: %s\n\n", number, verdict.c_str());
    std::fflush(stdout);
    return needed;
}

bool solveLevel(levels::PlaySession& session, const Options& options, int number) {
    if (!session.selectLevel(number)) {
        std::fprintf(stderr, "level %d: does not load\n", number);
        return false;
    }
    const Entity_Level level = *GlobalVariable::getInstance()->getCurrentLevel();
    // the seed of the gem scatter carries over, and the shots while they still win on this board
    const auto previous = levels::readSolution(options.solutions, number).replay;
    const long seed = previous ? previous->seed : levels::kDefaultGemSeed;
    levels::PlayFactory factory = [&] {
        return std::make_unique<levels::WorldPlay>(session, seed);
    };
    const Outcome outcome =
        runSearches(factory, escalation(options.workers, options.powerUp, options.uses), level);
    if (!outcome.win) {
        std::printf(
            "level %2d: no win found (%ld shots simulated, %.1f s); best: %d of %zu saved\n",
            number, outcome.shotsSimulated, outcome.seconds, outcome.best.marblesSaved,
            level.marbles.size());
        if (options.proveNeed) showNeed(options, number, level, factory, outcome);
        return false;
    }
    const auto& best = *outcome.win;
    // the file holds the win as the board recorded it, proven by playing it again
    Replay solution = levels::recordShots(session, number, seed, best);
    solution.searchSeconds = outcome.seconds;
    const auto verdict = levels::replayRecording(session, solution);
    if (!solution.won || !verdict.matches) {
        std::printf("level %2d: the win did not replay: %s\n", number, verdict.message.c_str());
        return false;
    }
    const bool previousFits = options.keepBetter && previous && previous->won &&
                              previous->shots() <= solution.shots() &&
                              (options.powerUp == 0 || levels::armedPowerUp(*previous) != 0) &&
                              levels::replayRecording(session, *previous).matches;
    if (previousFits) {
        std::printf("level %2d: kept the recorded %d-shot solution\n", number, previous->shots());
    } else {
        if (!levels::writeSolution(options.solutions, solution)) {
            std::fprintf(stderr, "level %d: cannot write %s\n", number,
                         levels::solutionPath(options.solutions, number).c_str());
            return false;
        }
        std::printf(
            "level %2d: %d x %d, %zu pits, %zu marbles: %d shots (%s), score %d, %d stars, "
            "%ld shots simulated, %.1f s\n",
            number, level.column, level.row, level.pits.size(), level.marbles.size(),
            solution.shots(), describe(best).c_str(), solution.score(),
            level.getStar(solution.score()), outcome.shotsSimulated, outcome.seconds);
    }
    if (options.powerUp != 0 && levels::armedShots(best) == 0)
        std::printf("level %2d: won without the %s\n", number,
                    levels::powerUpName(options.powerUp).c_str());
    std::fflush(stdout);
    return options.proveNeed ? showNeed(options, number, level, factory, outcome) : true;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: %s --assets DIR --solutions DIR [--levels 1-80] [--workers N] "
            "[--replace] [--power-up invisible|shadow|magnet|bomb [--uses N] [--prove-need]]\n"
            "       %s --assets DIR --bench [--workers N]\n",
            argv[0], argv[0]);
        return 2;
    }
    levels::ScratchFolder scratch("solver");
    levels::PlaySession session(scratch.path() / "data", options->assets);
    if (options->bench) {
        benchLevel(session, 1, options->workers);
        int largest = 1, largestArea = 0;
        for (int n = 1; n <= levels::kLevelCount; ++n) {
            session.selectLevel(n);
            const auto level = GlobalVariable::getInstance()->getCurrentLevel();
            const int area = level->row * level->column;
            if (area > largestArea) largest = n, largestArea = area;
        }
        benchLevel(session, largest, options->workers);
        return 0;
    }
    int failures = 0;
    for (int number : options->levels) {
        if (!solveLevel(session, *options, number)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
