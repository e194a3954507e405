// The daily bonus dialog: the days of the cycle reached, the amount, and the one -9999 it reports
// whether it is closed by OK or by the back key.
#include <gtest/gtest.h>

#include "Dialog_BonusGem.h"
#include "GlobalVariable.h"
#include "PromptFixture.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace prompts_test {
namespace {

// The fixture's screen is both the parent node and the delegate, so whatever the dialog reports
// ends up in the screen's shown and closed lists.
class BonusGemDialogTest : public PromptTest {
protected:
    // The amount must be in bonusToShow before the dialog is created, because create receives only
    // the delegate.
    std::shared_ptr<Dialog_BonusGem> build(int bonus) {
        GlobalVariable::getInstance()->bonusToShow = bonus;
        auto dialog = Dialog_BonusGem::create(screen->asReceiver<DialogDelegate>());
        screen->addChild(dialog);
        return dialog;
    }
    static bool showsFrame(const engine::Sprite& sprite, const std::string& frame) {
        return sprite.isFrameDisplayed(
            engine::Director::instance().spriteFrameCache().getSpriteFrameByName(frame));
    }
};

// Each 50 of the bonus counts as one day reached: 150 turns days 1 to 3 green and leaves days 4 to
// 7 on the plain frame.
TEST_F(BonusGemDialogTest, GreenDaysUpToTheStepReachedAndTheAmount) {
    const struct {
        int bonus;
        int greenDays;
    } cases[] = {{50, 1}, {150, 3}, {200, 4}, {250, 5}, {350, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bonus);
        auto dialog = build(c.bonus);
        EXPECT_EQ(dialog->getBonusLabel()->getString(), "+ " + std::to_string(c.bonus));
        // Fatal on purpose, since the loop below indexes entries 0 to 6.
        ASSERT_EQ(dialog->getDayBoxes().size(), 7u);
        for (int day = 1; day <= 7; ++day) {
            SCOPED_TRACE(day);
            const engine::Sprite& box = *dialog->getDayBoxes()[day - 1];
            EXPECT_TRUE(
                showsFrame(box, day <= c.greenDays ? "main_empty_green.png" : "main_empty.png"));
        }
        dialog->removeFromParent();
    }
}

TEST_F(BonusGemDialogTest, DayBoxesSitInTwoRowsUnderTheHeading) {
    auto dialog = build(100);
    const auto& boxes = dialog->getDayBoxes();
    const float centre = dialog->getPanel()->getContentSize().width * 0.5f;
    const float firstRowY = boxes[0]->getPositionY();
    for (int day = 1; day <= 4; ++day) {
        // Four boxes 100 apart, centred on the panel: day 1 is at centre - 150 and day 4 at centre
        // + 150.
        EXPECT_FLOAT_EQ(boxes[day - 1]->getPositionX(), centre - 150 + 100 * (day - 1));
        EXPECT_FLOAT_EQ(boxes[day - 1]->getPositionY(), firstRowY);
    }
    for (int day = 5; day <= 7; ++day) {
        // Three boxes at the same spacing start at centre - 100, so day 6 falls exactly on the
        // centre.
        EXPECT_FLOAT_EQ(boxes[day - 1]->getPositionX(), centre - 100 + 100 * (day - 5));
        EXPECT_FLOAT_EQ(boxes[day - 1]->getPositionY(), firstRowY - 50);
    }
}

TEST_F(BonusGemDialogTest, OkOrTheBackKeyReportMinus9999Once) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "OK");
        // Both passes share the screen and the audio recorder, so old entries would break the
        // exact counts below.
        screen->closed.clear();
        screen->shown.clear();
        audio->clearRequests();
        auto dialog = build(150);
        dialog->showDialog();
        ASSERT_EQ(screen->shown.size(), 1u);
        EXPECT_FLOAT_EQ(dialog->getPanel()->getPositionY(), Dialog_BonusGem::kOffScreenY);
        runner.backKey();
        // Calling the handler directly skips touch handling, so it is the dialog itself that must
        // refuse the click while sliding.
        dialog->clickSpriteClicked(dialog->getOkButton());
        runner.step(kSlideFrames + 1);
        EXPECT_TRUE(screen->closed.empty()) << "nothing closes it during the slide-in";
        EXPECT_EQ(dialog->getPanel()->getPosition(), engine::Vec2(512, 300));

        if (byBackKey)
            runner.backKey();
        else
            tapAndWait(*dialog->getOkButton());
        // Counted before the direct handler calls below, so it covers just the input that closed
        // the dialog.
        EXPECT_EQ(clickCount(), byBackKey ? 0 : 1);
        runner.backKey();
        dialog->clickSpriteClicked(dialog->getOkButton());
        runner.step(kSlideFrames + 1);
        // By now the slide-out has had time to end, so these calls check that a closed dialog does
        // not report a second time.
        dialog->keyBackClicked();
        dialog->clickSpriteClicked(dialog->getOkButton());
        runner.step(kSlideFrames + 1);
        ASSERT_EQ(screen->closed.size(), 1u);
        EXPECT_EQ(screen->closed[0].dialog, dialog.get());
        EXPECT_EQ(screen->closed[0].result, Dialog_BonusGem::kResultClosed);
        EXPECT_EQ(screen->closed[0].extra, nullptr);
        EXPECT_FALSE(dialog->isVisible());
        dialog->removeFromParent();
    }
}

}  // namespace
}  // namespace prompts_test
