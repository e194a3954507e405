// The modelled player that measures difficulty: its aim noise is its own and reproducible, a
// perfect aim on the recorded shots wins, and its own planning wins the first level.
#include <gtest/gtest.h>

#include "tests/support/BoardSession.h"
#include "tools/levels/PlayerModel.h"
#include "tools/levels/WorldPlay.h"

namespace {

std::filesystem::path sourceFile(const std::string& relative) {
    return std::filesystem::path(QUORBLY_SOURCE_DIR) / relative;
}

TEST(NoisyAimTest, SameSeedSameShotsAndGameStreamUntouched) {
    const levels::Shot meant{90, 100};
    const levels::AimNoise noise{3, 0.06f};
    srand48(42);
    const double gameNext = drand48();
    srand48(42);
    levels::NoisyAim first(noise, 7), again(noise, 7), other(noise, 8);
    std::vector<levels::Shot> shots;
    for (int i = 0; i < 50; ++i) {
        const levels::Shot a = first.wobble(meant);
        EXPECT_EQ(a, again.wobble(meant));
        shots.push_back(a);
    }
    // the game's own generator gives what it would have without the model
    EXPECT_EQ(drand48(), gameNext);
    EXPECT_NE(shots.front(), other.wobble(meant));
    // the spread is the one asked for, roughly: Gaussian, centred on the meant shot
    double angleSum = 0, angleSquares = 0;
    for (const auto& s : shots) {
        angleSum += s.angleDegrees - 90;
        angleSquares += (s.angleDegrees - 90) * (s.angleDegrees - 90);
        EXPECT_GT(s.dragLength, 60);
        EXPECT_LT(s.dragLength, 140);
    }
    const double spread = std::sqrt(angleSquares / 50 - (angleSum / 50) * (angleSum / 50));
    EXPECT_GT(spread, 1.5);
    EXPECT_LT(spread, 5.0);

    levels::NoisyAim steady({0, 0}, 7);
    EXPECT_EQ(steady.wobble(meant), meant);
}

TEST(DifficultySummaryTest, RatesCountWinsStarsAndPits) {
    // won with 3 stars in 1, won short of 3 stars in 3, died, gave up
    const std::vector<levels::AttemptResult> attempts{
        {1, 0, 1, 190}, {1, 0, 3, 150}, {0, 1, 2, 80}, {0, 0, 10, 0}};
    const auto d = levels::summarise(4, attempts, 180, 2);
    EXPECT_EQ(d.attempts, 4);
    EXPECT_DOUBLE_EQ(d.winRate, 0.5);
    EXPECT_DOUBLE_EQ(d.meanShotsToWin, 2.0);
    EXPECT_DOUBLE_EQ(d.threeStarRate, 0.25);
    EXPECT_DOUBLE_EQ(d.pitDeathRate, 0.25);
    EXPECT_EQ(d.solverShots, 2);
    EXPECT_DOUBLE_EQ(levels::summarise(4, {{0, 1, 1, 90}}, 180, 2).meanShotsToWin, 0);
}

class PlayerModelOnBoardTest : public ::testing::Test, protected BoardSession {
protected:
    void SetUp() override { openSession("player_model"); }
    void TearDown() override { closeSession(); }
    levels::PlayFactory factoryFor(int number, long gemSeed) {
        EXPECT_TRUE(session_->selectLevel(number));
        return [this, gemSeed] { return std::make_unique<levels::WorldPlay>(*session_, gemSeed); };
    }
};

TEST_F(PlayerModelOnBoardTest, PerfectAimOnRecordedShotsWinsInTheirNumber) {
    for (int number : {2, 21}) {
        const auto solution = levels::readSolution(sourceFile("assets/solutions"), number).replay;
        ASSERT_TRUE(solution);
        std::vector<levels::Shot> shots;
        for (const ReplayInput& input : solution->inputs) {
            ASSERT_EQ(input.kind, ReplayInput::Kind::Shot) << "level " << number;
            shots.push_back(levels::Shot::ofDrag(input.drag));
        }
        const auto factory = factoryFor(number, solution->seed);
        levels::Planner recorded = [&](const std::vector<levels::Shot>& fired) {
            return shots.at(fired.size());
        };
        const auto result = levels::playAttempt(factory, recorded, levels::NoisyAim({0, 0}, 1), 10);
        EXPECT_TRUE(result.won) << "level " << number;
        EXPECT_EQ(result.shots, solution->shots()) << "level " << number;
        EXPECT_EQ(result.score, solution->score()) << "level " << number;
    }
}

TEST_F(PlayerModelOnBoardTest, OwnPlanningWinsTheFirstLevelAndWildAimCanFail) {
    const auto factory = factoryFor(1, 20240601);
    const auto planner = levels::greedyPlanner(factory, {0, 0}, 1, 1);
    const auto steady = levels::playAttempt(factory, planner, levels::NoisyAim({0, 0}, 1), 10);
    EXPECT_TRUE(steady.won);
    EXPECT_EQ(steady.shots, 1);
    // aim off by tens of degrees misses the lone marble at least once in a few tries
    int misses = 0;
    for (unsigned long seed = 1; seed <= 4; ++seed) {
        const auto wild =
            levels::playAttempt(factory, planner, levels::NoisyAim({60, 0.5f}, seed), 1);
        misses += !wild.won;
    }
    EXPECT_GT(misses, 0);
}

}  // namespace
