// Every level ships with a recorded win: replaying it through the real board must win again
// with the recorded score, and the level file must only name pieces its stage has.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "Physics_PELoader.h"
#include "tools/levels/SolutionFile.h"
#include "tools/levels/WorldPlay.h"

namespace {

constexpr int kLevels = 80;
constexpr int kLevelsPerStage = 20;

std::filesystem::path sourceFile(const std::string& relative) {
    return std::filesystem::path(QUORBLY_SOURCE_DIR) / relative;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LevelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder_ = engine::freshTestFolder("level_" + std::to_string(GetParam()));
        session_ =
            std::make_unique<levels::PlaySession>(folder_ / "data", std::getenv("QUORBLY_ASSETS"));
        ASSERT_TRUE(session_->selectLevel(GetParam()));
        level_ = GlobalVariable::getInstance()->getCurrentLevel();
    }

    void TearDown() override {
        session_.reset();
        GlobalVariable::resetForTests();
        Entity_UserData::resetForTests();
    }

    std::filesystem::path folder_;
    std::unique_ptr<levels::PlaySession> session_;
    std::shared_ptr<const Entity_Level> level_;
};

TEST_P(LevelTest, RecordedSolutionWinsWithItsScore) {
    const int number = GetParam();
    const auto solution = levels::readSolution(sourceFile("assets/solutions"), number);
    ASSERT_TRUE(solution) << "no recorded solution for level " << number;
    ASSERT_EQ(solution->level, number);
    ASSERT_FALSE(solution->shots.empty());

    levels::WorldPlay play(*session_, solution->gemSeed);
    levels::ShotOutcome outcome;
    for (size_t i = 0; i < solution->shots.size(); ++i) {
        outcome = play.shoot(solution->shots[i]);
        ASSERT_FALSE(outcome.heroDead) << "the hero died at shot " << i + 1;
        if (i + 1 < solution->shots.size()) {
            ASSERT_FALSE(outcome.won) << "won early at shot " << i + 1;
        }
    }
    EXPECT_TRUE(outcome.won);
    EXPECT_EQ(outcome.marblesLeft, 0);
    EXPECT_EQ(outcome.score, solution->score);
    EXPECT_EQ(level_->getStar(outcome.score), solution->stars);
}

TEST_P(LevelTest, FileNamesOnlyPiecesOfItsStage) {
    const std::string stage = GlobalVariable::getInstance()->currentStageKey;
    auto* shapes = Physics_PELoader::getInstance();
    shapes->loadPEBodies("marble/terrain/" + stage + "/obstaclephysics.plist");
    for (const auto& pit : level_->pits) EXPECT_TRUE(shapes->hasBody(pit.name)) << pit.name;
    for (const auto& obstacle : level_->obstacles) {
        EXPECT_TRUE(shapes->hasBody(obstacle.name)) << obstacle.name << " on " << stage;
    }
    EXPECT_FALSE(level_->marbles.empty());
    for (const auto& marble : level_->marbles) {
        EXPECT_TRUE(marble.type >= 1 && marble.type <= 3) << marble.type;
    }
}

// The loader reads integers; a stray fraction or a misspelt key would silently read as 0.
TEST_P(LevelTest, FileHoldsOnlyIntegersAndTheKnownKeys) {
    const int number = GetParam();
    rapidjson::Document document;
    const std::string text =
        readText(sourceFile("assets/marble/levels/" + std::to_string(number) + ".json"));
    document.Parse(text.data(), text.size());
    ASSERT_FALSE(document.HasParseError());
    for (const char* key : {"row", "column", "x", "y"}) {
        ASSERT_TRUE(document.HasMember(key) && document[key].IsInt()) << key;
    }
    EXPECT_GE(document["row"].GetInt(), 1);
    EXPECT_LE(document["row"].GetInt(), 3);
    EXPECT_GE(document["column"].GetInt(), 1);
    EXPECT_LE(document["column"].GetInt(), 3);
    const std::vector<std::pair<const char*, std::vector<const char*>>> lists{
        {"pots", {"name", "x", "y", "rotation"}},
        {"obstacles", {"name", "x", "y", "rotation"}},
        {"marbles", {"type", "x", "y"}}};
    for (const auto& [list, keys] : lists) {
        ASSERT_TRUE(document.HasMember(list) && document[list].IsArray()) << list;
        for (const auto& element : document[list].GetArray()) {
            for (const char* key : keys) {
                ASSERT_TRUE(element.HasMember(key)) << list << " entry without " << key;
                if (std::string(key) != "name") {
                    EXPECT_TRUE(element[key].IsInt()) << list << " " << key;
                }
            }
        }
    }
}

// Everything the level puts down lies on the playing field.
TEST_P(LevelTest, PiecesLieOnThePlayingField) {
    const float right = 250 + 1024.0f * float(level_->column);
    const float top = 250 + 600.0f * float(level_->row);
    auto onField = [&](engine::Vec2 p) {
        return p.x > 250 && p.x < right && p.y > 250 && p.y < top;
    };
    EXPECT_TRUE(onField(level_->start));
    for (const auto& pit : level_->pits) EXPECT_TRUE(onField(pit.position)) << pit.name;
    for (const auto& obstacle : level_->obstacles) {
        EXPECT_TRUE(onField(obstacle.position)) << obstacle.name;
    }
    for (const auto& marble : level_->marbles) EXPECT_TRUE(onField(marble.position));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelTest, ::testing::Range(1, kLevels + 1));

// A stage opens gently: its first five levels can be won with three stars.
TEST(StageOpenings, FirstFiveOfEachStageHaveAThreeStarWin) {
    for (int first = 1; first <= kLevels; first += kLevelsPerStage) {
        for (int number = first; number < first + 5; ++number) {
            const auto solution = levels::readSolution(sourceFile("assets/solutions"), number);
            ASSERT_TRUE(solution) << "level " << number;
            EXPECT_EQ(solution->stars, 3) << "level " << number;
        }
    }
}

}  // namespace
