// Finds and records a winning shot sequence for each level, playing the game's own board.
//   quorbly_level_solver --assets DIR --solutions DIR [--levels 1-80] [--workers N]
//   quorbly_level_solver --assets DIR --bench [--workers N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ForkPool.h"
#include "LevelToolOptions.h"
#include "ShotSearch.h"
#include "ToolSession.h"

namespace {

struct Options : levels::LevelToolOptions {
    int workers = 1;
    bool bench = false;
    bool keepBetter = true;  // an existing solution with fewer shots stays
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
            } else {
                return false;
            }
            return true;
        });
    if (!read) return std::nullopt;
    if (options.assets.empty() || (!options.bench && options.solutions.empty()))
        return std::nullopt;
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
std::vector<levels::SearchOptions> escalation(int workers) {
    levels::SearchOptions quick;
    quick.workers = workers;
    quick.beamWidth = 4;
    quick.maxShots = 8;
    levels::SearchOptions wide = quick;
    wide.beamWidth = 10;
    wide.maxShots = 12;
    wide.angleSteps = 120;
    levels::SearchOptions armed = wide;
    armed.powerUps = true;
    return {quick, wide, armed};
}

int pitsOf(const Entity_Level& level) {
    return int(level.pits.size());
}

bool solveLevel(levels::PlaySession& session, const Options& options, int number) {
    if (!session.selectLevel(number)) {
        std::fprintf(stderr, "level %d: does not load\n", number);
        return false;
    }
    const Entity_Level level = *GlobalVariable::getInstance()->getCurrentLevel();
    const auto previous = levels::readSolution(options.solutions, number);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::vector<levels::Shot>> best;
    long shotsSimulated = 0;
    const long seed = previous ? previous->gemSeed : levels::kDefaultGemSeed;
    levels::PlayFactory factory = [&] {
        return std::make_unique<levels::WorldPlay>(session, seed);
    };
    for (const auto& search : escalation(options.workers)) {
        auto report = levels::searchWin(factory, search);
        shotsSimulated += report.shotsSimulated;
        if (report.shots && (!best || report.shots->size() < best->size())) best = report.shots;
        // three stars needs no more shots than pits: look further only when short of that
        if (best && int(best->size()) <= pitsOf(level)) break;
    }
    const double seconds = secondsSince(start);
    if (!best) {
        std::printf("level %2d: no win found (%ld shots simulated, %.1f s)\n", number,
                    shotsSimulated, seconds);
        return false;
    }
    const auto replay = levels::replayShots(session, seed, *best);
    if (!replay.last.won) {
        std::printf("level %2d: the win did not replay\n", number);
        return false;
    }
    levels::Solution solution{
        number, seed, *best, replay.last.score, level.getStar(replay.last.score), seconds};
    if (options.keepBetter && previous && previous->shots.size() <= solution.shots.size()) {
        std::printf("level %2d: kept the recorded %zu-shot solution\n", number,
                    previous->shots.size());
        return true;
    }
    levels::writeSolution(options.solutions, solution);
    std::printf(
        "level %2d: %d x %d, %zu pits, %zu marbles: %zu shots, score %d, %d stars, "
        "%ld shots simulated, %.1f s\n",
        number, level.column, level.row, level.pits.size(), level.marbles.size(),
        solution.shots.size(), solution.score, solution.stars, shotsSimulated, seconds);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --assets DIR --solutions DIR [--levels 1-80] [--workers N] "
                     "[--replace]\n       %s --assets DIR --bench [--workers N]\n",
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
