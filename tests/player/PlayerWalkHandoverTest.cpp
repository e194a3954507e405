// The stage map hands the level being played to the gameplay screen: a new player wins level 1,
// goes on, and the map starts level 2 under its own number, record and frontier.
#include "PlayerFixture.h"

namespace player_test {
namespace {

class PlayerWalkHandover : public PlayerTest {
protected:
    PlayerWalkHandover() : PlayerTest("player_handover") {}
};

TEST_F(PlayerWalkHandover, AWinMovesTheFrontierAndTheMapStartsTheNextLevel) {
    startGame();
    driver->reachMainMenu();
    driver->tapPlay();
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const player::LevelPlay play = driver->playLevel(true);
        EXPECT_EQ(play.level, level);
        EXPECT_EQ(play.title, "land (Level " + std::to_string(level) + ")");
        EXPECT_EQ(play.pauseTitle, "Vorpelin Forest (" + std::to_string(level) + " - 60)");
        EXPECT_EQ(play.stageKey, "land");
        EXPECT_EQ(record()->fl, level) << "the frontier moves past the level just won";
        const Entity_UserLevel& won = record()->levels.at(size_t(level - 1));
        EXPECT_EQ(won.sc, play.score) << "the level's own record holds the score";
        EXPECT_EQ(won.s, play.stars);
        EXPECT_GE(play.stars, 1);
        for (int other = 0; other < 80; ++other) {
            if (other == level - 1 || other < level - 1) continue;
            EXPECT_EQ(record()->levels[size_t(other)].sc, 0) << "level " << other + 1;
        }
        driver->tapNext();
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
}  // namespace player_test
