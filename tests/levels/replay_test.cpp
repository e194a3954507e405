// Every level ships with a recorded win: replaying it through the real board must win again
// with the recorded score and end in the recorded state, and the level file must only name
// pieces its stage has.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "Physics_PELoader.h"
#include "tests/support/BoardSession.h"
#include "tools/levels/SolutionFile.h"
#include "tools/levels/ToolSession.h"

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

class LevelTest : public ::testing::TestWithParam<int>, protected BoardSession {
protected:
    void SetUp() override {
        openSession("level_" + std::to_string(GetParam()));
        ASSERT_TRUE(session_->selectLevel(GetParam()));
        level_ = GlobalVariable::getInstance()->getCurrentLevel();
    }
    void TearDown() override { closeSession(); }

    std::shared_ptr<const Entity_Level> level_;
};

class StageOpenings : public ::testing::Test, protected BoardSession {
protected:
    void SetUp() override { openSession("stage_openings"); }
    void TearDown() override { closeSession(); }
};

TEST_P(LevelTest, RecordedSolutionWinsWithItsScore) {
    const int number = GetParam();
    const auto read = levels::readSolution(sourceFile("assets/solutions"), number);
    ASSERT_TRUE(read.replay) << read.problem;
    const Replay& solution = *read.replay;
    ASSERT_TRUE(solution.won) << "the recording of level " << number << " is not a win";
    ASSERT_GT(solution.shots(), 0);

    // the run checks every shot's resting state and the final one against the file's hashes
    const auto verdict = levels::replayRecording(*session_, solution);
    EXPECT_TRUE(verdict.matches) << "level " << number << ": " << verdict.message
                                 << "\nre-record it: quorbly_level_solver --levels " << number;
    EXPECT_FALSE(verdict.refused) << verdict.message;
    EXPECT_EQ(solution.checkpoints.size(), size_t(solution.shots()));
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

// The solver's recordings of armed shots: arming and the bomb's tap are inputs of their own,
// at the frames they came, and the recording plays again to the same states.
TEST_F(StageOpenings, ArmedShotsRecordAsTheirOwnInputsAndReplay) {
    ASSERT_TRUE(session_->selectLevel(20));
    // a slow shot with the magnet, then one that drops the bomb on its way
    const std::vector<levels::Shot> shots = {{180, 60, 3, 0}, {0, 100, 4, 20}};
    const Replay recording = levels::recordShots(*session_, 20, 99, shots);
    std::vector<ReplayInput::Kind> kinds;
    for (const ReplayInput& input : recording.inputs) kinds.push_back(input.kind);
    using K = ReplayInput::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::PowerUp, K::Shot, K::PowerUp, K::Shot, K::Bomb}));
    EXPECT_EQ(recording.checkpoints.size(), 2u) << writeReplayJson(recording);
    const auto verdict = levels::replayRecording(*session_, recording);
    EXPECT_TRUE(verdict.matches) << verdict.message << "\n" << writeReplayJson(recording);
}

// A stage opens gently: its first five levels can be won with three stars.
TEST_F(StageOpenings, FirstFiveOfEachStageHaveAThreeStarWin) {
    for (int first = 1; first <= kLevels; first += kLevelsPerStage) {
        for (int number = first; number < first + 5; ++number) {
            const auto solution =
                levels::readSolution(sourceFile("assets/solutions"), number).replay;
            ASSERT_TRUE(solution) << "level " << number;
            ASSERT_TRUE(session_->selectLevel(number));
            const auto level = GlobalVariable::getInstance()->getCurrentLevel();
            EXPECT_EQ(level->getStar(solution->score()), 3) << "level " << number;
        }
    }
}

}  // namespace
