// A bot plays attempts with varied inputs through the real board while the board records them;
// every recording must play again to the same states, here and in a second process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "Physics_VorpelinWorld.h"
#include "Replay.h"
#include "ReplayRun.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "tests/support/BoardSession.h"
#include "tools/levels/WorldPlay.h"

namespace {

using engine::Vec2;

constexpr float kFrame = 1.0f / 60;

// What the bot varies from attempt to attempt.
struct Style {
    int level;
    long seed;
    unsigned choices;  // seeds the bot's own generator (not drand48: the game owns that one)
    int maxShots;
    double powerUpChance;
    double reviveChance;
};

// Plays one attempt through real touches and board calls while the board writes into recording_.
// It is also the board's gameplay delegate, which is how deaths and revives get counted. The
// session is held by reference and must outlive the bot.
class Bot : private GameplayDelegate {
public:
    Bot(levels::PlaySession& session, const Style& style)
        : session_(session), style_(style), random_(style.choices) {}
    // The board holds plain pointers to this object and to its recording_. They are cleared before
    // any member goes, since others sharing the board could otherwise still call into a dead bot.
    ~Bot() override {
        if (world_) {
            world_->setGameplayDelegate(nullptr);
            world_->setRecording(nullptr);
        }
    }

    // Sets up the level, then repeats wait, camera move, power-up, shot and perhaps revive until
    // the shots run out or the attempt ends. The result is a copy, because the board keeps its
    // pointer to recording_ until the destructor runs.
    Replay play() {
        runner().step(int(pick(0, 3)), kFrame);
        EXPECT_TRUE(session_.selectLevel(style_.level));
        // The callback advances the game by one frame each time the mounting asks for it.
        auto mounted = Physics_VorpelinWorld::mountOnNewScene(this, [this] {
            runner().step(1, kFrame);
            return true;
        });
        scene_ = std::move(mounted.scene);
        world_ = std::move(mounted.world);
        recording_.version = replayGameVersion();
        recording_.level = style_.level;
        recording_.seed = style_.seed;
        // Attached before the level is created, so the board has its recording from the first step
        // of the attempt.
        world_->setRecording(&recording_);
        // Seeds the generator the game draws from, with the same number that was put in the
        // recording. It has to come right before the level is created: an extra drand48 draw in
        // between would shift every later one and the replay would part from the recording.
        srand48(style_.seed);
        world_->createWorldLevel();
        // Brings in the first hero. gameplayReviveHeroEnd does not count this one, as no input has
        // been recorded yet.
        world_->reviveHero();
        waitFor([&] { return world_->isReady(); });
        // A pass in which no shot comes off still uses up one of maxShots, so the loop is bounded
        // even if the board never becomes ready.
        for (int shot = 0; shot < style_.maxShots && !recording_.ended; ++shot) {
            runner().step(int(pick(0, 40)), kFrame);
            if (chance(0.3)) zoomAndPan();
            // the screen offers power-ups only to a ready board
            if (chance(style_.powerUpChance) && world_->isReady()) {
                world_->usePowerUp(int(pick(1, 4)));
                waitFor([&] { return world_->isReady(); });
            }
            if (!shoot()) continue;
            // Only a lost attempt can be revived. The loop goes on afterwards only if
            // recording_.ended has been cleared again.
            if (recording_.ended && !recording_.won && chance(style_.reviveChance)) {
                // A varied delay, so that revives fall on different frames after the death.
                runner().step(int(pick(1, 30)), kFrame);
                world_->reviveHero();
                waitFor([&] { return world_->isReady() || recording_.ended; });
            }
        }
        // An attempt that merely ran out of shots has not ended by a win or a death. The test
        // requires `ended` to be set after this call and counts such attempts through `quit`.
        world_->closeRecording();
        return recording_;
    }

    // Counters the test reads after play(), to check that the attempts together covered every
    // situation.
    int deaths = 0;
    int revives = 0;
    int powerUps = 0;
    int bombTaps = 0;
    int pausesWithABombInFlight = 0;

private:
    engine::HeadlessRunner& runner() { return session_.runner(); }
    // Both bounds are included. The standard fixes the numbers of mt19937 but not those of the
    // distributions, so another standard library may turn the same Style into a different attempt.
    long pick(long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    // The runner takes touches in screen coordinates, while the hero's position is in board
    // coordinates. The camera may have moved, so the conversion is made anew for each touch.
    Vec2 onScreen(Vec2 boardPoint) const { return world_->convertToWorldSpace(boardPoint); }

    // Steps until done() holds, for at most 1800 frames, which is 30 seconds of game time. It asks
    // before each step, so a condition already met costs no frame. A timeout is not reported;
    // callers look at the state themselves.
    void waitFor(const std::function<bool()>& done) {
        for (int frame = 0; frame < 60 * 30 && !done(); ++frame) runner().step(1, kFrame);
    }

    // A pinch and a drag away from the hero: the camera moves, the board must not care.
    void zoomAndPan() {
        const Vec2 a{float(pick(100, 400)), float(pick(100, 500))};
        const Vec2 b{float(pick(600, 900)), float(pick(100, 500))};
        // A positive spread moves the fingers apart, a negative one together. With a at x 300, b
        // at x 700 and spread 50 they end at 250 and 750. At the extremes, 400 and 600 with spread
        // -80, they end at 480 and 520, so they never cross.
        const float spread = float(pick(-80, 80));
        runner().touchDown(a, 0);
        runner().touchDown(b, 1);
        runner().touchMove(a - Vec2{spread, 0}, 0);
        runner().touchMove(b + Vec2{spread, 0}, 1);
        runner().step(1, kFrame);
        runner().touchUp(a - Vec2{spread, 0}, 0);
        runner().touchUp(b + Vec2{spread, 0}, 1);
        const Vec2 from{float(pick(50, 300)), float(pick(50, 550))};
        runner().touchDown(from);
        runner().touchMove(from + Vec2{float(pick(-60, 60)), float(pick(-60, 60))});
        runner().step(1, kFrame);
        runner().touchUp(from);
    }

    // What a dialog over the board does to it (the pause dialog among them).
    void pauseFor(int frames) {
        ++pausesWithABombInFlight;
        // The runner keeps stepping while the board is paused, so frames go by that the board must
        // not count as its own.
        world_->pause();
        runner().step(frames, kFrame);
        world_->resume();
    }

    // Returns false if the board is not ready or the drag did not set it running. Otherwise it
    // follows the shot, disturbing it now and then, and returns true when the board has settled or
    // the time limits have run out.
    bool shoot() {
        if (!world_->isReady()) return false;
        const int armed = world_->getHero()->getActivePowerUp();
        // Counted when a shot is made with a power-up armed, not when usePowerUp is called, so a
        // request that armed nothing does not count.
        if (armed != VorpelinHero::kNone) ++powerUps;
        const float angle = float(pick(0, 359)) * float(M_PI) / 180;
        const float length = float(pick(60, 260));
        const Vec2 hero = world_->getHero()->getPosition();
        // The finger pulls away from the hero, opposite to the angle. With the hero at (500, 300),
        // angle 90 and length 100, the release point is (500, 200).
        const Vec2 release = hero - Vec2{std::cos(angle), std::sin(angle)} * length;
        runner().touchDown(onScreen(hero));
        runner().touchMove(onScreen(release));
        runner().touchUp(onScreen(release));
        if (!world_->isRunning()) return false;
        // At most 3600 frames, a minute of game time, so a shot that never settles cannot hang the
        // test.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            // Having stopped running is not enough: the board must also be ready for the next
            // shot, or the recording must have ended.
            if (!world_->isRunning() && (world_->isReady() || recording_.ended)) break;
            // Tried each frame of a running shot, so about once in 50 frames.
            if (world_->isRunning() && chance(0.02)) {
                // a drag or tap during the shot: the camera follows it, an armed bomb drops
                const bool bomb = world_->getHero()->getActivePowerUp() == VorpelinHero::kBom;
                if (chance(0.5)) {
                    zoomAndPan();
                } else {
                    runner().tap({float(pick(50, 950)), float(pick(50, 550))});
                }
                // A drag or tap may leave the bomb where it is. It counts as dropped only if it
                // was armed before the touch and no longer is after it.
                if (bomb && world_->getHero()->getActivePowerUp() != VorpelinHero::kBom) {
                    ++bombTaps;
                    // the pause dialog stops the board while the bomb is still in the air
                    if (chance(0.7)) pauseFor(int(pick(5, 90)));
                }
            }
            runner().step(1, kFrame);
        }
        // Runs no frames when the loop above broke off by its own condition. After a timeout it
        // gives the board 30 more seconds.
        waitFor([&] { return world_->isReady() || recording_.ended; });
        return true;
    }

    void gameplaySuccess(void*) override {}
    void gameplayFailed(void*) override { ++deaths; }
    void gameplayShoot() override {}
    void gameplayGemCollect(int) override {}
    void gameplayPowerUpUsed(int) override {}
    void gameplayMarbleOutside(long, Vec2) override {}
    void gameplayStartAnimation() override {}
    void gameplayEndAnimation() override {}
    void gameplayReviveHeroEnd() override {
        if (!recording_.inputs.empty()) ++revives;
    }

    levels::PlaySession& session_;
    Style style_;
    std::mt19937 random_;
    Replay recording_;
    engine::ScenePtr scene_;
    std::shared_ptr<Physics_VorpelinWorld> world_;
};

class ReplayDeterminism : public ::testing::Test, protected BoardSession {
protected:
    void SetUp() override { openSession("replay"); }
    void TearDown() override { closeSession(); }

    // Replays from the JSON text rather than from the Replay in memory, so that whatever the
    // format lost would show as a mismatch. Text that does not parse fails the test and gives an
    // empty verdict.
    ReplayRun::Verdict replayHere(const std::string& text) {
        ReplayReadResult read = parseReplayJson(text);
        EXPECT_TRUE(read.replay) << read.problem;
        if (!read.replay) return {};
        ReplayRun run(std::move(*read.replay));
        return run.play([this] {
            session_->runner().step(1, kFrame);
            return true;
        });
    }
};

// The game itself, in its own process, on the file as stored.
int replayInAnotherProcess(const std::filesystem::path& file, const std::filesystem::path& data,
                           std::string& output) {
    // The single quotes keep a path with spaces in one piece, and 2>&1 brings the error output
    // into the text the tests search.
    const std::string command = std::string(QUORBLY_GAME) + " --headless --data-dir '" +
                                data.string() + "' --replay '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code: an exit with 2 must be unpacked to compare
    // equal to 2. Anything but a normal exit becomes -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the bot varies, attempt by attempt; `inWindow` ones are replayed in a window as well
// (a window draws every frame, so it gets a few attempts that between them have everything).
struct Attempt {
    Style style;
    bool inWindow;
};
// The values follow the order of Style. The second attempt is level 3 with game seed 12345, bot
// seed 5, up to 6 shots, a power-up before about half of them and a revive after every death. Each
// level appears once, because the recordings are named after it.
const Attempt kSpread[] = {
    {{1, 7, 1, 4, 0.0, 0.0}, false},     {{3, 12345, 5, 6, 0.5, 1.0}, true},
    {{9, 99, 3, 6, 0.6, 1.0}, false},    {{17, 4242, 4, 5, 0.8, 0.5}, false},
    {{25, 31337, 5, 6, 0.7, 1.0}, true}, {{42, 2026, 6, 6, 0.9, 1.0}, false},
    {{61, 5, 7, 5, 0.5, 1.0}, false},    {{78, 777, 8, 6, 1.0, 1.0}, false},
};

struct Recorded {
    Replay replay;
    std::filesystem::path file;
    bool inWindow = false;
};

bool hasInput(const Replay& replay, ReplayInput::Kind kind) {
    return std::any_of(replay.inputs.begin(), replay.inputs.end(),
                       [kind](const ReplayInput& input) { return input.kind == kind; });
}

// Each attempt is written as text once, and the same text is replayed in this process and then,
// from a file, by the game itself.
TEST_F(ReplayDeterminism, EveryRecordedAttemptPlaysAgainToTheSameStates) {
    int deaths = 0, revives = 0, powerUps = 0, bombTaps = 0, pauses = 0, wins = 0, quits = 0;
    for (const Attempt& attempt : kSpread) {
        const Style& style = attempt.style;
        SCOPED_TRACE("level " + std::to_string(style.level));
        Replay recorded;
        {
            // The inner scope ends the bot, and so detaches its board, before the replay starts in
            // the same session.
            Bot bot(*session_, style);
            recorded = bot.play();
            deaths += bot.deaths;
            revives += bot.revives;
            powerUps += bot.powerUps;
            bombTaps += bot.bombTaps;
            pauses += bot.pausesWithABombInFlight;
        }
        wins += recorded.won;
        quits += recorded.quit;
        ASSERT_TRUE(recorded.ended);
        const std::string text = writeReplayJson(recorded);

        const ReplayRun::Verdict here = replayHere(text);
        EXPECT_TRUE(here.matches) << here.message << "\n" << text;
        // Checks the wording only when the replay matched; a mismatch has already failed on the
        // line before.
        EXPECT_EQ(here.message, here.matches ? "replay matches" : here.message);

        const auto file = folder_ / ("level-" + std::to_string(style.level) + ".json");
        ASSERT_TRUE(engine::writeFileAtomically(file, text));
        std::string output;
        EXPECT_EQ(replayInAnotherProcess(file, folder_ / "game", output), 0) << output << text;
        EXPECT_NE(output.find("replay matches"), std::string::npos) << output;
    }
    // the spread must really have covered what it claims to
    EXPECT_GT(deaths, 0);
    EXPECT_GT(revives, 0);
    EXPECT_GT(powerUps, 0);
    EXPECT_GT(bombTaps, 0);
    EXPECT_GT(pauses, 0);
    // Wins are only printed, not required.
    EXPECT_GT(quits, 0);
    std::printf(
        "attempts %zu: %d wins, %d quits, %d deaths, %d revives, %d power-ups, %d bomb taps, %d "
        "pauses with a bomb in flight\n",
        std::size(kSpread), wins, quits, deaths, revives, powerUps, bombTaps, pauses);
}

// The same attempts through the game in a real window (X11, its OpenGL renderer) on a private
// Xvfb: the window's frame loop, drawing and events must not move the board either.
TEST_F(ReplayDeterminism, AttemptsPlayAgainInAWindowToo) {
    std::vector<Recorded> windowed;
    for (const Attempt& attempt : kSpread) {
        if (!attempt.inWindow) continue;
        Bot bot(*session_, attempt.style);
        // The recording is made before the file name is used, and the bot is gone by the next
        // pass, so two boards are never driven at once.
        Recorded recorded{bot.play(),
                          folder_ / ("window-" + std::to_string(attempt.style.level) + ".json")};
        ASSERT_TRUE(engine::writeFileAtomically(recorded.file, writeReplayJson(recorded.replay)));
        windowed.push_back(std::move(recorded));
    }
    auto anyHas = [&windowed](ReplayInput::Kind kind) {
        return std::any_of(windowed.begin(), windowed.end(),
                           [kind](const Recorded& r) { return hasInput(r.replay, kind); });
    };
    // The recording has no input for a death itself, so the revive that follows stands for both.
    EXPECT_TRUE(anyHas(ReplayInput::Kind::Revive)) << "a death and its revive";
    EXPECT_TRUE(anyHas(ReplayInput::Kind::PowerUp));
    EXPECT_TRUE(anyHas(ReplayInput::Kind::Bomb));

    const std::filesystem::path source = QUORBLY_SOURCE_DIR;
    // The first script receives the second as its arguments, followed by the game, a data folder
    // and then the recordings, all for a single run.
    std::string command = (source / "tests/renderer_parity/with-xvfb.sh").string() + " " +
                          (source / "tests/replay/replay-each.sh").string() + " " + QUORBLY_GAME +
                          " '" + (folder_ / "window-game").string() + "'";
    for (const Recorded& r : windowed) command += " '" + r.file.string() + "'";
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    for (const Recorded& r : windowed) {
        // Each recording must have its own output line starting with its path, so one good replay
        // cannot hide another that was skipped. A line of the form "path: 0: replay matches"
        // passes.
        const size_t line = output.find(r.file.string() + ": ");
        ASSERT_NE(line, std::string::npos) << output;
        const std::string said = output.substr(line, output.find('\n', line) - line);
        EXPECT_NE(said.find(": 0: "), std::string::npos) << said;
        EXPECT_NE(said.find("replay matches"), std::string::npos) << said;
    }
    std::printf("%s", output.c_str());
}

}  // namespace

namespace {

// The game refuses what it cannot play, with the reason, and does not crash.
TEST(ReplayCommand, TheGameRefusesADamagedFile) {
    const auto folder = engine::freshTestFolder("replay_command");
    const auto file = folder / "broken.json";
    // The closing brace is missing, so this is not complete JSON.
    ASSERT_TRUE(engine::writeFileAtomically(file, "{\"format\": 1, \"version\": \"0.0.1\""));
    std::string output;
    EXPECT_EQ(replayInAnotherProcess(file, folder / "game", output), 2) << output;
    EXPECT_NE(output.find("not a replay file"), std::string::npos) << output;
}

// What refuses a recording is its board, not the release: a new version of the game plays the
// recordings of an older one while the level and the physics are the same.
TEST(ReplayCommand, AnotherReleaseOnTheSameBoardPlaysAnotherBoardIsRefused) {
    const auto folder = engine::freshTestFolder("replay_versions");
    std::ifstream in(std::filesystem::path(QUORBLY_SOURCE_DIR) / "assets/solutions/1.json");
    std::stringstream read;
    read << in.rdbuf();
    const std::string recorded = read.str();
    // Replaces the string value of a key, wherever it first occurs. The value starts key.size() +
    // 5 characters after the match: one quote before the key, then quote, colon, space and quote.
    // For "version" that is 12.
    auto edited = [&recorded](const std::string& key, const std::string& value) {
        const size_t at = recorded.find("\"" + key + "\": \"");
        EXPECT_NE(at, std::string::npos) << key;
        const size_t from = at + key.size() + 5;
        std::string text = recorded;
        return text.replace(from, text.find('"', from) - from, value);
    };
    // Only the board hash makes the game refuse. The expected text stops after "(version " so that
    // it does not depend on which release made the recording.
    const struct {
        std::string name;
        std::string text;
        int exitCode;
        std::string says;
    } cases[] = {
        {"as recorded", recorded, 0, "replay matches"},
        {"another release", edited("version", "9.9.9"), 0, "replay matches"},
        {"another board", edited("board", "0123456789abcdef"), 2,
         "recorded on another board of level 1 (version "},
    };
    for (const auto& c : cases) {
        const auto file = folder / (c.name + ".json");
        ASSERT_TRUE(engine::writeFileAtomically(file, c.text));
        std::string output;
        EXPECT_EQ(replayInAnotherProcess(file, folder / "game", output), c.exitCode)
            << c.name << ": " << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.name << ": " << output;
    }
}

}  // namespace
