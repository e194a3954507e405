// The main line: a new player plays levels 1 to 80 in order through the stage map, each won with
// its recorded solution at the first start and left through the success dialog's "next". After
// every level the frontier, the level's own record, the titles, the terrain and the log are
// checked.
#include <cstdio>
#include <fstream>

#include "PlayerFixture.h"
#include "Scene_StageMap.h"

namespace player_test {
namespace {

constexpr int kLevels = 80;
constexpr const char* kStageKeys[] = {"land", "desert", "ice", "future"};
constexpr const char* kStageNames[] = {"Vorpelin Forest", "Vidir Oruziz", "Dedade Vero",
                                       "Vidor Uvar"};

class PlayerWalkMainLine : public PlayerTest {
protected:
    PlayerWalkMainLine() : PlayerTest("player_main_line") {}
};

TEST_F(PlayerWalkMainLine, EveryLevelFromTheFirstStartToTheEndOfLevelEighty) {
    startGame();
    driver->reachMainMenu();
    driver->tapPlay();

    std::string table =
        "| level | stage | shots | score | stars | frontier after | attempts |\n"
        "|---|---|---|---|---|---|---|\n";
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int stage = (level - 1) / 20;
        const std::string number = std::to_string(level);
        complaints.clear();
        const player::LevelPlay play = driver->playLevel(true);
        ASSERT_EQ(play.level, level);
        // on the recorded board the recorded win comes at the first start, to the last bit
        const Replay solution = driver->solutionOf(level);
        EXPECT_EQ(play.attempts, 1);
        EXPECT_EQ(play.shots, solution.shots());
        EXPECT_EQ(play.score, solution.score());
        const auto walked = readReplayFile(lastReplayPath(dataFolder(), level)).replay;
        ASSERT_TRUE(walked) << "the screen stored the attempt";
        EXPECT_EQ(hashText(walked->finalHash), hashText(solution.finalHash));
        EXPECT_EQ(record()->fl, level) << "the frontier moved on";
        const Entity_UserLevel& won = record()->levels.at(size_t(level - 1));
        EXPECT_EQ(won.sc, play.score) << "the level's own record holds the score";
        EXPECT_EQ(won.s, play.stars) << "and the stars";
        EXPECT_GE(play.stars, 1);
        EXPECT_EQ(play.title, std::string(kStageKeys[stage]) + " (Level " + number + ")");
        EXPECT_EQ(play.pauseTitle, std::string(kStageNames[stage]) + " (" + number + " - 60)");
        EXPECT_EQ(play.stageKey, kStageKeys[stage]) << "the board stands on its stage's terrain";
        EXPECT_TRUE(complaints.empty()) << complaints.front();
        table += "| " + number + " | " + kStageNames[stage] + " | " + std::to_string(play.shots) +
                 " | " + std::to_string(play.score) + " | " + std::to_string(play.stars) + " | " +
                 std::to_string(record()->fl) + " | " + std::to_string(play.attempts) + " |\n";
        driver->tapNext();
        if (level % 20 == 0) game->picture("stage-map-after-" + number);
    }
    // Every level won: the map shows the path and starts nothing.
    driver->waitSeconds(3);
    EXPECT_NE(player::GameDriver::running<Scene_StageMap>(), nullptr);
    EXPECT_EQ(record()->fl, kLevels);
    game->picture("stage-map-all-won");

    std::ofstream(std::filesystem::path(QUORBLY_SCREENS_DIR) / "levels.md") << table;
    std::printf("%s", table.c_str());
}

}  // namespace
}  // namespace player_test
