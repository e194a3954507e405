/*
 * Plays whole shots through Physics_ShotSession, which drives a board on the fixture's runner and
 * returns what each shot decided. A session must drop in before it shoots, and it keeps its own
 * world, so build() is not used here.
 */
#include "BoardFixture.h"
#include "Vorpelin.h"

using engine::Vec2;

namespace physics_test {
namespace {

class ShotSessionTest : public BoardTest {};

// What a solver sees: a death, then the revive that saves the marble left outside.
TEST_F(ShotSessionTest, ShotsAreDecidedByTheBoardsOwnRules) {
    Entity_Level l = level(2, 1, {400, 550});
    l.pits.push_back({"crater", {1450, 550}, 0});
    l.marbles.push_back({2, {2200, 800}});
    Physics_ShotSession session(runner, l);
    ASSERT_TRUE(session.dropIn());

    // A pull of 40 is too short to count: nothing is decided and no shot is used up, whereas 51
    // fires.
    Physics_ShotSession::Outcome cancelled = session.shoot({1, 0}, 40);
    EXPECT_FALSE(cancelled.decided);
    EXPECT_EQ(session.shotsFired(), 0);

    Physics_ShotSession::Outcome death = session.shoot({1, 0}, 51);
    EXPECT_TRUE(death.decided);
    EXPECT_TRUE(death.heroDied);
    EXPECT_TRUE(death.savedValues.empty());
    EXPECT_EQ(session.shotsFired(), 1);

    // The crater covers x from 950 to 1950, so the marble at 2200 is outside it and is saved for
    // 80.
    Physics_ShotSession::Outcome revived = session.revive();
    EXPECT_TRUE(revived.decided);
    EXPECT_TRUE(revived.won);
    EXPECT_EQ(revived.savedValues, (std::vector<long>{80}));
}

TEST_F(ShotSessionTest, SameSeedSameShotSameBoard) {
    Entity_Level l = level(2, 2, {400, 600});
    l.obstacles.push_back({"crate", {900, 620}, 30});
    l.marbles.push_back({1, {1200, 650}});
    l.marbles.push_back({3, {1300, 560}});
    l.pits.push_back({"hole", {1300, 560}, 0});
    std::vector<Vec2> finalPositions[2];
    for (auto& positions : finalPositions) {
        // Seeded again in each pass, before the session exists, so both boards draw the same
        // random numbers.
        srand48(11);
        Physics_ShotSession session(runner, l);
        ASSERT_TRUE(session.dropIn());
        Physics_ShotSession::Outcome outcome = session.shoot({1, 0.05f}, 170);
        EXPECT_TRUE(outcome.decided);
        positions.push_back(session.world().getHero()->getPosition());
        for (const auto& marble : session.world().getMarbles()) {
            positions.push_back(marble->getPosition());
        }
    }
    // Compared without tolerance: even the last bit of a position has to repeat.
    EXPECT_EQ(finalPositions[0], finalPositions[1]);
}

}  // namespace
}  // namespace physics_test
