// The confirmation dialog: its slide in and out, the one result it delivers, the check box
// object, and an owner that goes away while it is open.
#include <gtest/gtest.h>

#include "Dialog_Confirmation.h"
#include "Util_Dialog.h"
#include "WidgetFixture.h"
#include "engine/Director.h"

namespace widgets_test {
namespace {

using engine::Vec2;

// Where the parts land once the 500 x 300 panel is centred on the 1024 x 600 screen.
constexpr Vec2 kOk{512, 200};
// The panel's lower left corner lands at (512 - 250, 300 - 150) = (262, 150). Cancel is therefore
// at (400, 50) inside the panel, and the check box below at (50, 130).
constexpr Vec2 kCancel{662, 200};
constexpr Vec2 kCheck{312, 280};
// Durations are kept as whole frames so that tests can stop one frame before an animation ends and
// check that nothing has happened yet.
constexpr int kSlideFrames = 18;  // 0.3 s
constexpr int kPulseFrames = 12;  // 0.2 s
const std::string kClickSound = "marble/sfx/mp3/button_click.mp3";

// Tests tap fixed screen points, which hold only once the panel has stopped. An answer then runs
// through the button's pulse, the slide out, and finally the delivery to the receiver. The
// dialog's frames are loaded in the constructor, before a dialog is built from them.
class DialogConfirmationTest : public WidgetTest {
protected:
    DialogConfirmationTest() { addDialogFrames(); }

    // Returns once the slide in is over and the dialog takes input. Tests about the slide itself
    // call showConfirmationDialog directly instead.
    std::shared_ptr<Dialog_Confirmation> open(bool withCheckBox) {
        auto dialog = Util_Dialog::showConfirmationDialog(screen.get(), "Do you like the game?",
                                                          withCheckBox, "Don't show this message",
                                                          screen->asReceiver<DialogDelegate>());
        runner.step(kSlideFrames);
        return dialog;
    }
    // Compares addresses among the direct children only and never dereferences the node it is
    // given.
    bool isChildOfScreen(const engine::Node* node) const {
        for (const auto& child : screen->getChildren()) {
            if (child.get() == node) return true;
        }
        return false;
    }
};

TEST_F(DialogConfirmationTest, DropsInFromAboveWithItsPartsWhereTheyBelong) {
    auto dialog = Util_Dialog::showConfirmationDialog(screen.get(), "Rate us?", true, "Never",
                                                      screen->asReceiver<DialogDelegate>());
    ASSERT_TRUE(dialog);
    // No frame has run yet, so the receiver is told about the new dialog inside the show call
    // itself.
    ASSERT_EQ(record->shown.size(), 1u);
    EXPECT_EQ(record->shown[0], dialog.get());
    EXPECT_TRUE(isChildOfScreen(dialog.get()));
    EXPECT_TRUE(dialog->isKeypadEnabled());
    EXPECT_TRUE(dialog->animating());
    // The slide starts with the panel's centre at 900. With a half height of 150 its lower edge is
    // at 750, well above the 600 high screen.
    EXPECT_FLOAT_EQ(dialog->getDialogBackground()->getPositionY(), 600 + 300);

    // 17 frames must still be moving and the 18th must finish. This exact length is what the other
    // tests rely on.
    runner.step(kSlideFrames - 1);
    EXPECT_TRUE(dialog->animating());
    runner.step();
    EXPECT_FALSE(dialog->animating());
    EXPECT_EQ(dialog->getDialogBackground()->getPosition(), Vec2(512, 300));
    // Checks the shared tap points against the real parts, so a moved button fails here with a
    // clear message and not only as a missed tap elsewhere.
    EXPECT_EQ(centreOf(*dialog->getOkButton()), kOk);
    EXPECT_EQ(centreOf(*dialog->getCancelButton()), kCancel);
    EXPECT_EQ(centreOf(*dialog->getCheckToggle()->getActiveSprite()), kCheck);
    EXPECT_EQ(dialog->getMessageLabel()->getString(), "Rate us?");
    EXPECT_EQ(dialog->getCheckLabel()->getString(), "Never");
    EXPECT_TRUE(record->closed.empty());
}

// Each row gives an answer, the state of the check box, and what must arrive. The back key counts
// as Cancel (0), and a tick is reported with Cancel as well as with OK.
TEST_F(DialogConfirmationTest, DeliversOneResultAfterClosingWithTheCheckBoxObject) {
    enum class Answer { Ok, Cancel, BackKey };
    struct Case {
        const char* name;
        Answer answer;
        bool checkBoxShown;
        bool tick;
        int result;
        int checkState;  // -1: no object
    };
    const Case cases[] = {
        {"OK, ticked", Answer::Ok, true, true, 1, 1},
        {"OK, not ticked", Answer::Ok, true, false, 1, 0},
        {"Cancel, ticked", Answer::Cancel, true, true, 0, 1},
        {"OK, no check box", Answer::Ok, false, true, 1, -1},
        {"back key, ticked", Answer::BackKey, true, true, 0, 1},
        {"back key, no check box", Answer::BackKey, false, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results and sounds gather in objects shared by the rows, so both are emptied before the
        // next dialog opens.
        record->closed.clear();
        audio->clearRequests();
        auto dialog = open(c.checkBoxShown);
        if (c.tick) runner.tap(kCheck);  // flips at once; a hidden box takes nothing
        // The condition groups as (shown and ticked) ? 1 : 0. In the row without a check box the
        // tap is still made, and the index must stay 0.
        EXPECT_EQ(dialog->getCheckToggle()->getActiveIndex(), c.checkBoxShown && c.tick ? 1 : 0);

        // A button closes the dialog only after its 12-frame pulse, while the back key starts the
        // slide at once. Both branches therefore end at the first moment of the slide out.
        if (c.answer == Answer::BackKey) {
            runner.backKey();
        } else {
            runner.tap(c.answer == Answer::Ok ? kOk : kCancel);
            runner.step(kPulseFrames);
        }
        runner.step(kSlideFrames - 1);
        EXPECT_TRUE(record->closed.empty()) << "only after the panel has left";
        EXPECT_TRUE(isChildOfScreen(dialog.get()));
        // In this 18th frame the result is delivered and the dialog leaves the screen. The local
        // pointer keeps it alive for the checks that follow.
        runner.step();

        ASSERT_EQ(record->closed.size(), 1u);
        EXPECT_EQ(record->closed[0].dialog, dialog.get());
        EXPECT_EQ(record->closed[0].result, c.result);
        // A dialog without a check box sends a null object, which the receiver can tell from an
        // unticked box, sent as the integer 0.
        if (c.checkState < 0) {
            EXPECT_EQ(record->closed[0].extra, nullptr);
        } else {
            ASSERT_NE(record->closed[0].extra, nullptr);
            EXPECT_EQ(record->closed[0].extra->type(), engine::Value::Type::Integer);
            EXPECT_EQ(record->closed[0].extra->asInt(), c.checkState);
        }
        EXPECT_FALSE(isChildOfScreen(dialog.get()));
        EXPECT_EQ(dialog->getChildrenCount(), 0u);
        EXPECT_EQ(dialog->getDialogBackground()->getPositionY(), 600 + 150) << "just above the top";
        // Only the two buttons make the click sound; closing with the back key is silent.
        const std::vector<std::string> expectedSounds = c.answer == Answer::BackKey
                                                            ? std::vector<std::string>{}
                                                            : std::vector<std::string>{kClickSound};
        EXPECT_EQ(audio->playedEffects(), expectedSounds);

        // A further second gives a repeated delivery time to show up.
        runner.runFor(1);
        EXPECT_EQ(record->closed.size(), 1u);
    }
}

TEST_F(DialogConfirmationTest, OkThenCancelQuicklyDeliversOneResultOne) {
    // The returned pointer is dropped on purpose: the screen holds the dialog while it is open.
    open(false);
    runner.tap(kOk);
    // Three frames into OK's 12-frame pulse, Cancel is tapped. The first answer stands, and one
    // second covers the pulse and the slide, 0.5 s together.
    runner.step(3);
    runner.tap(kCancel);
    runner.runFor(1);
    ASSERT_EQ(record->closed.size(), 1u);
    EXPECT_EQ(record->closed[0].result, 1);
}

TEST_F(DialogConfirmationTest, IgnoresTheBackKeyAndButtonsWhileSlidingIn) {
    auto dialog = Util_Dialog::showConfirmationDialog(screen.get(), "Quit?", false, "",
                                                      screen->asReceiver<DialogDelegate>());
    // One key press comes before the first frame and one after two of the 18. Had either been
    // accepted or stored for later, the dialog would have closed within the second that follows.
    runner.backKey();
    runner.step(2);
    runner.backKey();
    runner.runFor(1);
    EXPECT_TRUE(record->closed.empty());
    EXPECT_TRUE(isChildOfScreen(dialog.get()));

    runner.backKey();
    // 0.4 s is a little more than the 0.3 s slide out, and a back key has no pulse to wait for.
    runner.runFor(0.4f);
    ASSERT_EQ(record->closed.size(), 1u);
    EXPECT_EQ(record->closed[0].result, 0);
}

TEST_F(DialogConfirmationTest, OwnerDestroyedWhileTheDialogClosesIsClean) {
    auto dialog = open(true);
    std::weak_ptr<Dialog_Confirmation> watchDialog = dialog;
    std::weak_ptr<RecordingScreen> watchScreen = screen;
    // The test's own reference has to go, or the dialog could not expire together with its screen.
    dialog.reset();
    runner.tap(kOk);
    // The pulse is over and the panel is 5 frames into its slide out, so an answer has been chosen
    // but not delivered.
    runner.step(kPulseFrames + 5);  // closing
    screen.reset();
    scene.reset();
    engine::Director::instance().replaceScene(engine::Scene::create());
    runner.runFor(1);
    EXPECT_TRUE(watchDialog.expired());
    EXPECT_TRUE(watchScreen.expired());
    EXPECT_TRUE(record->closed.empty());
}

TEST_F(DialogConfirmationTest, DialogWhoseReceiverHasGoneStillClosesAndLeaves) {
    auto receiver = std::make_shared<RecordingReceiver>(record);
    // Owner and receiver are separate arguments: the screen holds the dialog, while the receiver
    // only hears from it. Here the receiver goes first, and the dialog must still leave the
    // screen.
    auto dialog =
        Util_Dialog::showConfirmationDialog(screen.get(), "Quit?", true, "Never", receiver);
    runner.step(kSlideFrames);
    receiver.reset();
    runner.backKey();
    runner.runFor(0.4f);
    EXPECT_TRUE(record->closed.empty());
    EXPECT_FALSE(isChildOfScreen(dialog.get()));
}

TEST_F(DialogConfirmationTest, NoOwnerGivesNoDialog) {
    // The receiver is valid here, so the missing owner alone causes the null result, and the
    // receiver must not be told of a dialog that was never shown.
    EXPECT_EQ(Util_Dialog::showConfirmationDialog(nullptr, "Quit?", false, "",
                                                  screen->asReceiver<DialogDelegate>()),
              nullptr);
    EXPECT_TRUE(record->shown.empty());
}

}  // namespace
}  // namespace widgets_test
