// The power-up prompt: which power-up it offers, use or shop depending on what the player owns,
// the back key only once it is in, and one result per close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "DialogForceUsePowerUp.h"
#include "GlobalVariable.h"
#include "PromptFixture.h"

namespace prompts_test {
namespace {

// The tests here use a dialog added to the recording screen, which is also its delegate, so a
// finished close shows up as one entry in screen->closed. A test that reads counts sets them
// before build(), because the icons already carry them once the dialog is on the screen.
class PowerUpPromptTest : public PromptTest {
protected:
    std::shared_ptr<DialogForceUsePowerUp> build() {
        auto dialog = DialogForceUsePowerUp::create(screen->asReceiver<DialogDelegate>());
        screen->addChild(dialog);
        return dialog;
    }
    // The offer the generator gives after `seed`: one value thrown away, then the next one.
    static int offerAfterSeed(long seed) {
        // This seeds the process-wide generator and uses two values of it, so a caller must seed
        // again before the dialog draws its own.
        srand48(seed);
        lrand48();
        // lrand48() gives 0 to 2^31 - 1, which ldexp scales to at least 0 and below 1. Times 4,
        // cut to an int and plus 1, that is a pid from 1 to 4: a draw of 2^30 becomes 0.5, then 2,
        // then pid 3.
        const int pid = 1 + static_cast<int>(std::ldexp(static_cast<double>(lrand48()), -31) * 4);
        return std::min(pid, 4);
    }
};

TEST_F(PowerUpPromptTest, OffersOnePowerUpFromTheGeneratorWithItsShopTexts) {
    // Pids start at 1, so the empty entry at index 0 only keeps names[pid] aligned.
    const char* names[] = {"", "Invisible", "Shadow", "Force Energy", "Bom"};
    setPowerUpCounts(1, 1, 1, 1);
    auto dialog = build();
    std::set<int> offered;
    for (long seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const int expected = offerAfterSeed(seed);
        // Working out the expectation moved the generator on, so the same seed is set again for
        // showDialog() to draw from the same sequence.
        srand48(seed);
        dialog->showDialog();
        ASSERT_EQ(dialog->getOfferedPid(), expected);
        offered.insert(expected);
        for (int pid = 1; pid <= 4; ++pid)
            EXPECT_EQ(dialog->getPowerUpIcon(pid)->isVisible(), pid == expected);
        EXPECT_EQ(dialog->getNameLabel()->getString(), names[expected]);
        EXPECT_FALSE(dialog->getDescriptionLabel()->getString().empty());
        // The back key has no effect until the slide-in ends, hence one frame more than the slide.
        // The same wait after the key lets the dialog finish closing before the next seed shows it
        // again.
        runner.step(kSlideFrames + 1);
        dialog->keyBackClicked();
        runner.step(kSlideFrames + 1);
    }
    EXPECT_EQ(offered.size(), 4u) << "every power-up can be offered";
}

TEST_F(PowerUpPromptTest, UseOrShopDependsOnWhetherTheOfferIsOwned) {
    const struct {
        const char* name;
        int count;
        bool use;
    } cases[] = {{"none owned", 0, false}, {"one owned", 1, true}, {"three owned", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All four pids get the same count, so the expectations hold whichever one the unseeded
        // generator offers.
        setPowerUpCounts(c.count, c.count, c.count, c.count);
        auto dialog = build();
        dialog->showDialog();
        Sprite_PowerUpIcon* icon = dialog->getPowerUpIcon(dialog->getOfferedPid());
        EXPECT_EQ(icon->getCount(), c.count);
        EXPECT_EQ(icon->getOpacity(), c.count > 0 ? 255 : 100);
        EXPECT_EQ(dialog->getUseButton()->isVisible(), c.use);
        EXPECT_EQ(dialog->getShopButton()->isVisible(), !c.use);
        dialog->removeFromParent();
    }
}

TEST_F(PowerUpPromptTest, UseHandsTheOfferedPidOnceEvenWhenTappedAgainWhileClosing) {
    setPowerUpCounts(2, 2, 2, 2);
    auto dialog = build();
    dialog->showDialog();
    runner.step(kSlideFrames + 1);
    const int pid = dialog->getOfferedPid();
    // The tap steps 13 frames, fewer than the 18 of a slide, so the two calls below arrive while
    // the dialog is still closing. They must neither add a second result nor replace the first.
    tapAndWait(*dialog->getUseButton());
    EXPECT_EQ(clickCount(), 1);
    dialog->clickSpriteClicked(dialog->getNoThanksButton());
    dialog->keyBackClicked();
    runner.step(kSlideFrames + 1);
    ASSERT_EQ(screen->closed.size(), 1u);
    EXPECT_EQ(screen->closed[0].dialog, dialog.get());
    EXPECT_EQ(screen->closed[0].result, DialogForceUsePowerUp::kResultUsePowerUp);
    ASSERT_NE(screen->closed[0].extra, nullptr);
    EXPECT_EQ(screen->closed[0].extra->asInt(), pid);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PowerUpPromptTest, NoThanksAndTheBackKeyGiveEightWithoutAnObject) {
    auto dialog = build();
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "no thanks");
        // One dialog serves both rounds, which also shows that it can be shown again after a
        // close. The record is emptied so that the size check counts this round only.
        screen->closed.clear();
        dialog->showDialog();
        EXPECT_FALSE(dialog->isKeypadEnabled()) << "no back key during the slide-in";
        // A back key pressed this early must be dropped, not kept for later: after the full slide
        // the screen still has no result.
        runner.backKey();
        runner.step(kSlideFrames + 1);
        EXPECT_TRUE(screen->closed.empty());
        EXPECT_TRUE(dialog->isKeypadEnabled());
        if (byBackKey)
            runner.backKey();
        else
            tapAndWait(*dialog->getNoThanksButton());
        // The keypad goes off as soon as closing begins, before the result has been awaited, so a
        // second back key cannot reach the dialog.
        EXPECT_FALSE(dialog->isKeypadEnabled());
        runner.step(kSlideFrames + 1);
        ASSERT_EQ(screen->closed.size(), 1u);
        EXPECT_EQ(screen->closed[0].result, DialogForceUsePowerUp::kResultNoThanks);
        EXPECT_EQ(screen->closed[0].extra, nullptr);
    }
}

TEST_F(PowerUpPromptTest, EnteringTheScreenSetsTheCounts) {
    setPowerUpCounts(4, 0, 1, 7);
    auto dialog = build();
    // Adding the dialog to the screen fills its icons but leaves it hidden; showDialog() is not
    // called in this test.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getPowerUpIcon(1)->getCount(), 4);
    EXPECT_EQ(dialog->getPowerUpIcon(2)->getCount(), 0);
    EXPECT_EQ(dialog->getPowerUpIcon(4)->getCount(), 7);
}

}  // namespace
}  // namespace prompts_test
