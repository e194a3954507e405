// The process is killed at a random frame while a player plays level 1 over and over: every
// change the game made before the frame it was killed in must be in the stored record.
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "Base64.h"
#include "Dialog_GameplaySuccess.h"
#include "GameplayFixture.h"
#include "tools/levels/SolutionFile.h"

namespace {

// What the playing child had in memory when a frame ended.
struct FrameReport {
    // A report crosses the pipe as raw bytes, so its fields must stay plain values: a pointer into
    // the child's memory would mean nothing to the parent.
    int32_t frame = 0;
    int32_t shootCount = 0;
    int32_t lifeTimeGem = 0;
    int32_t marbleSavedCount = 0;
};

class KillDuringPlayTest : public GameplayTest {
protected:
    // Runs only in the forked child and ends by SIGKILL or by _exit, which skips the test
    // framework's cleanup inherited from the parent. Exit codes tell the cause apart: 3 for no
    // recorded solution, 4 for a failed pipe write, 5 for a world that never got ready.
    [[noreturn]] void playForever(int reports) {
        auto solution =
            levels::readSolution(std::filesystem::path(QUORBLY_SOURCE_DIR) / "assets/solutions", 1)
                .replay;
        if (!solution) ::_exit(3);
        // Each round must start without a record. Counters left by the round before could be
        // higher than this round's and would satisfy the comparisons by themselves.
        std::filesystem::remove(settings().file());
        srand48(solution->seed);
        auto& game = open();
        FrameReport report;
        auto frame = [&] {
            runner.step();
            // Taken after the step, so the report holds what memory held once the frame was over.
            // Braced values are evaluated left to right, and the raised frame number is stored
            // with the rest.
            report = {++report.frame, record()->shootCount, record()->lifeTimeGem,
                      record()->marbleSavedCount};
            if (::write(reports, &report, sizeof report) != sizeof report) ::_exit(4);
        };
        for (;;) {
            for (int i = 0; i < 600 && !game.getWorld()->isReady() && !game.isDialogShown(); ++i)
                frame();
            // A dialog is up instead of a ready world once an attempt has ended. Answering retry
            // through the screen's handler starts the next attempt, and the loop waits again.
            if (game.isDialogShown()) {
                game.dialogClosed(game.getSuccessDialog(), Scene_Gameplay::kResultRetry, nullptr);
                continue;
            }
            if (!game.getWorld()->isReady()) ::_exit(5);
            auto* world = game.getWorld();
            const engine::Vec2 hero = world->getHero()->getPosition();
            const engine::Vec2 release = hero - solution->inputs.at(0).drag;
            runner.touchDown(world->convertToWorldSpace(hero));
            runner.touchMove(world->convertToWorldSpace(release));
            runner.touchUp(world->convertToWorldSpace(release));
            while (world->isRunning()) frame();
        }
    }

    // The counters of the stored record (all 0 when nothing was stored yet).
    FrameReport stored() {
        // A new UserDefault on the same file shows what reached the disk, as a restarted game
        // would find it.
        engine::UserDefault file(settings().file());
        const std::string json = Base64::decode(file.getStringForKey("userdata"));
        FrameReport values;
        if (json.empty()) return values;
        rapidjson::Document record;
        record.Parse(json.data(), json.size());
        EXPECT_TRUE(record.IsObject()) << "the stored record does not parse";
        // EXPECT_TRUE records the failure but carries on, so this return keeps the member lookups
        // below away from something that is not an object.
        if (!record.IsObject()) return values;
        values.shootCount = record["shootCount"].GetInt();
        values.lifeTimeGem = record["lifeTimeGem"].GetInt();
        values.marbleSavedCount = record["marbleSavedCount"].GetInt();
        return values;
    }
};

TEST_F(KillDuringPlayTest, AKillLosesNothingStoredBeforeTheFrameItHit) {
    std::mt19937 random(20240607);
    // Both ends are included: a kill comes after 20 to 900 reports have been read.
    std::uniform_int_distribution<int> framesBeforeKill(20, 900);
    int roundsAfterAShot = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            playForever(pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // The parent has closed its copy of the write end, so if the child exits early, read()
        // returns 0 and the assertion fails instead of blocking forever.
        FrameReport last;
        const int frames = framesBeforeKill(random);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(::read(pipeEnds[0], &last, sizeof last), ssize_t(sizeof last));
        }
        ::kill(child, SIGKILL);
        ::close(pipeEnds[0]);
        int status = 0;
        // Waiting for the child to be gone before reading the file means that nothing is still
        // writing to it.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the player stopped by itself";

        const FrameReport kept = stored();
        // At least, not equal: the child may have run on past the last report read. If that report
        // says 2 shots and a third was stored before the kill, 3 against 2 is right.
        EXPECT_GE(kept.shootCount, last.shootCount) << "after frame " << last.frame;
        EXPECT_GE(kept.lifeTimeGem, last.lifeTimeGem) << "after frame " << last.frame;
        EXPECT_GE(kept.marbleSavedCount, last.marbleSavedCount) << "after frame " << last.frame;
        if (last.shootCount > 0) ++roundsAfterAShot;
    }
    // A kill before the first shot compares zeros and proves nothing, so at least half of the six
    // rounds must have got past one.
    EXPECT_GE(roundsAfterAShot, 3) << "too few kills came after a shot to show anything";
}

}  // namespace
