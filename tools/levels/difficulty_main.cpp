// Plays every level many times with a modelled player (noisy aim, one-shot-ahead planning) and
// reports how hard each is for a person, as a table and a chart.
//   quorbly_level_difficulty --assets DIR --solutions DIR [--levels 1-80] [--workers N]
//       [--attempts N] [--seed S] [--angle-noise DEG] [--strength-noise FRACTION]
//       [--plan-samples N] [--plot PNG] [--power-ups solution|off]
// On a level whose recorded win arms a power-up the model holds one of it for each attempt
// and may arm it before any shot, as a player who owns it (or was offered it) would.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "DifficultyPlot.h"
#include "ForkPool.h"
#include "LevelToolOptions.h"
#include "PlayerModel.h"
#include "PowerUpNames.h"
#include "ToolSession.h"

namespace {

constexpr int kLevelsPerStage = 20;

struct Options : levels::LevelToolOptions {
    int workers = 1;
    int attempts = 40;
    int maxShots = 10;  // a person who has not won by then starts again
    unsigned long seed = 1;
    levels::AimNoise noise{2.5f, 0.05f};
    int planSamples = 3;  // imagined wobbles per candidate shot
    std::filesystem::path plot;
    bool powerUps = true;  // the model holds the power-up its level's recorded win uses
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    const bool read =
        levels::readCommandLine(options, argc, argv, [&](const std::string& arg, int& i) {
            if (i + 1 >= argc) return false;
            const char* value = argv[++i];
            if (arg == "--workers") {
                options.workers = std::max(1, std::atoi(value));
            } else if (arg == "--attempts") {
                options.attempts = std::max(1, std::atoi(value));
            } else if (arg == "--seed") {
                options.seed = std::strtoul(value, nullptr, 10);
            } else if (arg == "--angle-noise") {
                options.noise.angleDegrees = float(std::atof(value));
            } else if (arg == "--strength-noise") {
                options.noise.strength = float(std::atof(value));
            } else if (arg == "--plan-samples") {
                options.planSamples = std::max(0, std::atoi(value));
            } else if (arg == "--plot") {
                options.plot = value;
            } else if (arg == "--power-ups" &&
                       (value == std::string("off") || value == std::string("solution"))) {
                options.powerUps = value == std::string("solution");
            } else {
                return false;
            }
            return true;
        });
    if (!read || options.assets.empty() || options.solutions.empty()) return std::nullopt;
    return options;
}

// Each attempt's own seed, so the table does not depend on how attempts spread over workers.
unsigned long attemptSeed(unsigned long seed, int level, size_t attempt) {
    return seed * 1000003UL + static_cast<unsigned long>(level) * 10007UL + attempt;
}

std::optional<levels::Difficulty> measure(levels::PlaySession& session, const Options& options,
                                          int number) {
    if (!session.selectLevel(number)) {
        std::fprintf(stderr, "level %d: does not load\n", number);
        return std::nullopt;
    }
    const auto level = GlobalVariable::getInstance()->getCurrentLevel();
    const auto solution = levels::readSolution(options.solutions, number).replay;
    const long gemSeed = solution ? solution->seed : levels::kDefaultGemSeed;
    levels::PlayFactory factory = [&] {
        return std::make_unique<levels::WorldPlay>(session, gemSeed);
    };
    int powerUp = 0;
    if (solution && options.powerUps) powerUp = levels::armedPowerUp(*solution);
    const levels::Planner planner =
        levels::greedyPlanner(factory, options.noise, options.planSamples, options.seed, powerUp);
    std::function<levels::AttemptResult(size_t)> job = [&](size_t i) {
        levels::NoisyAim aim(options.noise, attemptSeed(options.seed, number, i));
        return levels::playAttempt(factory, planner, aim, options.maxShots);
    };
    const auto attempts = levels::forkMap(size_t(options.attempts), options.workers, job);
    auto difficulty = levels::summarise(number, attempts, level->threeStarScore(),
                                        solution ? solution->shots() : 0);
    difficulty.powerUp = powerUp;
    return difficulty;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --assets DIR --solutions DIR [--levels 1-80] [--workers N] "
                     "[--attempts N] [--seed S] [--angle-noise DEG] [--strength-noise FRACTION] "
                     "[--plan-samples N] [--plot PNG] [--power-ups solution|off]\n",
                     argv[0]);
        return 2;
    }
    levels::ScratchFolder scratch("difficulty");
    levels::PlaySession session(scratch.path() / "data", options->assets);
    std::printf("aim noise %.2f degrees, %.1f%% strength; %d attempts per level, seed %lu\n\n",
                options->noise.angleDegrees, options->noise.strength * 100, options->attempts,
                options->seed);
    std::printf(
        "| level | win rate | mean shots to win | three stars | pit deaths | solver shots | "
        "power-up |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---|\n");
    std::vector<levels::Difficulty> table;
    int failures = 0;
    for (int number : options->levels) {
        const auto d = measure(session, *options, number);
        if (!d) {
            ++failures;
            continue;
        }
        table.push_back(*d);
        std::printf("| %d | %.0f%% | %.2f | %.0f%% | %.0f%% | %d | %s |\n", d->level,
                    d->winRate * 100, d->meanShotsToWin, d->threeStarRate * 100,
                    d->pitDeathRate * 100, d->solverShots,
                    d->powerUp ? levels::powerUpName(d->powerUp).c_str() : "-");
        std::fflush(stdout);
    }
    if (!options->plot.empty()) {
        if (!levels::drawDifficultyPlot(table, kLevelsPerStage, options->plot)) {
            std::fprintf(stderr, "could not write %s\n", options->plot.c_str());
            return 1;
        }
        std::printf("\nplot: %s\n", options->plot.c_str());
    }
    return failures == 0 ? 0 : 1;
}
