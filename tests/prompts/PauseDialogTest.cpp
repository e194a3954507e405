// The pause panel: its slide in and out, the back key only once it is in, locked and dim
// power-ups, the one result per close with the pid object, and reuse across pauses.
#include <gtest/gtest.h>

#include <algorithm>

#include "Dialog_Pause.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PromptFixture.h"
#include "Util_SceneController.h"

namespace prompts_test {
namespace {

using engine::Vec2;

// Tests build a panel, show it with a lock flag, send input and then read the screen's closed
// list. Each entry there holds the dialog, a result code and an optional extra value.
class PauseDialogTest : public PromptTest {
protected:
    std::shared_ptr<Dialog_Pause> build() {
        auto dialog = Dialog_Pause::create(screen->asReceiver<DialogDelegate>());
        screen->addChild(dialog);
        return dialog;
    }
    // The lock flag travels as a boxed Value. The one frame beyond the slide length lets the panel
    // settle, because it ignores input until it is fully in.
    void showAndSettle(Dialog_Pause& dialog, bool locked) {
        dialog.showDialog(std::make_shared<engine::Value>(locked));
        runner.step(kSlideFrames + 1);
    }
    static const int kPids[];
};

// The array's size is known only from here on, so the range-for loops over it have to come after
// this definition.
const int PauseDialogTest::kPids[] = {1, 2, 3, 4};

TEST_F(PauseDialogTest, StartsHiddenAndBackKeyOnlyResumesOnceThePanelIsIn) {
    auto dialog = build();
    EXPECT_FALSE(dialog->isVisible());
    runner.backKey();
    runner.step(kSlideFrames + 1);
    EXPECT_TRUE(screen->closed.empty()) << "a hidden panel ignores the back key";

    dialog->showDialog(std::make_shared<engine::Value>(false));
    ASSERT_EQ(screen->shown.size(), 1u);
    EXPECT_EQ(screen->shown[0], dialog.get());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FLOAT_EQ(dialog->getPanel()->getPositionY(), Dialog_Pause::kOffScreenY);

    // The two halves plus one frame always cover the whole slide despite integer division: a
    // length of 20 gives 10 + 11 = 21, and 21 gives 10 + 11 = 21.
    runner.step(kSlideFrames / 2);
    runner.backKey();
    runner.step(kSlideFrames / 2 + 1);
    EXPECT_EQ(dialog->getPanel()->getPosition(), Vec2(512, 300));
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(screen->closed.empty()) << "the back key during the slide-in is ignored";

    runner.backKey();
    runner.backKey();  // during the slide-out: still one result
    runner.step(kSlideFrames + 1);
    ASSERT_EQ(screen->closed.size(), 1u);
    EXPECT_EQ(screen->closed[0].dialog, dialog.get());
    EXPECT_EQ(screen->closed[0].result, Dialog_Pause::kResultResume);
    EXPECT_EQ(screen->closed[0].extra, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isShown());
    // The panel must be back at its starting height, or the next pause would not slide in from off
    // screen.
    EXPECT_FLOAT_EQ(dialog->getPanel()->getPositionY(), Dialog_Pause::kOffScreenY);
}

// One panel serves all three cases, so this also shows that it can be reopened after each result.
// It is shown locked to prove that the lock leaves these buttons working.
TEST_F(PauseDialogTest, ButtonsCloseWithTheirResultsAndClick) {
    const struct {
        const char* name;
        ClickSprite* (Dialog_Pause::*button)() const;
        int result;
    } cases[] = {
        {"resume", &Dialog_Pause::getResumeButton, Dialog_Pause::kResultResume},
        {"retry", &Dialog_Pause::getRetryButton, Dialog_Pause::kResultRetry},
        {"quit", &Dialog_Pause::getQuitButton, Dialog_Pause::kResultQuit},
    };
    auto dialog = build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->closed.clear();
        audio->clearRequests();
        showAndSettle(*dialog, true);
        // The parentheses are needed because a call binds tighter than .*, and the dialog is
        // dereferenced first because shared_ptr has no ->* operator. The outer star then turns the
        // returned pointer into the reference that tapAndWait takes.
        tapAndWait(*((*dialog).*c.button)());
        EXPECT_EQ(clickCount(), 1);
        runner.step(kSlideFrames + 1);
        ASSERT_EQ(screen->closed.size(), 1u);
        EXPECT_EQ(screen->closed[0].result, c.result);
        EXPECT_EQ(screen->closed[0].extra, nullptr);
    }
}

TEST_F(PauseDialogTest, TapsDuringTheSlideInAreIgnored) {
    auto dialog = build();
    dialog->showDialog(std::make_shared<engine::Value>(false));
    dialog->clickSpriteClicked(dialog->getResumeButton());
    // Three slide lengths leave room for the slide-in to finish and for a full slide-out after it,
    // so a tap that was merely postponed would show up as a close.
    runner.step(kSlideFrames * 3);
    EXPECT_TRUE(screen->closed.empty());
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(PauseDialogTest, LockedPanelDimsEveryPowerUpAndIgnoresThem) {
    // The player owns two of each, so the lock is the only reason left for the icons to be dim and
    // dead.
    setPowerUpCounts(2, 2, 2, 2);
    auto dialog = build();
    showAndSettle(*dialog, true);
    EXPECT_TRUE(dialog->isLocked());
    for (int pid : kPids) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(dialog->getPowerUpIcon(pid)->getCount(), 2);
        EXPECT_EQ(dialog->getPowerUpIcon(pid)->getOpacity(), 100);
        tapAndWait(*dialog->getPowerUpIcon(pid));
    }
    // A close is reported only after the slide-out, so checking the list sooner could miss one
    // that had just begun.
    runner.step(kSlideFrames + 1);
    EXPECT_TRUE(screen->closed.empty());
    EXPECT_EQ(clickCount(), 0);
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(PauseDialogTest, OnlyAnOwnedPowerUpIsBrightAndHandsItsPid) {
    // The arguments follow pid order, so only pid 4 is owned: its icon shows 2 at opacity 255,
    // while pids 1 to 3 show 0 at opacity 100.
    setPowerUpCounts(0, 0, 0, 2);
    auto dialog = build();
    showAndSettle(*dialog, false);
    for (int pid : kPids) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(dialog->getPowerUpIcon(pid)->getOpacity(), pid == 4 ? 255 : 100);
        EXPECT_EQ(dialog->getPowerUpIcon(pid)->getCount(), pid == 4 ? 2 : 0);
    }
    // The refused tap must also leave the panel open and responsive, because the tap on pid 4
    // below relies on it.
    tapAndWait(*dialog->getPowerUpIcon(1));
    runner.step(kSlideFrames + 1);
    EXPECT_TRUE(screen->closed.empty()) << "a power-up the player has none of does nothing";

    tapAndWait(*dialog->getPowerUpIcon(4));
    runner.step(kSlideFrames + 1);
    ASSERT_EQ(screen->closed.size(), 1u);
    EXPECT_EQ(screen->closed[0].result, Dialog_Pause::kResultUsePowerUp);
    // Fatal, because the next two lines dereference the pointer.
    ASSERT_NE(screen->closed[0].extra, nullptr);
    EXPECT_EQ(screen->closed[0].extra->type(), engine::Value::Type::Integer);
    EXPECT_EQ(screen->closed[0].extra->asInt(), 4);
}

// The first close leaves pid 2 behind as the extra value. The second pause is locked and ends with
// the back key, so a panel that kept its old state would hand over that pid again or draw the icon
// bright.
TEST_F(PauseDialogTest, ReusedPanelDropsThePreviousPidAndFollowsTheLockOfEachPause) {
    setPowerUpCounts(0, 1, 0, 0);
    auto dialog = build();
    showAndSettle(*dialog, false);
    tapAndWait(*dialog->getPowerUpIcon(2));
    runner.step(kSlideFrames + 1);
    ASSERT_EQ(screen->closed.size(), 1u);
    EXPECT_EQ(screen->closed[0].extra->asInt(), 2);

    showAndSettle(*dialog, true);
    // The count is still 1 here, so the dimming comes from the new lock flag alone.
    EXPECT_EQ(dialog->getPowerUpIcon(2)->getOpacity(), 100);
    runner.backKey();
    runner.step(kSlideFrames + 1);
    ASSERT_EQ(screen->closed.size(), 2u);
    EXPECT_EQ(screen->closed[1].result, Dialog_Pause::kResultResume);
    EXPECT_EQ(screen->closed[1].extra, nullptr);
}

TEST_F(PauseDialogTest, ShowsGemsTipAndStageTitle) {
    GlobalVariable* catalogue = GlobalVariable::getInstance();
    catalogue->currentLevelNumber = 3;
    Entity_UserData::getInstance()->currentGem = 1234;
    auto dialog = build();
    showAndSettle(*dialog, false);
    EXPECT_EQ(dialog->getGemLabel()->getString(), "1234");
    const auto& tips = catalogue->tips;
    // The test does not fix which tip is picked, so it only requires the text to be one of the
    // catalogue's entries.
    EXPECT_NE(std::find(tips.begin(), tips.end(), dialog->getTipLabel()->getString()), tips.end());
    EXPECT_EQ(dialog->getStageTitle()->getString(), catalogue->getCurrentStageName() + " (3 - 60)");
}

// showDialog is never called here: the counts, gems and tip must already be filled in once the
// panel has been created and added to the screen. With no lock flag given yet, an owned power-up
// is bright.
TEST_F(PauseDialogTest, EnteringTheScreenSetsCountsAndGems) {
    setPowerUpCounts(0, 0, 5, 0);
    Entity_UserData::getInstance()->currentGem = 77;
    auto dialog = build();
    EXPECT_EQ(dialog->getPowerUpIcon(3)->getCount(), 5);
    EXPECT_EQ(dialog->getPowerUpIcon(3)->getOpacity(), 255);
    EXPECT_EQ(dialog->getPowerUpIcon(1)->getOpacity(), 100);
    EXPECT_EQ(dialog->getGemLabel()->getString(), "77");
    EXPECT_FALSE(dialog->getTipLabel()->getString().empty());
}

TEST_F(PauseDialogTest, StageTitleColourFollowsTheStage) {
    const struct {
        const char* key;
        engine::Color3B colour;
    } cases[] = {
        {"land", {31, 10, 7}},
        {"desert", {31, 10, 7}},
        {"ice", {255, 255, 255}},
        {"future", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The stage key is set before each build and a new panel is made for every case, so the
        // colour is read from a title created under that key.
        GlobalVariable::getInstance()->currentStageKey = c.key;
        auto dialog = build();
        EXPECT_EQ(dialog->getStageTitle()->getColor(), c.colour);
    }
}

TEST_F(PauseDialogTest, ShopKeepsThePanelAndOpensTheShopOverTheGame) {
    auto dialog = build();
    showAndSettle(*dialog, false);
    // The shop is the one button here that does not close the panel. Its result code is stored on
    // the dialog, but the delegate hears nothing, so the pause is still in place underneath the
    // shop.
    dialog->clickSpriteClicked(dialog->getShopButton());
    EXPECT_EQ(dialog->getResult(), Dialog_Pause::kResultShop);
    EXPECT_TRUE(Util_SceneController::getInstance()->isShopOverGame());
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(screen->closed.empty());
}

}  // namespace
}  // namespace prompts_test
