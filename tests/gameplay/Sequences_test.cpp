// The screen's dialogs and buttons while the board's own sequences run: the saved-marble flight
// of level 1 paused or retried, and the power-up icons once a drop-in or a Shadow shot is over.
#include "DialogForceUsePowerUp.h"
#include "Dialog_GameplayFail.h"
#include "Dialog_GameplaySuccess.h"
#include "Dialog_Pause.h"
#include "GameplayFixture.h"
#include "tools/levels/SolutionFile.h"

namespace {

class GameplaySequenceTest : public GameplayTest {
protected:
    // Level 1 as its recorded solution plays it: one shot that knocks the marble out.
    void openLevelOne() {
        auto solution =
            levels::readSolution(std::filesystem::path(QUORBLY_SOURCE_DIR) / "assets/solutions", 1)
                .replay;
        ASSERT_TRUE(solution);
        // The seed has to be set before open(), so that drand48 numbers drawn while the level
        // opens follow the recorded run.
        srand48(solution->seed);
        open();
        waitUntilReady();
        // The finger is released opposite to the recorded drag: a drag of (30, 10) gives a release
        // offset of (-30, -10) from the hero.
        release = -solution->inputs.at(0).drag;
    }

    Physics_VorpelinWorld& world() { return *screen->getWorld(); }

    // The drag is an offset from the hero in the world's own coordinates. Touches are given in
    // world space, hence the conversion of each point.
    void shoot(engine::Vec2 drag) {
        const engine::Vec2 hero = world().getHero()->getPosition();
        runner.touchDown(world().convertToWorldSpace(hero));
        runner.touchMove(world().convertToWorldSpace(hero + drag));
        runner.touchUp(world().convertToWorldSpace(hero + drag));
    }

    // Shoots the recorded shot and waits until the camera sets off towards the saved marble.
    void shootUntilTheFlightBegins() {
        shoot(release);
        // Goes on while the shot runs or the world is not yet busy, so it stops at the first frame
        // that is busy but no longer running. The cap of 3600 frames ends a shot that never gets
        // there, and the assertions below then report it.
        for (int frame = 0; frame < 60 * 60 && (world().isRunning() || !world().isBusy());
             ++frame) {
            runner.step();
        }
        ASSERT_TRUE(world().isBusy());
        ASSERT_FALSE(world().isRunning());
        // An attempt starts at 100 and stands at 90 after the shot; the saved marble brings it to
        // 190. Seeing 90 here proves that the flight is caught before the marble counts.
        ASSERT_EQ(screen->getScore(), 90) << "the marble is not counted yet";
    }

    // Reaching the frame limit is not reported here, so callers check the condition again
    // afterwards.
    void stepUntil(const std::function<bool()>& done, int maxFrames = 60 * 20) {
        for (int frame = 0; frame < maxFrames && !done(); ++frame) runner.step();
    }

    int opacityOf(int powerUp) const { return screen->getPowerUpIcon(powerUp)->getOpacity(); }

    // Set by openLevelOne(), which must therefore run before shootUntilTheFlightBegins().
    engine::Vec2 release;
};

TEST_F(GameplaySequenceTest, PausingDuringTheLastSavedMarbleHoldsTheWinUntilResume) {
    openLevelOne();
    shootUntilTheFlightBegins();
    runner.backKey();
    ASSERT_TRUE(screen->isPauseShown());
    // Gives the win time to come up behind the panel if the pause did not hold it back.
    runner.runFor(3);
    EXPECT_FALSE(screen->getSuccessDialog()->isVisible()) << "opened over the pause panel";
    EXPECT_TRUE(screen->getPauseDialog()->isShown());

    runner.backKey();  // the panel's own: resume
    stepUntil([&] { return screen->getSuccessDialog()->isVisible(); });
    EXPECT_TRUE(screen->getSuccessDialog()->isVisible());
    EXPECT_FALSE(screen->isPauseShown());
    EXPECT_FALSE(screen->getPauseDialog()->isVisible());
    EXPECT_EQ(screen->getScore(), 190);
    EXPECT_EQ(record()->fl, 1);
    EXPECT_EQ(record()->marbleSavedCount, 1);
}

TEST_F(GameplaySequenceTest, ARetryDuringTheSavedMarbleFlightStartsAFreshAttempt) {
    openLevelOne();
    shootUntilTheFlightBegins();
    // The retry is handed straight to the screen's handler with the pause dialog as its sender,
    // though that panel was never opened here.
    screen->dialogClosed(screen->getPauseDialog(), Scene_Gameplay::kResultRetry, nullptr);
    // The title, then the new drop-in.
    stepUntil([&] { return screen->getDropIns() == 2; });
    ASSERT_EQ(screen->getDropIns(), 2);
    // Leaves time for anything remaining from the abandoned flight to reach the new attempt. The
    // score must then be 100, not 190, and the record must show no saved marble.
    runner.runFor(2);
    EXPECT_EQ(screen->getScore(), 100);
    EXPECT_EQ(screen->getDisplayedScore(), 100);
    EXPECT_EQ(record()->marbleSavedCount, 0);
    EXPECT_EQ(record()->fl, 0);
    EXPECT_FALSE(screen->getSuccessDialog()->isVisible());
    EXPECT_EQ(world().getMarbles().size(), 1u);
    EXPECT_FALSE(world().isBusy());
    EXPECT_TRUE(screen->getPowerUpOffer()->isVisible()) << "offered after a retry";
}

// The icons are compared in two states: opacity 255 when a power-up can be used, 100 when it
// cannot. One of each is in stock at the start, so a single Shadow uses up number 2 while the
// other three should light up again.
TEST_F(GameplaySequenceTest, PowerUpIconsLightUpAgainAfterAShadowShotAndAfterADropIn) {
    openLevelOne();
    // One more frame after the world gets ready lets the icons follow its state before they are
    // read; the later checks do the same.
    runner.step();
    for (int pid = 1; pid <= 4; ++pid) ASSERT_EQ(record()->getPowerUpCount(pid), 1);
    for (int pid = 1; pid <= 4; ++pid) EXPECT_EQ(opacityOf(pid), 255) << "first drop-in " << pid;

    runner.tap(screen->getPowerUpIcon(2)->getPosition());
    runner.runFor(0.3f);  // the icon's press pulse
    stepUntil([&] { return world().isReady(); });
    ASSERT_EQ(world().getHero()->getActivePowerUp(), 2);
    // Arming one power-up dims all four icons, including those still in stock.
    for (int pid = 1; pid <= 4; ++pid) EXPECT_EQ(opacityOf(pid), 100) << "armed " << pid;

    shoot({0, -60});  // up and down, far from the pit
    ASSERT_TRUE(world().isRunning());
    // Waits up to 3600 frames instead of the default 1200, since the whole shot has to play out
    // before the world is ready again.
    stepUntil([&] { return world().isReady(); }, 60 * 60);
    ASSERT_TRUE(world().isReady());
    runner.step();
    EXPECT_EQ(world().getHero()->getActivePowerUp(), 0);
    EXPECT_EQ(opacityOf(2), 100) << "the Shadow is spent";
    for (int pid : {1, 3, 4}) EXPECT_EQ(opacityOf(pid), 255) << "after the Shadow shot " << pid;

    // Failing and reviving are triggered directly, without losing a real shot, to get the drop-in
    // that follows a revive.
    screen->gameplayFailed(nullptr);
    screen->dialogClosed(screen->getFailDialog(), Scene_Gameplay::kResultRevive, nullptr);
    waitUntilReady();
    runner.step();
    for (int pid : {1, 3, 4}) EXPECT_EQ(opacityOf(pid), 255) << "after a revive " << pid;
}

}  // namespace
