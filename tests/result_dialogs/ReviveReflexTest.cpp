// The revive challenge: the ready pause, judging a touch against the target, three hits to win,
// and every way of losing, each reported once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "FocusNavigator.h"
#include "ResultDialogFixture.h"
#include "ReviveReflex.h"

namespace result_dialogs_test {
namespace {

constexpr engine::Vec2 kCentre{512, 300};
// The tests bracket this value: no turn at 1.5 s, a turn at 1.65 s.
constexpr float kReadySeconds = 1.6f;
constexpr float kBadSeconds = 0.7f;

// Counts the reports. Tests zero the counters with an assignment through the pointer, which keeps
// the same object, so the challenge goes on reporting to it.
class RecordingPattern : public PatternDelegate {
public:
    void patternFinish() override { ++finished; }
    void patternCanceled() override { ++canceled; }
    int finished = 0;
    int canceled = 0;
};

class ReviveReflexTest : public ResultDialogTest {
protected:
    ReviveReflexTest() {
        // Seeds the drand48 family before the challenge exists, so that numbers drawn from it
        // repeat from run to run.
        srand48(7);
        reflex = ReviveReflex::create(pattern);
        owner->addChild(reflex);
    }

    // Can be called again on the same challenge, even while a turn is running. The hits start from
    // zero each time, which the cases that expect exactly one hit rely on.
    void startTurn() {
        reflex->showReady();
        runner.runFor(kReadySeconds + 0.05f);
        ASSERT_TRUE(reflex->isAccepting());
    }
    /// Lets the moving silhouette shrink until it is `offset` away from the target, then taps.
    void touchAtOffset(float offset) {
        const float aim = reflex->getTargetScale() + offset;
        // The silhouette shrinks by about 0.008 a frame, so the loop ends at the aim or less than
        // one frame below it. Offsets used by the tests must therefore keep more than that
        // distance from the tolerance. The null check ends the loop if the silhouette vanishes
        // first.
        while (reflex->getMovingSilhouette() && reflex->getMovingSilhouette()->getScale() > aim) {
            runner.step();
        }
        ASSERT_TRUE(reflex->isAccepting());
        runner.tap(kCentre);
    }

    std::shared_ptr<RecordingPattern> pattern = std::make_shared<RecordingPattern>();
    std::shared_ptr<ReviveReflex> reflex;
};

TEST_F(ReviveReflexTest, ReadyStepIgnoresTouchesThenStartsATurnWithTwoBlackSilhouettes) {
    reflex->showReady();
    EXPECT_TRUE(reflex->getReadyLabel()->isVisible());
    // The label is visible but fully transparent at first.
    EXPECT_EQ(reflex->getReadyLabel()->getOpacity(), 0);
    runner.runFor(0.5f);
    runner.tap(kCentre);
    runner.backKey();
    // 0.5 + 1.0 = 1.5 s, just before the turn starts. The tap and back key above must have left no
    // trace: no turn, no report.
    runner.runFor(kReadySeconds - 0.6f);
    EXPECT_FALSE(reflex->isAccepting());
    EXPECT_EQ(reflex->getMovingSilhouette(), nullptr);
    EXPECT_EQ(pattern->canceled + pattern->finished, 0);

    runner.runFor(0.15f);
    ASSERT_TRUE(reflex->isAccepting());
    EXPECT_FALSE(reflex->getReadyLabel()->isVisible());
    const engine::Sprite* moving = reflex->getMovingSilhouette();
    const engine::Sprite* target = reflex->getTargetSilhouette();
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(moving->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(target->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(moving->getPosition(), kCentre);
    EXPECT_GE(reflex->getTargetScale(), 0.30f);
    EXPECT_LT(reflex->getTargetScale(), 0.60f);
    EXPECT_FLOAT_EQ(target->getScale(), reflex->getTargetScale());
    // Frames have already run since the turn began, so the scale is a little below its start of 1.
    EXPECT_LT(moving->getScale(), 1.0f);
    EXPECT_GT(moving->getContentSize().width, 0) << "a pit picture of the stage";
}

TEST_F(ReviveReflexTest, ATouchHitsOnlyWithinToleranceOfTheTarget) {
    // Hits are tried up to 0.15 on either side, misses at 0.3 above and 0.25 below. The exact edge
    // of the tolerance is left open between them. With targets from 0.30 to below 0.60, each aim
    // lies between 0.05 and 0.90, which a shrinking silhouette can reach.
    struct Case {
        float offset;
        bool hit;
    };
    const Case cases[] = {
        {0.15f, true}, {0.0f, true}, {-0.15f, true}, {0.3f, false}, {-0.25f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        *pattern = {};
        startTurn();
        touchAtOffset(c.offset);
        takeEffects();
        runner.step();
        if (c.hit) {
            EXPECT_EQ(reflex->getHits(), 1);
            EXPECT_TRUE(reflex->isAccepting()) << "the next turn starts at once";
            // A new silhouette one frame into its turn: 1 - (1/60)/2, about 0.992.
            EXPECT_FLOAT_EQ(reflex->getMovingSilhouette()->getScale(), 1.0f - 1.0f / 60 / 2);
        } else {
            EXPECT_EQ(reflex->getHits(), 0);
            EXPECT_FALSE(reflex->isAccepting());
            EXPECT_EQ(reflex->getMovingSilhouette(), nullptr);
            // A miss ends the turn at once, but the report waits until "bad" has been shown.
            runner.runFor(kBadSeconds);
            EXPECT_EQ(pattern->canceled, 1);
        }
        EXPECT_EQ(pattern->finished, 0);
    }
}

// With a pad the challenge itself has the focus while a turn runs: A is the touch.
TEST_F(ReviveReflexTest, APadPressIsTheTouchAndIsJudgedTheSameWay) {
    FocusNavigator navigator;
    navigator.attach();
    // Press and release, as one push of the pad button sends them.
    auto pressA = [&navigator] {
        navigator.navigationButton(engine::NavButton::Press, true, engine::NavDevice::Gamepad);
        navigator.navigationButton(engine::NavButton::Press, false, engine::NavDevice::Gamepad);
    };
    // Sent before a turn exists, so it wakes the navigator without being judged as a touch.
    pressA();  // the first press shows the ring
    for (const float offset : {0.0f, 0.3f}) {
        SCOPED_TRACE(offset);
        *pattern = {};
        startTurn();
        runner.step();
        // The ring sits on the target while a turn runs, and that is how the press reaches the
        // challenge.
        EXPECT_EQ(navigator.focusedNode(), reflex->getTargetSilhouette());
        const float aim = reflex->getTargetScale() + offset;
        while (reflex->getMovingSilhouette()->getScale() > aim) runner.step();
        pressA();
        runner.step();
        if (offset == 0) {
            EXPECT_EQ(reflex->getHits(), 1);
        } else {
            EXPECT_EQ(reflex->getHits(), 0);
            runner.runFor(kBadSeconds);
            EXPECT_EQ(pattern->canceled, 1);
            EXPECT_EQ(navigator.focusedNode(), reflex->getCancelButton())
                << "between turns only the cancel button is left";
        }
    }
}

TEST_F(ReviveReflexTest, TouchingAtOnceIsAMissForEveryTarget) {
    for (int turn = 0; turn < 5; ++turn) {
        *pattern = {};
        startTurn();
        SCOPED_TRACE(reflex->getTargetScale());
        // About 0.05 s into the turn the silhouette is still near 0.97, while a target is below
        // 0.60. The gap of more than 0.35 is a miss whatever target was drawn.
        runner.tap(kCentre);
        EXPECT_EQ(reflex->getHits(), 0);
        EXPECT_FALSE(reflex->isAccepting());
        // 0.65 s and then 0.75 s bracket the 0.7 s for which "bad" shows.
        runner.runFor(kBadSeconds - 0.05f);
        EXPECT_EQ(pattern->canceled, 0) << "\"bad\" is still on screen";
        runner.runFor(0.1f);
        EXPECT_EQ(pattern->canceled, 1);
    }
}

TEST_F(ReviveReflexTest, ThreeHitsFinishExactlyOnceWithoutAFourthTurn) {
    startTurn();
    takeEffects();
    for (int hit = 1; hit <= ReviveReflex::kTurnsToWin; ++hit) {
        // No restart between the touches: each hit has to bring up the next turn by itself.
        touchAtOffset(0.05f);
        EXPECT_EQ(reflex->getHits(), hit);
        EXPECT_EQ(pattern->finished, hit == 3 ? 1 : 0);
    }
    const std::vector<std::string> effects = takeEffects();
    ASSERT_EQ(effects.size(), 3u);
    // rfind with position 0 tests for a prefix, so a coin sound of any number passes.
    for (const std::string& effect : effects) EXPECT_EQ(effect.rfind("coin", 0), 0u) << effect;
    EXPECT_FALSE(reflex->isAccepting());
    EXPECT_EQ(reflex->getMovingSilhouette(), nullptr);
    // A fourth turn left alone would shrink away in about 2 s and report a cancel 0.7 s later, so
    // 3 s are enough to notice one.
    runner.runFor(3);
    runner.tap(kCentre);
    EXPECT_EQ(pattern->finished, 1);
    EXPECT_EQ(pattern->canceled, 0);
}

TEST_F(ReviveReflexTest, LettingTheSilhouetteVanishIsAMissReportedAfterBad) {
    startTurn();
    // startTurn has already used about 0.05 s of the turn, so this stops about 0.05 s before the
    // end and the next 0.1 s passes it.
    runner.runFor(ReviveReflex::kShrinkSeconds - 0.1f);
    EXPECT_TRUE(reflex->isAccepting());
    runner.runFor(0.1f);
    EXPECT_FALSE(reflex->isAccepting());
    EXPECT_EQ(reflex->getMovingSilhouette(), nullptr);
    runner.tap(kCentre);  // during "bad": nothing left to judge
    runner.runFor(kBadSeconds);
    EXPECT_EQ(pattern->canceled, 1);
    // Waits on to show that neither the vanishing nor the tap during "bad" leads to a second
    // report.
    runner.runFor(2);
    EXPECT_EQ(pattern->canceled, 1);
    EXPECT_EQ(pattern->finished, 0);
}

TEST_F(ReviveReflexTest, CancelButtonAndBackKeyEndATurnAtOnceButNotTheReadyStep) {
    enum class Way { Button, BackKey };
    for (Way way : {Way::Button, Way::BackKey}) {
        SCOPED_TRACE(way == Way::Button ? "button" : "back key");
        *pattern = {};
        reflex->showReady();
        runner.runFor(0.5f);
        if (way == Way::Button) {
            tapAndPulse(*reflex->getCancelButton());
        } else {
            runner.backKey();
        }
        EXPECT_EQ(pattern->canceled, 0) << "nothing to cancel while \"ready\" shows";

        // The turn is now about half a second to a second old, well before the silhouette would
        // vanish by itself, so the cancel counted below comes from the input.
        runner.runFor(kReadySeconds);
        ASSERT_TRUE(reflex->isAccepting());
        if (way == Way::Button) {
            tapAndPulse(*reflex->getCancelButton());
        } else {
            runner.backKey();
        }
        // Checked without waiting for the 0.7 s of "bad": a cancel is reported directly, unlike a
        // miss.
        EXPECT_EQ(pattern->canceled, 1);
        EXPECT_FALSE(reflex->isAccepting());
        EXPECT_EQ(reflex->getMovingSilhouette(), nullptr);
        EXPECT_EQ(reflex->getTargetSilhouette(), nullptr);
        runner.backKey();
        runner.runFor(2);
        EXPECT_EQ(pattern->canceled, 1) << "reported once";
    }
}

TEST_F(ReviveReflexTest, AGoneReceiverIsNotCalled) {
    startTurn();
    // Drops the test's reference in the middle of a turn. The tap that follows is a miss, and its
    // report falls due within the second that runs next, when there is no receiver left.
    pattern.reset();
    runner.tap(kCentre);
    runner.runFor(1);
    EXPECT_FALSE(reflex->isAccepting());
}

}  // namespace
}  // namespace result_dialogs_test
