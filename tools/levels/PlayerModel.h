#pragma once
// A player with limits, for measuring how hard a level is for a person: the aim wobbles (Gaussian
// on angle and strength) and the planning looks one shot ahead over a coarse grid of shots,
// judging each by a few imagined wobbles of its own.
// Header-only so the tests can use it without the tool library.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "LevelPlay.h"
#include "SolutionFile.h"

namespace levels {

struct AimNoise {
    float angleDegrees = 0;  // standard deviation of the direction
    float strength = 0;      // standard deviation of the drag length, as a fraction of it
};

// The tool's own generator: the game's drand48 stream, which scatters the gems, stays untouched.
class NoisyAim {
public:
    static constexpr float kBombTapSteps = 4;  // about 70 ms of a person's reaction, as σ

    NoisyAim(AimNoise noise, unsigned long seed) : noise_(noise), random_(seed) {}

    Shot wobble(Shot intended) {
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        const float angle = gauss(random_);
        const float strength = gauss(random_);
        intended.angleDegrees += noise_.angleDegrees * angle;
        // a drag has a length however badly it is judged
        intended.dragLength *= std::max(0.2f, 1.0f + noise_.strength * strength);
        if (intended.powerUp == 4) {
            // the tap that drops the bomb comes a little early or late (drawn only for the bomb,
            // so plain levels see the same wobbles as before)
            const float late = gauss(random_) * kBombTapSteps;
            intended.bombAfterSteps = std::max(1, intended.bombAfterSteps + int(std::lround(late)));
        }
        return intended;
    }

private:
    AimNoise noise_;
    std::mt19937_64 random_;
};

// Picks the next intended shot given the shots already fired (as they were really fired).
using Planner = std::function<Shot(const std::vector<Shot>& fired)>;

// The coarse grid the model chooses from: far fewer shots than the exact solver tries. With a
// power-up in hand the same directions may also be tried with it armed (the bomb dropped early
// or late in the shot).
inline std::vector<Shot> modelShots(int powerUp = 0) {
    std::vector<Shot> shots;
    for (int a = 0; a < 16; ++a) {
        for (float length : {60.0f, 100.0f, 160.0f}) shots.push_back({a * 22.5f, length});
    }
    if (powerUp == 0) return shots;
    for (int bombAfter : powerUp == 4 ? std::vector<int>{15, 40} : std::vector<int>{0}) {
        for (int a = 0; a < 16; ++a) {
            for (float length : {100.0f, 160.0f})
                shots.push_back({a * 22.5f, length, powerUp, bombAfter});
        }
    }
    return shots;
}

// One-shot lookahead under the player's own noise: every grid shot is tried as meant and a few
// times with the aim's wobble, and the shot with the best average is taken. A shot that wins
// counts most, then what it saves; losing the hero in a pit costs as much as a win brings; among
// equals, the shot that leaves the hero nearest a marble. `samples` counts the wobbled tries.
// `powerUp` (0 none) is one the player holds for the attempt: it may be armed once, and is
// taken only when it scores better than every plain shot, since a power-up costs gems.
inline Planner greedyPlanner(const PlayFactory& factory, AimNoise noise, int samples,
                             unsigned long seed, int powerUp = 0) {
    return [=](const std::vector<Shot>& fired) {
        // the same board gives the same plan, whoever asks
        NoisyAim imagined(noise, seed + fired.size());
        const bool spent = std::any_of(fired.begin(), fired.end(),
                                       [](const Shot& shot) { return shot.powerUp != 0; });
        const std::vector<Shot> grid = modelShots(spent ? 0 : powerUp);
        Shot best = grid.front();
        double bestScore = -std::numeric_limits<double>::infinity();
        for (const Shot& candidate : grid) {
            double total = 0;
            for (int sample = 0; sample <= samples; ++sample) {
                auto play = factory();
                for (const Shot& shot : fired) play->shoot(shot);
                const ShotOutcome outcome =
                    play->shoot(sample == 0 ? candidate : imagined.wobble(candidate));
                total += outcome.heroDead ? -1e6
                                          : (outcome.won ? 1e6 : 0) + 1000.0 * outcome.savedValue -
                                                double(outcome.nearestMarble);
            }
            if (total > bestScore) bestScore = total, best = candidate;
        }
        return best;
    };
}

struct AttemptResult {
    int32_t won = 0;
    int32_t heroDied = 0;  // came to rest in a pit
    int32_t shots = 0;
    int32_t score = 0;
};

// One attempt at a level: plan, wobble, fire, until won, dead or out of patience. The process
// holds one board at a time, so every shot replays the board from the start after planning.
inline AttemptResult playAttempt(const PlayFactory& factory, const Planner& plan, NoisyAim aim,
                                 int maxShots) {
    AttemptResult result;
    std::vector<Shot> fired;
    while (int(fired.size()) < maxShots) {
        fired.push_back(aim.wobble(plan(fired)));
        auto play = factory();
        ShotOutcome outcome;
        for (const Shot& shot : fired) outcome = play->shoot(shot);
        result.shots = int(fired.size());
        result.score = outcome.score;
        if (outcome.heroDead) {
            result.heroDied = 1;
            break;
        }
        if (outcome.won) {
            result.won = 1;
            break;
        }
    }
    return result;
}

// What many attempts at one level came to.
struct Difficulty {
    int level = 0;
    int attempts = 0;
    double winRate = 0;
    double meanShotsToWin = 0;  // over the won attempts; 0 when none was won
    double threeStarRate = 0;   // of all attempts
    double pitDeathRate = 0;    // of all attempts
    int solverShots = 0;        // the recorded exact solution's shots, 0 when none
    int powerUp = 0;            // the one the model held, 0 when none
};

inline Difficulty summarise(int level, const std::vector<AttemptResult>& attempts,
                            long threeStarScore, int solverShots) {
    Difficulty d;
    d.level = level;
    d.attempts = int(attempts.size());
    d.solverShots = solverShots;
    if (attempts.empty()) return d;
    int wins = 0, threeStars = 0, deaths = 0;
    long shotsToWin = 0;
    for (const AttemptResult& a : attempts) {
        deaths += a.heroDied;
        if (!a.won) continue;
        ++wins;
        shotsToWin += a.shots;
        if (a.score >= threeStarScore) ++threeStars;
    }
    const double n = double(attempts.size());
    d.winRate = wins / n;
    d.meanShotsToWin = wins ? double(shotsToWin) / wins : 0;
    d.threeStarRate = threeStars / n;
    d.pitDeathRate = deaths / n;
    return d;
}

}  // namespace levels
