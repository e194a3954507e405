// The win dialog: its opening timeline (box, title, stars, running score), input ignored until
// the last star has landed, the result codes, and sharing through the scripted host with its
// reward, its loading cover and a dialog that has gone before the reply.
#include <gtest/gtest.h>

#include <algorithm>

#include "Dialog_GameplaySuccess.h"
#include "Entity_UserData.h"
#include "ResultDialogFixture.h"
#include "Util_SceneController.h"
#include "bridge/Endpoints.h"

namespace result_dialogs_test {
namespace {

// The box zoom takes 0.5 s and the title 0.3 s; the first test checks the two parts separately.
constexpr float kBoxAndTitleSeconds = 0.8f;
constexpr float kStarSeconds = 0.2f;
constexpr float kCloseSeconds = 0.2f;

// The index is zero-based: index 4 appears as level 5 in the share texts.
Entity_UserLevel wonLevel(int index, int stars, int score) {
    Entity_UserLevel level;
    level.n = index;
    level.s = stars;
    level.sc = score;
    return level;
}

// Keeps the string arguments in call order and drops those of other types, so a comparison with
// this list says nothing about numbers or flags in the request.
std::vector<std::string> textArguments(const bridge::ScriptedHost::Request& request) {
    std::vector<std::string> texts;
    for (const auto& argument : request.arguments) {
        if (const auto* text = std::get_if<std::string>(&argument)) texts.push_back(*text);
    }
    return texts;
}

class DialogGameplaySuccessTest : public ResultDialogTest {
protected:
    DialogGameplaySuccessTest() {
        dialog = Dialog_GameplaySuccess::create(owner->asReceiver<DialogDelegate>());
        owner->addChild(dialog);
    }

    // Waits for the whole opening plus 0.05 s of slack: 0.8 + 0.2 * 2 + 0.05 = 1.25 s for two
    // stars. Buttons and the back key are ignored before that, so tests that press something start
    // here. A failed ASSERT leaves this helper but not the calling test.
    void openFully(int stars = 2, int score = 60) {
        dialog->showDialog(wonLevel(4, stars, score));
        runner.runFor(kBoxAndTitleSeconds + kStarSeconds * stars + 0.05f);
        ASSERT_TRUE(dialog->isShown());
    }
    int visibleStars() const {
        int count = 0;
        for (int i = 0; i < 3; ++i) count += dialog->getStar(i)->isVisible() ? 1 : 0;
        return count;
    }
    // Taking the effects empties the log, so this counts coins since the last take, and a second
    // call in a row gives 0. Other sounds played in between are discarded too.
    int coinSounds() {
        const auto effects = takeEffects();
        return static_cast<int>(std::count(effects.begin(), effects.end(), "coin5"));
    }
    // The picture address ends in the active character's pattern, or in nothing when there is no
    // active character. It is built from the record at the time of the call, so call it while the
    // record is as it was when sharing.
    std::string picture() const {
        const auto& character = Entity_UserData::getInstance()->activeCharacter;
        return bridge::endpoints::value(bridge::endpoints::kPictureService) + "vorpelin/image/" +
               (character ? character->getUrlPattern() : "");
    }

    // The owner holds this dialog as a child as well, so destroying it takes both a removeChild
    // and a reset here.
    std::shared_ptr<Dialog_GameplaySuccess> dialog;
};

TEST_F(DialogGameplaySuccessTest, OpensWithTheBoxThenTheTitleThenOneStarAndCoinPerStar) {
    // One dialog is reopened for 0, 1, 2 and 3 stars, so each round also checks that the opening
    // resets what the previous round left behind.
    for (int stars = 0; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        owner->shown.clear();
        // Drops the sounds of the previous round, so that the coin count further down belongs to
        // this opening alone.
        takeEffects();
        dialog->showDialog(wonLevel(2, stars, 0));
        ASSERT_EQ(owner->shown.size(), 1u);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isBusy());
        // The box starts at five times its size and zooms down to 1. Title and stars must still be
        // hidden in this first state, before a frame has run.
        EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 5);
        EXPECT_FALSE(dialog->getTitle()->isVisible());
        EXPECT_EQ(visibleStars(), 0);

        // The extra 0.02 s is about one frame of slack, so the zoom has ended while the title is
        // still arriving.
        runner.runFor(0.5f + 0.02f);
        EXPECT_FLOAT_EQ(dialog->getBox()->getScale(), 1);
        EXPECT_TRUE(dialog->getTitle()->isVisible());
        EXPECT_TRUE(dialog->getWinParticle()->isVisible());
        EXPECT_TRUE(dialog->getWinParticle()->isActive());

        // Stops just short of the end. With three stars 0.52 + 0.8 = 1.32 s have passed and the
        // opening ends at 0.8 + 0.6 = 1.4 s, so the third star is visible but still moving. With
        // no stars it is 0.72 s against 0.8 s. The next 0.1 s crosses the end in both cases.
        runner.runFor(0.3f + kStarSeconds * stars - 0.1f);
        EXPECT_TRUE(dialog->isBusy()) << "busy until the title and the last star have landed";
        EXPECT_EQ(visibleStars(), stars) << "the last star is on its way";
        runner.runFor(0.1f);
        EXPECT_FALSE(dialog->isBusy());
        EXPECT_TRUE(dialog->isShown());
        EXPECT_EQ(visibleStars(), stars);
        EXPECT_EQ(coinSounds(), stars);
        for (int i = 0; i < stars; ++i) {
            EXPECT_FLOAT_EQ(dialog->getStar(i)->getScale(), 1);
            EXPECT_FLOAT_EQ(dialog->getStar(i)->getRotation(), 0);
            EXPECT_TRUE(dialog->getStarParticle(i)->isVisible());
        }
        // Particles of stars that were not won stay hidden.
        for (int i = stars; i < 3; ++i) EXPECT_FALSE(dialog->getStarParticle(i)->isVisible());

        runner.backKey();
        runner.runFor(kCloseSeconds + 0.05f);
        // Reports pile up over the rounds because the list is not cleared here, so the latest one
        // is read with back().
        ASSERT_FALSE(owner->closed.empty());
        EXPECT_EQ(owner->closed.back().result, Dialog_GameplaySuccess::kResultQuit);
        EXPECT_FALSE(dialog->isVisible());
    }
}

// 95 is not a multiple of 20, so the last step has to be cut short: 20, 40, 60, 80, then 95
// instead of 100. The label starts empty, which gives the first entry of the list.
TEST_F(DialogGameplaySuccessTest, TheRunningScoreCountsInTwentiesAndStopsOnTheTarget) {
    dialog->showDialog(wonLevel(0, 1, 95));
    std::vector<std::string> shownTexts{dialog->getScoreLabel()->getString()};
    for (int frame = 0; frame < 120; ++frame) {
        runner.step();
        // Records a text only when it changes, so the test depends on the sequence of values and
        // not on how many frames each stays up.
        if (dialog->getScoreLabel()->getString() != shownTexts.back())
            shownTexts.push_back(dialog->getScoreLabel()->getString());
    }
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"", "20", "40", "60", "80", "95"}));
    EXPECT_EQ(dialog->getRunningScore(), 95);
}

TEST_F(DialogGameplaySuccessTest, ButtonsAndBackKeyDoNothingWhileTheBoxOrAStarAnimates) {
    // Three stars make the opening last 1.4 s, which leaves room for one press during the zoom and
    // two more inputs while the stars land.
    dialog->showDialog(wonLevel(1, 3, 300));
    runner.runFor(0.2f);
    tapAndPulse(*dialog->getNextButton());  // the box is still zooming
    runner.runFor(0.5f);                    // second star on its way
    ASSERT_TRUE(dialog->isBusy());
    tapAndPulse(*dialog->getRetryButton());
    runner.backKey();
    // Runs past the end of the opening, so an early press that had been stored and acted on later
    // would show up as a close. The box staying at y 300 shows that it has not begun to move away
    // either.
    runner.runFor(0.5f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(owner->closed.empty());
    EXPECT_FLOAT_EQ(dialog->getBox()->getPositionY(), 300);
}

TEST_F(DialogGameplaySuccessTest, EachButtonClosesOnceWithItsResult) {
    // The expected codes are written as plain numbers, so renumbering the dialog's constants makes
    // this test fail.
    struct Case {
        const char* name;
        // A pointer to the getter, so the button is looked up on the dialog in each round.
        ClickSprite* (Dialog_GameplaySuccess::*button)() const;
        int result;
    };
    const Case cases[] = {{"quit", &Dialog_GameplaySuccess::getQuitButton, 2},
                          {"retry", &Dialog_GameplaySuccess::getRetryButton, 1},
                          {"next", &Dialog_GameplaySuccess::getNextButton, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->closed.clear();
        openFully();
        // Drops the coins of the opening, which leaves the click as the only sound expected below.
        takeEffects();
        runner.tap(centreOf(*(dialog.get()->*c.button)()));
        // A press first runs its 0.2 s pulse and then the 0.2 s close. At 0.22 s the dialog is
        // therefore busy closing, but the owner must not have heard of it yet.
        runner.runFor(0.2f + 0.02f);
        EXPECT_TRUE(dialog->isBusy()) << "closing";
        EXPECT_TRUE(owner->closed.empty());
        // A back key during the close must neither add a second report nor replace the result of
        // the button.
        runner.backKey();  // while closing
        runner.runFor(kCloseSeconds + 0.05f);
        ASSERT_EQ(owner->closed.size(), 1u);
        EXPECT_EQ(owner->closed[0].dialog, dialog.get());
        EXPECT_EQ(owner->closed[0].result, c.result);
        // The owner gets a null extra value with these results.
        EXPECT_FALSE(owner->closed[0].hadExtra);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->isBusy());
        EXPECT_EQ(takeEffects(), (std::vector<std::string>{"button_click"}));
        runner.backKey();
        runner.runFor(1);
        EXPECT_EQ(owner->closed.size(), 1u) << "a hidden dialog takes no back key";
    }
}

TEST_F(DialogGameplaySuccessTest, ShopAsksForTheShopOverTheGameAndLeavesTheDialogOpen) {
    openFully();
    tapAndPulse(*dialog->getShopButton());
    // The result is set on the dialog although the owner gets no report, because the shop opens
    // over the game and the dialog stays up beneath it.
    EXPECT_EQ(dialog->getResult(), Dialog_GameplaySuccess::kResultShop);
    EXPECT_TRUE(Util_SceneController::getInstance()->isShopOverGame());
    EXPECT_TRUE(owner->closed.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(DialogGameplaySuccessTest, FacebookSendsTheTextsInOrderBehindTheLoadingCover) {
    openFully(3);
    tapAndPulse(*dialog->getFacebookButton());
    EXPECT_EQ(dialog->getResult(), Dialog_GameplaySuccess::kResultFacebook);
    EXPECT_TRUE(dialog->getLoadingCover()->isVisible());
    ASSERT_EQ(host.requests().size(), 1u);
    EXPECT_EQ(host.requests()[0].method, "shareToFacebook");
    // The texts are compared whole and in order. The two spaces before "and" belong to the
    // message, and index 4 gives the 5.
    const std::vector<std::string> expected{
        "Horay! Finally, finished Vorpelin Forest level (5-60)  and got 3 stars.",
        "Quorbly",
        "Let's play Quorbly on Android now !",
        "Fun game on multiplatform devices. Save your brothers from trap !",
        bridge::endpoints::value(bridge::endpoints::kShareLink),
        picture(),
    };
    EXPECT_EQ(textArguments(host.requests()[0]), expected);

    // The cover takes the dialog's touches and back key until the reply.
    runner.backKey();
    tapAndPulse(*dialog->getNextButton());
    // The tap's 0.25 s and this 0.5 s outlast a pulse and a close, 0.4 s together, so an accepted
    // tap would already have been reported.
    runner.runFor(0.5f);
    EXPECT_TRUE(owner->closed.empty());
    EXPECT_TRUE(dialog->getLoadingCover()->isVisible());
}

TEST_F(DialogGameplaySuccessTest, TwitterSendsOneTextWithoutACover) {
    openFully(1);
    tapAndPulse(*dialog->getTwitterButton());
    EXPECT_EQ(dialog->getResult(), Dialog_GameplaySuccess::kResultTwitter);
    EXPECT_FALSE(dialog->getLoadingCover()->isVisible());
    ASSERT_EQ(host.requests().size(), 1u);
    EXPECT_EQ(host.requests()[0].method, "shareToTwitter");
    // Unlike the other network, everything goes into one string: the message, the picture address,
    // a space and the link. No cover is shown, so the dialog is not blocked while the request is
    // out.
    EXPECT_EQ(textArguments(host.requests()[0]),
              (std::vector<std::string>{
                  "Horay! Finally, finished Vorpelin Forest level (5-60)  and got 1 stars. " +
                  picture() + " " + bridge::endpoints::value(bridge::endpoints::kShareLink)}));
}

TEST_F(DialogGameplaySuccessTest, ShareRepliesHideTheCoverAndOnlySuccessRewardsAndHidesItsButton) {
    struct Case {
        const char* name;
        bool facebook;
        int reply;  // the host's result: 0 failed, anything else succeeded
        bool succeeded;
    };
    const Case cases[] = {{"facebook ok", true, 1, true},
                          {"facebook failed", true, 0, false},
                          {"twitter ok", false, 1, true},
                          {"twitter failed", false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openFully();
        Entity_UserData& record = *Entity_UserData::getInstance();
        // The record lives on through all four cases and each success adds to it, so the checks
        // compare with the values from before the tap and not with fixed totals.
        const int gemsBefore = record.currentGem;
        const int greenBefore = record.lifeTimeGemByColor[0];
        ClickSprite* button = c.facebook ? dialog->getFacebookButton() : dialog->getTwitterButton();
        ClickSprite* other = c.facebook ? dialog->getTwitterButton() : dialog->getFacebookButton();
        tapAndPulse(*button);

        // The reply is handed over by a static call that names no dialog; it reaches the one that
        // registered itself as receiver when sharing.
        bridge::ScriptedHost::replySocial(c.reply, "reply");
        EXPECT_FALSE(dialog->getLoadingCover()->isVisible());
        EXPECT_TRUE(dialog->isTouchEnabled());
        EXPECT_TRUE(dialog->isKeypadEnabled());
        // A success hides the button that was used, so the same network cannot be rewarded twice
        // in one opening. A failure leaves it for another try, and the other network's button is
        // untouched either way.
        EXPECT_EQ(button->isVisible(), !c.succeeded);
        EXPECT_TRUE(other->isVisible());
        EXPECT_EQ(record.currentGem, gemsBefore + (c.succeeded ? 5 : 0));
        EXPECT_EQ(record.lifeTimeGemByColor[0], greenBefore + (c.succeeded ? 5 : 0));
        const auto toasts = toastTexts();
        // Searches the toasts instead of comparing the whole list, so other toasts in the scene do
        // not matter.
        EXPECT_NE(std::find(toasts.begin(), toasts.end(),
                            c.succeeded ? "Share Succeeded" : "Share Failed"),
                  toasts.end());
        EXPECT_TRUE(dialog->isVisible()) << "no reply closes the dialog";
        EXPECT_TRUE(owner->closed.empty());

        // The back key closes the dialog again, which shows that the input held by the cover was
        // really given back.
        runner.backKey();
        runner.runFor(3);
        ASSERT_EQ(owner->closed.size(), 1u);
        owner->closed.clear();
        // The next opening offers both networks again.
        dialog->showDialog(wonLevel(0, 0, 0));
        EXPECT_TRUE(button->isVisible());
        runner.backKey();
        runner.runFor(1);
        owner->closed.clear();
    }
}

TEST_F(DialogGameplaySuccessTest, AReplyAfterTheDialogWasDestroyedReachesNobody) {
    openFully();
    tapAndPulse(*dialog->getFacebookButton());
    ASSERT_EQ(host.requests().size(), 1u);
    const int gemsBefore = Entity_UserData::getInstance()->currentGem;
    // Drops both references, the scene's and the test's, while the request is still unanswered.
    owner->removeChild(dialog.get(), true);
    dialog.reset();
    // Both kinds of reply are tried: a late success must not add gems, and neither may call into
    // the destroyed dialog. The receiver ends up null.
    bridge::ScriptedHost::replySocial(1, "late");
    bridge::ScriptedHost::replySocial(0, "late");
    EXPECT_EQ(Entity_UserData::getInstance()->currentGem, gemsBefore);
    EXPECT_EQ(HostApplication::shared()->socialReceiver(), nullptr);
}

}  // namespace
}  // namespace result_dialogs_test
