/*
 * Drives the gameplay screen through scoring, wins, failures, dialogs, input, icons and tutorials,
 * and checks both the screen and the saved record. Tests either call the screen's game callbacks
 * and dialogClosed directly, or send taps and back keys through the runner and let frames pass.
 * Timing is part of what is checked: some effects are expected at once, others only after the
 * title, the drop-in or a panel slide has run. Tests that open several screens clear the scenes
 * and release the old screen between rounds.
 */
#include <algorithm>
#include <cmath>

#include "DialogForceUsePowerUp.h"
#include "Dialog_GameplayFail.h"
#include "Dialog_GameplaySuccess.h"
#include "Dialog_Pause.h"
#include "GameplayFixture.h"
#include "bridge/HostApplication.h"
#include "bridge/ScriptedHost.h"
#include "tools/levels/SolutionFile.h"

namespace {

// Looks at direct children only and returns the first match, or null when no tutorial is up. The
// pointer does not own the dialog.
TutorialDialog* tutorialOf(Scene_Gameplay& screen) {
    for (const auto& child : screen.getChildren()) {
        if (auto* tutorial = dynamic_cast<TutorialDialog*>(child.get())) return tutorial;
    }
    return nullptr;
}

// --- Score ---------------------------------------------------------------------------------

TEST_F(GameplayTest, TheShownScoreCountsUpTenPerFrameToTheRealScore) {
    // The score starts at 100 and each shot costs 10, so two shots and a marble worth 100 give
    // 180. The drop to 80 shows at once, while the gain is still uncounted because no frame has
    // run.
    auto& game = open();
    game.gameplayShoot();
    game.gameplayShoot();
    game.gameplayMarbleOutside(100, {});
    EXPECT_EQ(game.getScore(), 180);
    EXPECT_EQ(game.getDisplayedScore(), 80);
    // Ten frames carry the shown score from 80 to 180 in steps of 10.
    for (int expected = 90; expected <= 180; expected += 10) {
        runner.step();
        EXPECT_EQ(game.getDisplayedScore(), expected);
    }
    // Extra frames make sure the count stops at the real score instead of running past it.
    runner.step(5);
    EXPECT_EQ(game.getDisplayedScore(), 180);
    EXPECT_EQ(game.getScoreLabel()->getString(), "180");
    EXPECT_EQ(record()->shootCount, 2);
    EXPECT_EQ(record()->marbleSavedCount, 1);
}

TEST_F(GameplayTest, TwelveShotsTakeTheScoreBelowZero) {
    auto& game = open();
    // 100 minus 12 times 10 is -20: neither the score nor its label stops at zero.
    for (int shot = 0; shot < 12; ++shot) game.gameplayShoot();
    runner.step(3);
    EXPECT_EQ(game.getScore(), -20);
    EXPECT_EQ(game.getDisplayedScore(), -20);
    EXPECT_EQ(game.getScoreLabel()->getString(), "-20");
}

TEST_F(GameplayTest, AGemAddsItsValueOfItsColourAndRestartsItsEffect) {
    auto& game = open();
    // Indexed by gem kind. Each kind is collected once on a fresh record, so the lifetime count by
    // colour equals the value itself, while currentGem keeps adding up.
    const int values[] = {5, 10, 15, 30};
    for (int kind = 0; kind < 4; ++kind) {
        const int before = record()->currentGem;
        game.gameplayGemCollect(kind);
        EXPECT_EQ(record()->currentGem, before + values[kind]) << "kind " << kind;
        EXPECT_EQ(record()->lifeTimeGemByColor[size_t(kind)], values[kind]);
        EXPECT_TRUE(game.getGemEffect(kind)->isVisible());
        EXPECT_EQ(game.getGemCountLabel()->getString(), std::to_string(record()->currentGem));
    }
}

// --- A real win ----------------------------------------------------------------------------

TEST_F(GameplayTest, WinningLevelOneWithTheRecordedShotStoresTheResultAndMovesTheFrontier) {
    auto solution =
        levels::readSolution(std::filesystem::path(QUORBLY_SOURCE_DIR) / "assets/solutions", 1)
            .replay;
    ASSERT_TRUE(solution);
    ASSERT_EQ(solution->shots(), 1);
    // The seed has to be set before the screen is built, so that random draws made while building
    // and settling the board follow the recorded run.
    srand48(solution->seed);
    auto& game = open();
    waitUntilReady();

    auto* world = game.getWorld();
    const engine::Vec2 hero = world->getHero()->getPosition();
    // The recorded drag is hero minus release point, so the release is hero minus drag: a hero at
    // (100, 50) with drag (30, -10) is released at (70, 60). Positions are in board space and must
    // be converted before they are sent as touches.
    const engine::Vec2 release = hero - solution->inputs.at(0).drag;
    runner.touchDown(world->convertToWorldSpace(hero));
    runner.touchMove(world->convertToWorldSpace(release));
    runner.touchUp(world->convertToWorldSpace(release));
    runner.step(5);
    ASSERT_TRUE(world->isRunning());
    EXPECT_EQ(game.getPowerUpIcon(1)->getOpacity(), 100);  // dimmed while the shot runs
    // The count is taken before the tap so that the check after the shot can show nothing was
    // spent. The assertion rules out an icon that ignores the tap merely because none is owned.
    const int owned = record()->getPowerUpCount(1);
    ASSERT_GE(owned, 1);
    runner.tap(game.getPowerUpIcon(1)->getPosition());  // ignored during a shot
    // Runs until the result dialog appears, for at most 3600 frames, so a shot that never settles
    // fails the assertion below instead of hanging.
    for (int frame = 0; frame < 60 * 60 && !game.isDialogShown(); ++frame) runner.step();
    EXPECT_EQ(world->getHero()->getActivePowerUp(), 0);
    EXPECT_EQ(record()->getPowerUpCount(1), owned);

    ASSERT_TRUE(game.isDialogShown());
    EXPECT_TRUE(game.getSuccessDialog()->isVisible());
    EXPECT_EQ(game.getScore(), 190);  // 100 - 10 + one saved marble of 100
    EXPECT_EQ(record()->fl, 1);
    EXPECT_EQ(record()->levels[0].sc, 190);
    EXPECT_EQ(record()->levels[0].s, world->getLevel().getStar(190));
    // The stored text must equal a fresh encoding of the record, which shows the win was saved and
    // not just changed in memory.
    EXPECT_EQ(settings().getStringForKey("userdata"), record()->encodedSaveText());
    EXPECT_EQ(game.getFailuresInARow(), 0);

    // Closing with the next result prepares a new start: the score is back at 100 and the drop-in
    // count at 0. The dialog's own buttons are bypassed here.
    game.dialogClosed(game.getSuccessDialog(), Scene_Gameplay::kResultNext, nullptr);
    EXPECT_TRUE(catalogue()->startFromMap);
    EXPECT_EQ(game.getDropIns(), 0);
    EXPECT_EQ(game.getScore(), 100);
}

// --- The result kept in the record ---------------------------------------------------------

struct ResultCase {
    const char* name;
    // Compared with the zero-based index of the level played, which is 0 throughout these cases.
    int frontier;
    int storedScore;
    int storedStars;
    int savedValue;  // after one shot
    int expectedFrontier;
    bool expectStored;
};

TEST_F(GameplayTest, AWinKeepsOnlyABetterResultAndMovesOnlyTheFrontier) {
    // The score is 100 - 10 + 100 = 190 in every case. It replaces a stored 150 but neither an
    // equal 190 nor a better 250. The frontier moves from 0 to 1 only when it equals the level
    // played; 4 and -1 stay put, even when the result is stored.
    const ResultCase cases[] = {
        {"frontier level, first win", 0, 0, 0, 100, 1, true},
        {"earlier level replayed, better", 4, 150, 1, 100, 4, true},
        {"earlier level replayed, equal", 4, 190, 1, 100, 4, false},
        {"earlier level replayed, worse", 4, 250, 2, 100, 4, false},
        {"a later level than the frontier", -1, 0, 0, 100, -1, true},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture sets up once per test, not per case, so the singletons are renewed here. The
        // record has to be filled after that reset and before the screen opens.
        resetSingletons();
        selectLevel(1);
        record()->fl = c.frontier;
        record()->levels[0].sc = c.storedScore;
        record()->levels[0].s = c.storedStars;
        auto& game = open();
        game.gameplayShoot();
        game.gameplayMarbleOutside(c.savedValue, {});
        game.gameplaySuccess(nullptr);

        const int score = 100 - 10 + c.savedValue;
        const int stars = game.getWorld()->getLevel().getStar(score);
        EXPECT_EQ(record()->fl, c.expectedFrontier);
        EXPECT_EQ(record()->levels[0].sc, c.expectStored ? score : c.storedScore);
        EXPECT_EQ(record()->levels[0].s, c.expectStored ? stars : c.storedStars);
        // This also covers the cases that keep the old result: the record is saved after those
        // wins too.
        EXPECT_EQ(settings().getStringForKey("userdata"), record()->encodedSaveText());
        EXPECT_TRUE(game.getSuccessDialog()->isVisible());
        // Both steps are needed to let go of the old screen: the director's scenes and the
        // fixture's own shared pointer.
        engine::Director::instance().clearScenes();
        screen.reset();
    }
}

// --- Failures ------------------------------------------------------------------------------

TEST_F(GameplayTest, TheFirstEverFailureTeachesTheReviveBeforeTheFailDialog) {
    auto& game = open();
    // Cleared after open, because open marks this tutorial as seen along with the others.
    settings().setBoolForKey("tutorrevive", false);
    game.gameplayFailed(nullptr);
    EXPECT_EQ(record()->deathCount, 1);
    // The flag is stored when the tutorial appears, not when it is closed.
    EXPECT_TRUE(settings().getBoolForKey("tutorrevive", false));
    ASSERT_NE(tutorialOf(game), nullptr);
    EXPECT_FALSE(game.getFailDialog()->isVisible());
    EXPECT_EQ(game.getTutorialFollowUp(), Scene_Gameplay::kFailDialogAfterTutorial);

    // Hiding the tutorial runs the waiting follow-up at once, without a frame in between, and
    // clears it so that it cannot run twice.
    tutorialOf(game)->hideDialog();
    EXPECT_TRUE(game.getFailDialog()->isVisible());
    EXPECT_EQ(game.getTutorialFollowUp(), Scene_Gameplay::kNoFollowUp);
}

TEST_F(GameplayTest, TheThirdFailureInARowShowsTheStuckTutorialThenTheFailDialog) {
    auto& game = open();
    // The revive tutorial counts as seen here, so the first two failures go straight to the fail
    // dialog.
    game.gameplayFailed(nullptr);
    game.gameplayFailed(nullptr);
    EXPECT_EQ(tutorialsShown(), 0);
    EXPECT_TRUE(game.getFailDialog()->isVisible());
    EXPECT_EQ(game.getFailuresInARow(), 2);

    // Hidden by hand so that its visibility below can only come from the third failure. Going
    // through dialogClosed with a revive would reset the row of failures being counted.
    game.getFailDialog()->setVisible(false);
    game.gameplayFailed(nullptr);
    EXPECT_EQ(tutorialsShown(), 1);
    EXPECT_FALSE(game.getFailDialog()->isVisible());
    // The row starts again at zero once the tutorial has been shown, so it takes further failures
    // to bring it back.
    EXPECT_EQ(game.getFailuresInARow(), 0);

    tutorialOf(game)->hideDialog();
    EXPECT_TRUE(game.getFailDialog()->isVisible());
}

TEST_F(GameplayTest, ARevivedDropInShowsTheLifeEffectAndOffersAPowerUpAfterItsShot) {
    auto& game = open();
    waitUntilReady();
    EXPECT_FALSE(game.getLifeEffect()->isVisible());  // the first drop-in is no revive
    EXPECT_EQ(game.getDropIns(), 1);
    game.gameplayFailed(nullptr);
    game.gameplayFailed(nullptr);
    // A revive ends the row of failures and starts a second drop-in; only that one shows the life
    // effect.
    game.dialogClosed(game.getFailDialog(), Scene_Gameplay::kResultRevive, nullptr);
    EXPECT_EQ(game.getFailuresInARow(), 0);
    waitUntilReady();
    EXPECT_TRUE(game.getLifeEffect()->isVisible());
    EXPECT_EQ(game.getDropIns(), 2);

    // The offer is tested for a shot that ends with marbles still on the board.
    ASSERT_FALSE(game.getWorld()->getMarbles().empty());
    game.gameplayYippieEnd();
    EXPECT_TRUE(game.getPowerUpOffer()->isVisible());
    EXPECT_EQ(game.getLastDialogResult(), Scene_Gameplay::kResultResume);
    // Hidden by hand, so a second offer would be noticed as the dialog becoming visible again.
    game.getPowerUpOffer()->setVisible(false);
    game.gameplayYippieEnd();  // offered once per revive
    EXPECT_FALSE(game.getPowerUpOffer()->isVisible());
}

TEST_F(GameplayTest, RetryRebuildsTheBoardReplaysTheTitleAndOffersAPowerUp) {
    auto& game = open();
    waitUntilReady();
    // Remembered so that the rebuilt board can be compared with the first one.
    const size_t marbles = game.getWorld()->getMarbles().size();
    game.gameplayShoot();
    // Retry undoes the shot's cost, from 90 back to 100, for the real and the shown score alike.
    // The board is refilled immediately but takes no touches while the title plays.
    game.dialogClosed(game.getFailDialog(), Scene_Gameplay::kResultRetry, nullptr);
    EXPECT_EQ(game.getScore(), 100);
    EXPECT_EQ(game.getDisplayedScore(), 100);
    EXPECT_TRUE(game.isAnimating());
    EXPECT_FALSE(game.getWorld()->isTouchEnabled());
    EXPECT_EQ(game.getWorld()->getMarbles().size(), marbles);
    runner.runFor(1.0f);
    runner.backKey();
    EXPECT_FALSE(game.isPauseShown());  // the title is running

    for (int frame = 0; frame < 600 && !game.getPowerUpOffer()->isVisible(); ++frame) {
        runner.step();
    }
    EXPECT_TRUE(game.getPowerUpOffer()->isVisible());
    // A retry counts as another drop-in but is no revive, so the offer comes without the life
    // effect.
    EXPECT_EQ(game.getDropIns(), 2);
    EXPECT_FALSE(game.getLifeEffect()->isVisible());
}

// --- Dialog results ------------------------------------------------------------------------

TEST_F(GameplayTest, QuittingAddsThePlayingTimeAndLeavesTheScreen) {
    auto& game = open();
    catalogue()->startFromMap = true;
    runner.runFor(2.0f);
    auto now = runner.clock().now();
    // Moving the clock forward by 65 seconds stands in for a long session without running its
    // frames. Playing time is in milliseconds, so at least 65000 is expected; the upper bound
    // leaves five seconds for the frames that were run.
    runner.clock().set({now.seconds + 65, now.microseconds});
    game.dialogClosed(game.getPauseDialog(), Scene_Gameplay::kResultQuit, nullptr);
    EXPECT_FALSE(catalogue()->startFromMap);
    EXPECT_GE(record()->playingTime, 65000);
    EXPECT_LT(record()->playingTime, 70000);
    EXPECT_TRUE(engine::Director::instance().isEnding());  // no screen before this one
}

TEST_F(GameplayTest, UsingAPowerUpFromADialogResumesTheBoardAndArmsIt) {
    auto& game = open();
    waitUntilReady();
    // The marbles coming to rest sets the pause button blinking. Closing the dialog must stop that
    // and restore full opacity, whatever point the blink had reached.
    game.gameplayAllMarbleStop();
    EXPECT_TRUE(game.isPauseButtonBlinking());
    game.showPauseDialog();
    EXPECT_TRUE(game.isDialogShown());
    EXPECT_FALSE(game.getWorld()->isReady());  // paused
    // The value passed along is the power-up's id; the same 4 is expected as the hero's active
    // power-up.
    game.dialogClosed(game.getPauseDialog(), Scene_Gameplay::kResultUsePowerUp,
                      std::make_shared<engine::Value>(4));
    EXPECT_FALSE(game.isDialogShown());
    EXPECT_FALSE(game.isPauseButtonBlinking());
    EXPECT_EQ(game.getPauseButton()->getOpacity(), 255);
    EXPECT_EQ(game.getWorld()->getHero()->getActivePowerUp(), 4);
    EXPECT_TRUE(game.getWorld()->isTouchEnabled());
}

TEST_F(GameplayTest, ResumeRestartsTheBoard) {
    auto& game = open();
    waitUntilReady();
    // Pausing makes the board not ready and stops its touches; resuming must bring back both, as
    // well as the screen's own touch handling.
    game.showPauseDialog();
    EXPECT_FALSE(game.getWorld()->isReady());
    EXPECT_FALSE(game.getWorld()->isTouchEnabled());
    game.dialogClosed(game.getPauseDialog(), Scene_Gameplay::kResultResume, nullptr);
    EXPECT_TRUE(game.getWorld()->isReady());
    EXPECT_TRUE(game.isTouchEnabled());
    EXPECT_TRUE(game.getWorld()->isTouchEnabled());
}

// --- Back key ------------------------------------------------------------------------------

TEST_F(GameplayTest, TheBackKeyPausesOnlyWhenNothingElseIsGoingOn) {
    // Goes through the states that must swallow the key, in the order a player meets them: title,
    // fail dialog, drop-in. Only the idle board at the end may open the pause panel.
    auto& game = open();
    runner.backKey();  // the title runs
    EXPECT_FALSE(game.isPauseShown());
    EXPECT_FALSE(game.getPauseDialog()->isVisible());
    waitUntilReady();

    game.gameplayFailed(nullptr);  // the fail dialog is open
    runner.backKey();
    EXPECT_FALSE(game.isPauseShown());
    // Reviving closes the fail dialog but starts a drop-in, so the next key press meets an
    // animation instead of a dialog.
    game.dialogClosed(game.getFailDialog(), Scene_Gameplay::kResultRevive, nullptr);
    EXPECT_TRUE(game.isAnimating());  // the drop-in
    runner.backKey();
    EXPECT_FALSE(game.isPauseShown());
    waitUntilReady();

    runner.backKey();
    EXPECT_TRUE(game.isPauseShown());
    EXPECT_TRUE(game.isDialogShown());
    EXPECT_TRUE(game.getPauseDialog()->isVisible());
    EXPECT_FALSE(game.getPauseDialog()->isLocked());
}

TEST_F(GameplayTest, ThePauseButtonOpensThePanelAndItsBackKeyResumesTheBoard) {
    auto& game = open();
    waitUntilReady();
    runner.tap(game.getPauseButton()->getPosition());
    // Time for the tap on the button to take effect before the panel is checked.
    runner.runFor(0.3f);
    ASSERT_TRUE(game.isPauseShown());
    EXPECT_TRUE(game.getPauseDialog()->isVisible());
    EXPECT_FALSE(game.getWorld()->isReady());
    runner.runFor(0.5f);  // the panel has slid in
    runner.backKey();     // the panel's own back key: resume
    // The panel still counts as shown right after the key press; it is reported closed, and the
    // board resumed, only after more time has passed.
    EXPECT_TRUE(game.isPauseShown());
    runner.runFor(0.5f);
    EXPECT_FALSE(game.isPauseShown());
    EXPECT_FALSE(game.isDialogShown());
    EXPECT_EQ(game.getLastDialogResult(), Scene_Gameplay::kResultResume);
    EXPECT_TRUE(game.getWorld()->isReady());
}

// --- Display -------------------------------------------------------------------------------

TEST_F(GameplayTest, TheLifeIconBlinksBelowTwoLivesAndTheGuideIconWithoutArrows) {
    auto& game = open();
    struct Case {
        int lives;
        int arrows;
        bool lifeBlinks;
        bool guideBlinks;
    };
    // Lives blink at 0 and 1 but not at 2; arrows blink only at 0. With no lives and no arrows
    // both icons blink, and the cases alternate so that a blink left over from the previous case
    // would be caught.
    const Case cases[] = {{0, 0, true, true},
                          {1, 3, true, false},
                          {2, 1, false, false},
                          {5, 0, false, true},
                          {1, 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("lives " + std::to_string(c.lives) + ", arrows " + std::to_string(c.arrows));
        record()->life = c.lives;
        record()->arrowCount = c.arrows;
        // Writing to the record does not change the screen by itself; resetData makes it read the
        // counts again.
        game.resetData();
        // A blinking icon can be bright in any single frame, so the lowest opacity over 30 frames
        // is kept. Below 128 means it really dimmed; a steady icon must never get there.
        int dimmestLife = 255;
        int dimmestGuide = 255;
        for (int frame = 0; frame < 30; ++frame) {  // longer than one blink
            runner.step();
            dimmestLife = std::min<int>(dimmestLife, game.getLifeIcon()->getOpacity());
            dimmestGuide = std::min<int>(dimmestGuide, game.getGuideIcon()->getOpacity());
        }
        EXPECT_EQ(game.isLifeIconBlinking(), c.lifeBlinks);
        EXPECT_EQ(game.isGuideIconBlinking(), c.guideBlinks);
        EXPECT_EQ(dimmestLife < 128, c.lifeBlinks);
        EXPECT_EQ(dimmestGuide < 128, c.guideBlinks);
        EXPECT_EQ(game.getLifeCountLabel()->getString(), std::to_string(c.lives));
        EXPECT_EQ(game.getGuideCountLabel()->getString(), std::to_string(c.arrows));
    }
}

TEST_F(GameplayTest, PowerUpIconsShowTheirCountsAndDimWhenNoneOrLocked) {
    // Removes whatever the fresh record starts with, so the counts below come only from the two
    // additions.
    for (auto& powerUp : record()->powerUps) powerUp.pc = 0;
    record()->addPowerUp(4, 2);
    record()->addPowerUp(2, 1);
    auto& game = open();
    waitUntilReady();
    game.resetData();
    // Indexed by id minus 1: id 2 has one and id 4 has two. Icons with none sit at opacity 100,
    // the others at 255.
    const int counts[] = {0, 1, 0, 2};
    for (int pid = 1; pid <= 4; ++pid) {
        SCOPED_TRACE("power-up " + std::to_string(pid));
        EXPECT_EQ(game.getPowerUpIcon(pid)->getCount(), counts[pid - 1]);
        EXPECT_EQ(game.getPowerUpIcon(pid)->getOpacity(), counts[pid - 1] ? 255 : 100);
    }
    // Arming one power-up locks all four icons, including those with a count left.
    game.getWorld()->usePowerUp(4);  // armed: all dim
    game.resetData();
    for (int pid = 1; pid <= 4; ++pid) EXPECT_EQ(game.getPowerUpIcon(pid)->getOpacity(), 100);
}

// --- Taps ----------------------------------------------------------------------------------

TEST_F(GameplayTest, TappingAPowerUpArmsItOpensTheShopWithoutOneAndIsIgnoredWhileLocked) {
    for (auto& powerUp : record()->powerUps) powerUp.pc = 0;
    record()->addPowerUp(1, 1);
    auto& game = open();
    waitUntilReady();

    // With none owned, the tap leads to the shop and must not arm anything.
    runner.tap(game.getPowerUpIcon(3)->getPosition());  // none owned
    runner.runFor(0.3f);
    EXPECT_TRUE(Util_SceneController::getInstance()->isShopOverGame());
    EXPECT_EQ(catalogue()->shopMode, 0);
    EXPECT_EQ(game.getWorld()->getHero()->getActivePowerUp(), 0);
    // Leaving the shop needs a few frames, and the board has to be ready again before the next tap
    // can count.
    Util_SceneController::getInstance()->back();
    runner.step(2);
    waitUntilReady();

    runner.tap(game.getPowerUpIcon(1)->getPosition());
    runner.runFor(0.3f);
    EXPECT_EQ(game.getWorld()->getHero()->getActivePowerUp(), 1);

    // Opening the shop from a power-up icon set this to 0 earlier, so a 5 that survives the next
    // tap shows that the shop stayed closed.
    catalogue()->shopMode = 5;
    runner.runFor(1.5f);
    runner.tap(game.getPowerUpIcon(3)->getPosition());  // something is armed
    runner.runFor(0.3f);
    EXPECT_EQ(catalogue()->shopMode, 5);
    EXPECT_EQ(game.getWorld()->getHero()->getActivePowerUp(), 1);
}

TEST_F(GameplayTest, TheLifeIconOpensTheElixirShopAndTheTrolleyTheWholeShop) {
    auto& game = open();
    waitUntilReady();
    // The shop mode tells the two entrances apart: 2 from the life icon and 0 from the shop
    // button. The shop is closed in between so that the second check sees a new opening.
    runner.tap(game.getLifeIcon()->getPosition());
    runner.runFor(0.3f);
    EXPECT_TRUE(Util_SceneController::getInstance()->isShopOverGame());
    EXPECT_EQ(catalogue()->shopMode, 2);
    Util_SceneController::getInstance()->back();
    runner.step(2);
    runner.tap(game.getShopButton()->getPosition());
    runner.runFor(0.3f);
    EXPECT_TRUE(Util_SceneController::getInstance()->isShopOverGame());
    EXPECT_EQ(catalogue()->shopMode, 0);
}

// --- Tutorials -----------------------------------------------------------------------------

TEST_F(GameplayTest, EachOfTheFirstFiveLevelStartsTeachesTheNextThing) {
    setTutorialsSeen(false);
    const int followUps[] = {
        Scene_Gameplay::kTitleAfterHowToPlay, Scene_Gameplay::kTitleAfterPowerUpTutorial,
        Scene_Gameplay::kTitleAfterPowerUpTutorial, Scene_Gameplay::kTitleAfterPowerUpTutorial,
        Scene_Gameplay::kTitleAfterPowerUpTutorial};
    // The singletons are not reset between rounds, so the seen flags pile up and each start finds
    // the next unseen tutorial.
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE(kLevelStartTutorials[start]);
        // False keeps the flags from earlier rounds; the default would mark everything as seen.
        auto& game = open(false);
        EXPECT_EQ(tutorialsShown(), 1);
        EXPECT_EQ(game.getTutorialFollowUp(), followUps[start]);
        for (int key = 0; key < 5; ++key) {
            // Exactly the tutorials up to this start are marked: after start 2, keys 0 to 2 are
            // set and 3 and 4 are not.
            EXPECT_EQ(settings().getBoolForKey(kLevelStartTutorials[key], false), key <= start);
        }
        EXPECT_FALSE(game.isAnimating());  // the title waits for the tutorial
        tutorialOf(game)->hideDialog();
        EXPECT_TRUE(game.isAnimating());
        EXPECT_EQ(game.getTutorialFollowUp(), Scene_Gameplay::kNoFollowUp);
        waitUntilReady();
        EXPECT_FALSE(game.getLifeEffect()->isVisible());
        engine::Director::instance().clearScenes();
        screen.reset();
    }
    // The sixth start has nothing left to teach, so the title runs straight away.
    auto& game = open(false);
    EXPECT_EQ(tutorialsShown(), 0);
    EXPECT_TRUE(game.isAnimating());
}

}  // namespace

namespace {

// The smallest application object, so that requests reach a scripted host.
class HostForTests : public HostApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST_F(GameplayTest, AWinSubmitsTheFrontierAsScoreOnlyWhenSignedIn) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "not signed in");
        HostForTests app;
        // Declared after the application it is attached to, so it is destroyed first at the end of
        // each round.
        bridge::ScriptedHost host;
        host.attach(app.hostClass());
        resetSingletons();
        selectLevel(1);
        // The frontier equals the index of level 1, so the win moves it to 1, which is the score
        // expected in the command.
        record()->fl = 0;
        catalogue()->isLogin = signedIn;
        auto& game = open();
        game.gameplaySuccess(nullptr);
        const std::vector<std::string> expected =
            signedIn ? std::vector<std::string>{R"({"action":"fb_submit_score","score":1})"}
                     : std::vector<std::string>{};
        // Comparing the whole list also shows that nothing else was sent, and that a player who is
        // not signed in causes no request at all.
        EXPECT_EQ(host.commands(), expected);
        // The screen is released here, before the host and application of this round go out of
        // scope.
        engine::Director::instance().clearScenes();
        screen.reset();
    }
}

}  // namespace
