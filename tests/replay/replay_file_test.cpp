// Replay files come from the data folder and from other players: anything damaged or of another
// format is refused with a reason, and a stored file reads back as it was written.
#include <gtest/gtest.h>

#include <string>

#include "Replay.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"

namespace {

// A recording with one input of each kind used here, so every optional field passes through the
// writer and reader. It is made up, not played: the hashes are arbitrary and only have to survive
// unchanged.
Replay sample(bool won, int score) {
    Replay replay;
    replay.version = replayGameVersion();
    replay.level = 12;
    replay.seed = 987654321;
    replay.board = 0x76763dfa901fc2c8ull;
    // of() takes the kind and the frame; the fields that belong to a kind are filled in by hand.
    ReplayInput arm = ReplayInput::of(ReplayInput::Kind::PowerUp, 40);
    arm.powerUp = 4;
    ReplayInput shot = ReplayInput::of(ReplayInput::Kind::Shot, 100);
    shot.aim = {545.5f, 480.033997f};
    shot.drag = {-78.5f, 135.966003f};
    ReplayInput touch = ReplayInput::of(ReplayInput::Kind::ChallengeTouch, 399);
    touch.turn = 2;
    touch.turnFrame = 61;
    touch.target = 0.33000001f;
    touch.hit = true;
    // The frames must not go backwards, as the reader refuses that: here they run 40, 100, 137,
    // 399, 400.
    replay.inputs = {arm, shot, ReplayInput::of(ReplayInput::Kind::Bomb, 137), touch,
                     ReplayInput::of(ReplayInput::Kind::Revive, 400)};
    // This hash starts with a zero digit, which has to be written too: the reader refuses a hash
    // of 15 digits.
    replay.checkpoints = {{399, 0x0c18e722dacbe239ull}};
    const int shotScore = Replay::kStartScore - Replay::kShotCost;
    // The score is not stored in Replay but worked out. What the start score less one shot leaves
    // short of the wanted score is entered as saved points, so score() gives exactly the number
    // asked for.
    replay.saved = {long(score - shotScore)};
    replay.ended = true;
    replay.won = won;
    replay.endFrame = 700;
    replay.finalHash = 0xfedcba9876543210ull;
    return replay;
}

// Compares the fields one by one, so a failure names the part that was lost.
TEST(ReplayFile, WrittenTextReadsBackExactly) {
    const Replay written = sample(true, 190);
    ReplayReadResult read = parseReplayJson(writeReplayJson(written));
    ASSERT_TRUE(read.replay) << read.problem;
    EXPECT_EQ(read.replay->inputs, written.inputs);  // floats to the last bit
    EXPECT_EQ(read.replay->checkpoints, written.checkpoints);
    EXPECT_EQ(read.replay->saved, written.saved);
    EXPECT_EQ(read.replay->finalHash, written.finalHash);
    EXPECT_EQ(read.replay->seed, written.seed);
    EXPECT_EQ(read.replay->board, written.board);
    EXPECT_TRUE(read.replay->won);
    EXPECT_EQ(read.replay->score(), 190);
}

TEST(ReplayFile, DamagedOrForeignFilesAreRefusedWithAReason) {
    const std::string good = writeReplayJson(sample(false, 150));
    // Changes the first occurrence only. A pattern that is not found fails the test, since the
    // unchanged text would be a good file and the case would prove nothing.
    auto edited = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Each case breaks one thing in an otherwise good file, and the reason is only a part of the
    // expected message. Frame 137 turned into 1 puts the bomb before the shot at frame 100, hence
    // "out of order"; score 9999 contradicts the 150 worked out from the rest.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "does not read as JSON"},
        {good.substr(0, good.size() / 2), "does not read as JSON"},
        {"[1, 2]", "does not read as JSON"},
        {edited("\"format\": 2", "\"format\": 1"), "of format 1; this game reads format 2"},
        {edited("\"format\": 2", "\"format\": \"2\""), "names no format"},
        {edited("\"board\": \"76763dfa901fc2c8\"", "\"board\": 7"), "\"board\" is not a hash"},
        {edited("\"level\": 12", "\"level\": 81"), "level"},
        {edited("\"seed\": 987654321", "\"seed\": \"x\""), "\"seed\""},
        {edited("\"kind\": \"bomb\"", "\"kind\": \"teleport\""), "unknown kind"},
        {edited("\"powerUp\": 4", "\"powerUp\": 9"), "power-up"},
        {edited("\"frame\": 137", "\"frame\": 1"), "out of order"},
        {edited("545.5, ", ""), "not a point"},
        {edited("\"turn\": 2", "\"turn\": 3"), "outside the challenge's turns"},
        {edited("\"hit\": true", "\"hit\": 1"), "\"hit\" is not true or false"},
        {edited("0c18e722dacbe239", "0c18e722dacbe23"), "not a hash"},
        {edited("\"score\": 150", "\"score\": 9999"), "does not add up"},
        {edited("\"outcome\": \"lost\"", "\"outcome\": \"draw\""), "outcome"},
        {edited("\"hash\": \"fedcba9876543210\"", "\"hush\": 0"), "\"hash\" is missing"},
    };
    for (const auto& c : cases) {
        ReplayReadResult read = parseReplayJson(c.text);
        EXPECT_FALSE(read.replay) << c.text;
        EXPECT_NE(read.problem.find(c.reason), std::string::npos)
            << "reason \"" << read.problem << "\", expected \"" << c.reason << "\"";
    }
}

// The last attempt is always kept; the best win only gives way to a better win.
TEST(ReplayFile, StoreKeepsTheLastAttemptAndTheBestWin) {
    const auto data = engine::freshTestFolder("replay_store");
    // Three attempts at level 12 in this order: a win with 190, a weaker win with 170, a loss. The
    // last file must then hold the loss and the best file still the 190.
    ASSERT_TRUE(storeReplay(data, sample(true, 190)));
    ASSERT_TRUE(storeReplay(data, sample(true, 170)));
    ASSERT_TRUE(storeReplay(data, sample(false, 150)));
    ReplayReadResult last = readReplayFile(lastReplayPath(data, 12));
    ReplayReadResult best = readReplayFile(bestReplayPath(data, 12));
    ASSERT_TRUE(last.replay) << last.problem;
    ASSERT_TRUE(best.replay) << best.problem;
    EXPECT_FALSE(last.replay->won);
    EXPECT_EQ(best.replay->score(), 190);
    ASSERT_TRUE(storeReplay(data, sample(true, 210)));
    EXPECT_EQ(readReplayFile(bestReplayPath(data, 12)).replay->score(), 210);
    // A file that does not exist gives a result without a replay, like a damaged one.
    EXPECT_FALSE(readReplayFile(data / "replays" / "none.json").replay);
}

}  // namespace
