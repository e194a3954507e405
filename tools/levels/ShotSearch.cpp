/*
 * Beam search for a shot sequence that wins a level. Each depth appends every candidate shot to
 * every kept sequence, replays the results from a fresh board in worker processes, and lets the
 * parent process rank the survivors and thin them out for the next depth. It ends at the first
 * depth with a win, or when no sequence survives, the depth limit is reached or the time budget is
 * spent; the best sequence seen is reported either way.
 */
#include "ShotSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <tuple>

#include "ForkPool.h"

namespace levels {
namespace {

// A board reached by a sequence of shots; only the sequence is kept, the board is replayed.
struct Node {
    std::vector<Shot> shots;
    // Total over all shots in the sequence, whereas a Trial's savedValue covers its last shot
    // alone.
    int savedValue = 0;
    int marblesLeft = 0;
    engine::Vec2 heroRest;
    int armed = 0;  // shots with a power-up so far
};

// What a worker sends back about one candidate.
struct Trial {
    // Stays first, because searchWin builds a skipped trial as Trial{1}; the plain fields also
    // keep the struct trivially copyable, as forkMap requires.
    int32_t heroDead = 0;
    int32_t won = 0;
    int32_t marblesLeft = 0;
    int32_t savedValue = 0;
    int32_t steps = 0;
    int32_t shotsPlayed = 0;
    float heroX = 0, heroY = 0;
};

// The steps and shots of the replayed prefix are counted too, so a prefix of 3 reports 4 shots
// played; the other fields come from the last shot's outcome.
Trial playSequence(const PlayFactory& factory, const std::vector<Shot>& prefix, const Shot& last) {
    Trial trial;
    auto play = factory();
    ShotOutcome outcome;
    for (const Shot& shot : prefix) {
        outcome = play->shoot(shot);
        trial.steps += outcome.steps;
        ++trial.shotsPlayed;
    }
    outcome = play->shoot(last);
    trial.steps += outcome.steps;
    ++trial.shotsPlayed;
    trial.heroDead = outcome.heroDead;
    trial.won = outcome.won;
    trial.marblesLeft = outcome.marblesLeft;
    trial.savedValue = outcome.savedValue;
    trial.heroX = outcome.heroRest.x;
    trial.heroY = outcome.heroRest.y;
    return trial;
}

// Boards that differ only by a few points of hero position are the same board for the beam.
auto boardKey(const Node& node) {
    // Positions are rounded to 60-point cells: x of 35 and 85 both fall in cell 1, while 95 falls
    // in cell 2.
    return std::make_tuple(node.marblesLeft, node.savedValue, node.armed,
                           int(std::lround(node.heroRest.x / 60)),
                           int(std::lround(node.heroRest.y / 60)));
}

std::vector<Node> keepBest(std::vector<Node> children, int width) {
    // more saved first; among equals the earlier candidate, so the result is reproducible
    std::stable_sort(children.begin(), children.end(),
                     [](const Node& a, const Node& b) { return a.savedValue > b.savedValue; });
    std::vector<Node> kept;
    std::map<decltype(boardKey(children.front())), bool> seen;
    for (Node& child : children) {
        // Duplicates take no place in the beam, so the width counts distinct boards.
        if (int(kept.size()) == width) break;
        if (seen.emplace(boardKey(child), true).second) kept.push_back(std::move(child));
    }
    return kept;
}

// Most marbles saved, then most points, then fewest shots.
void noteBest(SearchBest& best, const Node& node) {
    const int saved = best.marbles - node.marblesLeft;
    // Each extra shot costs 10: 300 saved in 2 shots scores 380, in 4 shots 360.
    const int score = 100 + node.savedValue - 10 * int(node.shots.size());
    // An empty best accepts the first survivor even if it saved nothing; later ties keep the
    // earlier one.
    const bool better = best.shots.empty() || saved > best.marblesSaved ||
                        (saved == best.marblesSaved && score > best.score);
    if (!better) return;
    best.shots = node.shots;
    best.marblesSaved = saved;
    best.score = score;
}

}  // namespace

int armedShots(const std::vector<Shot>& shots) {
    return int(std::count_if(shots.begin(), shots.end(),
                             [](const Shot& shot) { return shot.powerUp != 0; }));
}

std::vector<Shot> candidateShots(const SearchOptions& options) {
    // Plain shots come before armed ones, so for the same parent a plain win has the lower index
    // and is the one reported.
    std::vector<Shot> shots;
    const float turn = 360.0f / float(options.angleSteps);
    for (int a = 0; a < options.angleSteps; ++a) {
        for (float length : options.dragLengths) shots.push_back({a * turn, length});
    }
    // a coarser grid by default: each armed shot costs a power-up, so they are a last resort
    const int angleStride = options.fullArmedGrid ? 1 : 2;
    const std::vector<float> lengths = options.fullArmedGrid ? std::vector<float>{75, 100, 130, 180}
                                                             : std::vector<float>{100, 180};
    const std::vector<int> bombDelays =
        options.fullArmedGrid ? std::vector<int>{8, 16, 30, 50, 80} : std::vector<int>{12, 30};
    for (int powerUp : options.powerUps) {
        for (int bombAfter : powerUp == 4 ? bombDelays : std::vector<int>{0}) {
            for (int a = 0; a < options.angleSteps; a += angleStride) {
                for (float length : lengths)
                    shots.push_back({a * turn, length, powerUp, bombAfter});
            }
        }
    }
    return shots;
}

SearchReport searchWin(const PlayFactory& factory, const SearchOptions& options, int marbles) {
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    SearchReport report;
    report.best.marbles = marbles;
    const std::vector<Shot> candidates = candidateShots(options);
    // The root has no shots, so depth 1 tries each candidate on the untouched board.
    std::vector<Node> beam{Node{}};
    for (int depth = 1; depth <= options.maxShots && !beam.empty(); ++depth) {
        report.depthReached = depth;
        const size_t count = beam.size() * candidates.size();
        std::function<Trial(size_t)> job = [&](size_t i) {
            // The flat index pairs parent and candidate: with 200 candidates, 450 means parent 2
            // and candidate 50.
            const Node& parent = beam[i / candidates.size()];
            const Shot& last = candidates[i % candidates.size()];
            // the player has no more of it: not played, reported as a death so it is dropped
            if (last.powerUp != 0 && parent.armed >= options.powerUpUses) return Trial{1};
            return playSequence(factory, parent.shots, last);
        };
        const std::vector<Trial> trials = forkMap(count, options.workers, job);
        std::vector<Node> children;
        for (size_t i = 0; i < count; ++i) {
            const Trial& trial = trials[i];
            report.shotsSimulated += trial.shotsPlayed;
            report.stepsSimulated += trial.steps;
            if (trial.heroDead) continue;
            const Node& parent = beam[i / candidates.size()];
            const Shot& last = candidates[i % candidates.size()];
            Node child{parent.shots,
                       parent.savedValue + trial.savedValue,
                       trial.marblesLeft,
                       {trial.heroX, trial.heroY},
                       parent.armed + (last.powerUp != 0 ? 1 : 0)};
            child.shots.push_back(last);
            noteBest(report.best, child);
            // The first win in index order is kept, and the loop runs on so that the totals and
            // the best cover the whole depth.
            if (trial.won && !report.shots) report.shots = child.shots;
            children.push_back(std::move(child));
        }
        // The budget is checked between depths, so a depth once begun is finished.
        if (report.shots || elapsed() > options.secondsBudget) break;
        beam = keepBest(std::move(children), options.beamWidth);
    }
    report.seconds = elapsed();
    return report;
}

}  // namespace levels
