/*
 * Checks how level files are read into Entity_Level and how a score is turned into stars. File
 * tests write JSON into the fixture's asset folder, call parseLevel with an index counted from
 * zero, and inspect the catalogue's current level, which changes only when a file loads. Star
 * tests need no files: they build levels in memory, since the thresholds follow from marble types
 * and pit count alone.
 */
#include <fstream>

#include "Entity_Level.h"
#include "RecordsFixture.h"

namespace {

// Positions and names are filler; only the marble types, their number and the number of pits
// affect the star thresholds.
Entity_Level levelWith(std::vector<int> marbleTypes, int pitCount) {
    Entity_Level level;
    for (int type : marbleTypes) level.marbles.push_back({type, {}});
    for (int i = 0; i < pitCount; ++i) level.pits.push_back({"pit1", {}, 0});
    return level;
}

}  // namespace

class LevelFileTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        // An ofstream does not create missing folders, so without this writeLevel would write
        // nothing and report no error.
        std::filesystem::create_directories(folder_ / "assets" / "marble" / "levels");
        user();
    }

    void writeLevel(int number, const std::string& text) {
        std::ofstream(folder_ / "assets" / "marble" / "levels" / (std::to_string(number) + ".json"))
            << text;
    }

    GlobalVariable& catalogue() { return *GlobalVariable::getInstance(); }
};

TEST_F(LevelFileTest, BuiltInLevelIsThereBeforeAnyFileIsLoaded) {
    // A usable level exists before parseLevel is ever called, so callers get a level even when no
    // file has been read.
    const Entity_Level& level = *catalogue().getCurrentLevel();
    EXPECT_EQ(level.row, 1);
    EXPECT_EQ(level.column, 2);
    EXPECT_EQ(level.start, (engine::Vec2{500, 500}));
    ASSERT_EQ(level.pits.size(), 1u);
    EXPECT_EQ(level.pits[0].name, "pit1");
    EXPECT_EQ(level.pits[0].position, (engine::Vec2{1500, 450}));
    EXPECT_EQ(level.pits[0].rotation, 30);
    ASSERT_EQ(level.obstacles.size(), 1u);
    EXPECT_EQ(level.obstacles[0].name, "bigstone");
    EXPECT_EQ(level.obstacles[0].rotation, 20);
    ASSERT_EQ(level.marbles.size(), 3u);
    EXPECT_EQ(level.marbles[2].position, (engine::Vec2{1570, 500}));
    EXPECT_EQ(level.marbles[2].type, 1);
}

TEST_F(LevelFileTest, IndexZeroReadsLevelOneInFileOrder) {
    writeLevel(1, R"({"row":2,"column":3,"x":400,"y":-20,"extra":true,
        "pots":[{"name":"pit2","x":1,"y":2,"rotation":45},{"name":"pit1","x":3,"y":4,"rotation":-90}],
        "obstacles":[{"name":"stone","x":5,"y":6,"rotation":0},{"name":"log","x":7,"y":8,"rotation":180}],
        "marbles":[{"type":3,"x":9,"y":10},{"type":1,"x":11,"y":12},{"type":2,"x":13,"y":14}]})");
    // A second file with a different row shows up an index that is off by one: index 0 must read
    // 1.json and give row 2, not 9.
    writeLevel(2, R"({"row":9})");
    ASSERT_TRUE(catalogue().parseLevel(0));
    const Entity_Level& level = *catalogue().getCurrentLevel();
    EXPECT_EQ(level.row, 2);
    EXPECT_EQ(level.column, 3);
    EXPECT_EQ(level.start, (engine::Vec2{400, -20}));
    // The file calls these entries pots while the code calls them pits; renaming the key would
    // leave existing files without any.
    ASSERT_EQ(level.pits.size(), 2u);
    EXPECT_EQ(level.pits[0].name, "pit2");
    EXPECT_EQ(level.pits[1].position, (engine::Vec2{3, 4}));
    EXPECT_EQ(level.pits[1].rotation, -90);
    ASSERT_EQ(level.obstacles.size(), 2u);
    EXPECT_EQ(level.obstacles[1].name, "log");
    EXPECT_EQ(level.obstacles[1].rotation, 180);
    ASSERT_EQ(level.marbles.size(), 3u);
    EXPECT_EQ(level.marbles[0].type, 3);
    EXPECT_EQ(level.marbles[2].position, (engine::Vec2{13, 14}));
}

TEST_F(LevelFileTest, BrokenOrMissingFilesKeepThePreviousLevel) {
    writeLevel(1, R"({"row":4,"column":5,"marbles":[{"type":2,"x":1,"y":1}]})");
    writeLevel(2, "");
    writeLevel(3, "{\"row\":7,");
    writeLevel(4, "[1,2,3]");
    writeLevel(5, "42");
    ASSERT_TRUE(catalogue().parseLevel(0));
    // Keeps the pointer itself, so the loop can show that a failed load leaves the very same
    // object in place and not just an equal one.
    auto loaded = catalogue().getCurrentLevel();
    captureLog();
    // Index i reads file i + 1: indexes 1 to 4 meet an empty file, cut JSON, an array and a bare
    // number.
    for (int index : {1, 2, 3, 4, 5, 80, -1}) {  // index 5 has no file, 80 and -1 no record
        EXPECT_FALSE(catalogue().parseLevel(index)) << index;
        EXPECT_EQ(catalogue().getCurrentLevel(), loaded) << index;
    }
    EXPECT_EQ(catalogue().getCurrentLevel()->row, 4);
    EXPECT_TRUE(logged("marble/levels/6.json"));
}

TEST_F(LevelFileTest, MissingKeysReadAsZeroAndEmpty) {
    // A value of the wrong type counts as missing: the text in column reads as 0, and pots given
    // as an object yields no pits. In marbles, 7 and null are dropped because they are not
    // objects, while the entry with only x is kept with type 0.
    writeLevel(1, R"({"column":"wide","pots":{"name":"x"},"marbles":[{"x":3},7,null],
        "obstacles":[{"x":1,"y":2},{"name":5},{"name":"rock"}]})");
    captureLog();
    ASSERT_TRUE(catalogue().parseLevel(0));
    const Entity_Level& level = *catalogue().getCurrentLevel();
    EXPECT_EQ(level.row, 0);
    EXPECT_EQ(level.column, 0);
    EXPECT_EQ(level.start, (engine::Vec2{0, 0}));
    EXPECT_TRUE(level.pits.empty());
    ASSERT_EQ(level.marbles.size(), 1u);
    EXPECT_EQ(level.marbles[0].type, 0);
    EXPECT_EQ(level.marbles[0].position.x, 3);
    // Entries without a name cannot be drawn or given a body: skipped, and said so.
    ASSERT_EQ(level.obstacles.size(), 1u);
    EXPECT_EQ(level.obstacles[0].name, "rock");
    EXPECT_EQ(level.obstacles[0].rotation, 0);
    EXPECT_TRUE(logged("has no name"));
}

TEST(LevelStarTest, ThresholdsFollowMarblesAndPits) {
    struct Case {
        std::vector<int> marbles;
        int pits;
        long three;
        long two;
    };
    // The rows fit this sum: marble value + 100 - 10 per pit for three stars, and marble value +
    // 100 - 10 x h for two, where h is half the marble count, at least 1. If the second is not
    // below the first, it drops by 16 per marble. Three marbles of type 1 and one pit give 300 +
    // 90 = 390 for both, so two stars need 390 - 48 = 342.
    const std::vector<Case> cases = {
        {{1, 1, 1}, 1, 390, 342},           // two reaches three and is lowered by 3/5 x 80
        {{1, 1, 1, 1}, 1, 490, 480},        // already below three: unchanged
        {{1}, 1, 190, 174},                 // h is 1, not 0; lowered by 16
        {{2, 3, 7}, 2, 280, 242},           // an unknown type is worth nothing
        {{1, 1, 1, 1, 1, 1}, 6, 640, 574},  // lowered by 96, well below three
        {{}, 0, 100, 90},                   // no marbles: h still 1
    };
    for (const Case& c : cases) {
        Entity_Level level = levelWith(c.marbles, c.pits);
        EXPECT_EQ(level.threeStarScore(), c.three) << c.marbles.size() << " marbles";
        EXPECT_EQ(level.twoStarScore(), c.two) << c.marbles.size() << " marbles";
    }
}

TEST(LevelStarTest, ScoresAreRatedAgainstTheThresholds) {
    struct Case {
        int marbleCount;
        int score;
        int stars;
    };
    // Each threshold is tested at its value and one below: reaching it is enough, so 390 earns
    // three stars and 389 two. One star is the minimum, even for a negative score.
    const std::vector<Case> cases = {{3, 1000, 3}, {3, 390, 3}, {3, 389, 2}, {3, 342, 2},
                                     {3, 341, 1},  {3, -50, 1}, {4, 490, 3}, {4, 489, 2},
                                     {4, 480, 2},  {4, 479, 1}};
    for (const Case& c : cases) {
        Entity_Level level = levelWith(std::vector<int>(size_t(c.marbleCount), 1), 1);
        EXPECT_EQ(level.getStar(c.score), c.stars)
            << c.marbleCount << " marbles, score " << c.score;
    }
}

TEST(LevelStarTest, GetStarLogsItsResultAndThresholds) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    levelWith({1, 1, 1}, 1).getStar(350);
    // The sink holds a reference to the local lines, so it is replaced before the assertions,
    // which may leave the test early.
    engine::setLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    // A score of 350 lies between 342 and 390, hence two stars.
    EXPECT_EQ(lines[0], "i : 2, star 3 : 390, star 2 : 342");
}
