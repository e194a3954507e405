// The fail dialog: the revive challenge first while lives remain, a life spent only on a won
// challenge, the fail panel with its buttons and back key, and the lives countdown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Dialog_GameplayFail.h"
#include "Entity_UserData.h"
#include "Function.h"
#include "ResultDialogFixture.h"
#include "Util_SceneController.h"

namespace result_dialogs_test {
namespace {

constexpr engine::Vec2 kCentre{512, 300};
constexpr float kSlideSeconds = 0.3f;
// Counted from showDialog, so the slide is part of it. Only after this does the challenge accept
// taps.
constexpr float kReadySeconds = 1.6f;
// How long a miss stays on screen before the challenge slides out.
constexpr float kBadSeconds = 0.7f;
constexpr float kPanelOpenSeconds = 0.7f;  // box zoom, title zoom, title turn

// Drives the real dialog with taps and game time. The owner acts as its delegate and lists what
// was shown and closed, which is where most tests look for the outcome.
class DialogGameplayFailTest : public ResultDialogTest {
protected:
    DialogGameplayFailTest() {
        // A fixed seed before the dialog exists, so that drand48 draws repeat from run to run.
        srand48(11);
        dialog = Dialog_GameplayFail::create(owner->asReceiver<DialogDelegate>());
        owner->addChild(dialog);
    }

    // The player's record is a single shared object, so each test sets the lives it needs before
    // showing the dialog.
    Entity_UserData& record() { return *Entity_UserData::getInstance(); }
    ReviveReflex& challenge() { return *dialog->getReviveReflex(); }

    // A failed ASSERT in this helper leaves only the helper; the test that called it goes on.
    void openChallenge() {
        dialog->showDialog();
        runner.runFor(kReadySeconds + 0.05f);
        ASSERT_TRUE(challenge().isAccepting());
    }
    // Wins every turn: waits until the shrinking silhouette is no larger than the target, then
    // taps. The target is read anew for each turn.
    void winChallenge() {
        for (int hit = 0; hit < ReviveReflex::kTurnsToWin; ++hit) {
            const float aim = challenge().getTargetScale();
            while (challenge().getMovingSilhouette()->getScale() > aim) runner.step();
            runner.tap(kCentre);
        }
    }
    /// Misses at once and waits until the fail panel has opened.
    void missChallengeIntoFailPanel() {
        // The silhouette has not yet shrunk to the target, so a tap right away is a miss. The wait
        // is 0.7 + 0.3 + 0.7 + 0.1 = 1.8 seconds: the miss, the slide out, the opening and a
        // margin.
        runner.tap(kCentre);
        runner.runFor(kBadSeconds + kSlideSeconds + kPanelOpenSeconds + 0.1f);
        ASSERT_TRUE(dialog->isFailPanelOnScreen());
        ASSERT_FALSE(dialog->isBusy());
    }

    std::shared_ptr<Dialog_GameplayFail> dialog;
};

TEST_F(DialogGameplayFailTest, WithoutLivesTheFailPanelOpensAtOnceWithItsSounds) {
    record().life = 0;
    // Empties the list of sounds, so that the later check sees only those of the dialog.
    takeEffects();
    dialog->showDialog();
    ASSERT_EQ(owner->shown.size(), 1u);
    EXPECT_EQ(owner->shown[0], dialog.get());
    EXPECT_TRUE(dialog->isFailPanelOnScreen());
    EXPECT_FALSE(challenge().isVisible());
    EXPECT_FALSE(challenge().isTouchEnabled());
    EXPECT_TRUE(dialog->getBox()->isVisible());
    // The box starts at five times its size and shrinks to 1 while the dialog is busy.
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 5);
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"hero_ohnoo", "lost"}));

    runner.runFor(kPanelOpenSeconds + 0.05f);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1);
    EXPECT_FLOAT_EQ(dialog->getTitle()->getRotation(), 5);
    EXPECT_EQ(dialog->getLivesLabel()->getString(), "0");
    // Left alone, the panel stays open: nothing is reported without a press.
    runner.runFor(2);
    EXPECT_TRUE(owner->closed.empty());
}

TEST_F(DialogGameplayFailTest, WithLivesTheChallengeSlidesInFirst) {
    record().life = 3;
    dialog->showDialog();
    EXPECT_FALSE(dialog->isFailPanelOnScreen());
    EXPECT_FALSE(dialog->getBox()->isVisible());
    EXPECT_TRUE(challenge().isVisible());
    EXPECT_TRUE(challenge().isTouchEnabled());
    // The challenge starts 600 units off its place and slides to the origin. Busy covers just the
    // slide; the ready label comes after it.
    EXPECT_EQ(challenge().getPosition(), engine::Vec2(0, 600));
    EXPECT_TRUE(dialog->isBusy());
    runner.runFor(kSlideSeconds + 0.02f);
    EXPECT_EQ(challenge().getPosition(), engine::Vec2(0, 0));
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(challenge().getReadyLabel()->isVisible());
}

TEST_F(DialogGameplayFailTest, AWonChallengeSpendsOneLifeAndReportsRevive) {
    record().life = 3;
    const int revivedBefore = record().revivedCount;
    openChallenge();
    winChallenge();
    // The life is taken at the moment of the last hit, but the owner hears of the revive only
    // after the slide out. Code between the two sees the record already changed.
    EXPECT_EQ(record().life, 2);
    EXPECT_EQ(record().revivedCount, revivedBefore + 1);
    EXPECT_FALSE(challenge().isTouchEnabled());
    EXPECT_TRUE(owner->closed.empty()) << "reported once the challenge has left";

    runner.runFor(kSlideSeconds + 0.05f);
    ASSERT_EQ(owner->closed.size(), 1u);
    EXPECT_EQ(owner->closed[0].dialog, dialog.get());
    EXPECT_EQ(owner->closed[0].result, Dialog_GameplayFail::kResultRevive);
    EXPECT_FALSE(owner->closed[0].hadExtra);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isFailPanelOnScreen());

    runner.backKey();
    runner.runFor(1);
    EXPECT_EQ(owner->closed.size(), 1u) << "a hidden dialog takes no back key";
}

TEST_F(DialogGameplayFailTest, ALostChallengeKeepsTheLivesAndLeadsToTheFailPanel) {
    record().life = 3;
    openChallenge();
    runner.tap(kCentre);
    // The tap is at 0 and the miss lasts until 0.7 s. At 0.75 s the challenge is still sliding
    // out; by 1.05 s the slide is over and the panel has taken its place.
    runner.runFor(kBadSeconds + 0.05f);
    EXPECT_FALSE(dialog->isFailPanelOnScreen());
    runner.runFor(kSlideSeconds);
    EXPECT_TRUE(dialog->isFailPanelOnScreen());
    EXPECT_FALSE(challenge().isVisible());
    EXPECT_TRUE(dialog->getBox()->isVisible());
    runner.runFor(kPanelOpenSeconds);
    EXPECT_EQ(record().life, 3);
    EXPECT_EQ(dialog->getLivesLabel()->getString(), "3");
    EXPECT_TRUE(owner->closed.empty());
}

// All three ways out run on the same dialog, so this also shows that it can be opened again after
// closing. The back key gives the same result as quit.
TEST_F(DialogGameplayFailTest, FailPanelButtonsAndBackKeyCloseWithTheirResults) {
    enum class Press { Retry, Quit, BackKey };
    struct Case {
        const char* name;
        Press press;
        int result;
    };
    const Case cases[] = {
        {"retry", Press::Retry, 1}, {"quit", Press::Quit, 2}, {"back key", Press::BackKey, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports and lives carry over from the pass before, and the size check below expects
        // exactly one report.
        owner->closed.clear();
        record().life = 2;
        openChallenge();
        missChallengeIntoFailPanel();
        takeEffects();
        if (c.press == Press::Retry) tapAndPulse(*dialog->getRetryButton());
        if (c.press == Press::Quit) tapAndPulse(*dialog->getQuitButton());
        if (c.press == Press::BackKey) runner.backKey();
        // The press only starts the closing; the report comes when the slide is done.
        EXPECT_TRUE(dialog->isBusy());
        runner.runFor(kSlideSeconds + 0.05f);
        ASSERT_EQ(owner->closed.size(), 1u);
        EXPECT_EQ(owner->closed[0].result, c.result);
        EXPECT_FALSE(dialog->isVisible());
        const auto effects = takeEffects();
        EXPECT_EQ(effects.size(), c.press == Press::BackKey ? 0u : 1u) << "the click sound";
    }
}

TEST_F(DialogGameplayFailTest, InputDoesNothingWhileThePanelAnimatesOrTheChallengeIsOnScreen) {
    record().life = 1;
    openChallenge();
    // The box's buttons lie behind the challenge; a tap there is the challenge's alone.
    runner.tap(centreOf(*dialog->getRetryButton()));
    runner.backKey();
    runner.runFor(0.25f);
    EXPECT_TRUE(owner->closed.empty());

    // It is now 1.25 s since the missed tap. The panel appeared at about 1.0 s and needs 0.7 s to
    // open, so the presses below fall in the middle of its animation.
    runner.runFor(kBadSeconds + kSlideSeconds);
    ASSERT_TRUE(dialog->isFailPanelOnScreen());
    ASSERT_TRUE(dialog->isBusy());
    tapAndPulse(*dialog->getQuitButton());
    runner.backKey();
    runner.runFor(1);
    EXPECT_TRUE(owner->closed.empty());
    EXPECT_TRUE(dialog->isVisible());
    // The tap on the challenge was a miss, and a miss costs no life.
    EXPECT_EQ(record().life, 1);
}

TEST_F(DialogGameplayFailTest, ShopAsksForTheShopOverTheGameAndLeavesTheDialogOpen) {
    record().life = 0;
    dialog->showDialog();
    runner.runFor(kPanelOpenSeconds + 0.05f);
    tapAndPulse(*dialog->getShopButton());
    // Unlike retry and quit, the shop sets a result without closing, so the player comes back to
    // the same panel.
    EXPECT_EQ(dialog->getResult(), Dialog_GameplayFail::kResultShop);
    EXPECT_TRUE(Util_SceneController::getInstance()->isShopOverGame());
    EXPECT_TRUE(owner->closed.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isFailPanelOnScreen());
}

TEST_F(DialogGameplayFailTest, TheCountdownTicksOnceASecondUntilTheLivesAreFull) {
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "00:00");
    EXPECT_EQ(dialog->getLivesLabel()->getString(), "5");

    // A life went 10 s ago: 59:50 to go.
    record().life = 4;
    // The record keeps milliseconds: an hour is 3,600,000, and less the 10,000 gone that leaves
    // 3,590,000, or 59:50.
    record().lastLifeRegen = Function::millisecondsNow() - 10'000;
    record().lifeTiming = 3'590'000;
    dialog->refreshLivesTexts();
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "59:50");
    // Each tick shows the stored time first and only then works out the new one, so the label is
    // one tick behind. The first tick still shows 59:50, the second 59:49.
    runner.runFor(1.01f);  // refreshes, then updates the record
    runner.runFor(1.0f);
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "59:49");
    runner.runFor(1.0f);
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "59:48");
    EXPECT_EQ(dialog->getLivesLabel()->getString(), "4");

    // The hour is up: the life comes back, the label follows and the updates stop.
    record().lastLifeRegen = Function::millisecondsNow() - 3'599'500;
    runner.runFor(2.0f);
    EXPECT_EQ(record().life, 5);
    EXPECT_EQ(dialog->getLivesLabel()->getString(), "5");
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "00:00");
    EXPECT_FALSE(dialog->isLivesUpdateScheduled());
}

// Two lives pay for two won challenges on the same dialog. The hits must start from 0 again the
// second time, and the third failure finds no life left and goes straight to the panel.
TEST_F(DialogGameplayFailTest, TheChallengeIsOfferedAgainOnTheNextFailure) {
    record().life = 2;
    openChallenge();
    winChallenge();
    runner.runFor(kSlideSeconds + 0.05f);
    ASSERT_EQ(owner->closed.size(), 1u);

    openChallenge();
    EXPECT_EQ(challenge().getHits(), 0);
    winChallenge();
    runner.runFor(kSlideSeconds + 0.05f);
    ASSERT_EQ(owner->closed.size(), 2u);
    EXPECT_EQ(owner->closed[1].result, Dialog_GameplayFail::kResultRevive);
    EXPECT_EQ(record().life, 0);

    dialog->showDialog();
    EXPECT_TRUE(dialog->isFailPanelOnScreen()) << "no lives: no challenge";
}

}  // namespace
}  // namespace result_dialogs_test
