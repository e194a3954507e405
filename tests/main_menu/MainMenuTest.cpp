/*
 * Runs a complete main menu in a headless engine: a test prepares the singletons, enters the
 * scene, advances simulated time, taps widgets at their drawn centres, and reads the outcome from
 * the menu, the singletons, the saved settings or the requests the scripted host recorded. Tests
 * not concerned with the daily bonus take it first, because entering the menu would otherwise
 * grant it and open a dialog that switches the menu's touch off. Buttons are ignored until the
 * start slides end, so enter() normally waits for them. Tests that loop over cases reset the
 * singletons, build a new runner and clear the scenes each time round.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dialog_BonusGem.h"
#include "Dialog_Confirmation.h"
#include "Function.h"
#include "MainMenuFixture.h"
#include "Scene_Main.h"
#include "Toast.h"
#include "ZBR_FacebookLeaderboard.h"
#include "bridge/Endpoints.h"
#include "engine/UserDefault.h"

namespace main_menu_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The wait for one life, taken from the entity so that back-dated records agree with the code that
// counts the wait down.
constexpr int32_t kHourMs = Entity_UserData::kLifeRegenMs;

class MainMenuTest : public MainMenuFixture {
protected:
    // Looked up on each call instead of being stored, so it stays right after a resetSingletons()
    // in the middle of a test.
    static Entity_UserData* user() { return Entity_UserData::getInstance(); }

    /// Builds and enters the main menu; with `settle` its start slides run to their end.
    Scene_Main* enter(bool settle = true) {
        engine::Director::instance().runWithScene(Scene_Main::scene());
        runner.step();
        Scene_Main* menu = running();
        // The slides are over about 1.05 s after entry, so 1.1 s is just enough. A much shorter
        // wait would leave the menu busy and later taps without effect.
        if (settle && menu) runner.runFor(1.1f);
        return menu;
    }

    // Relies on the menu being the first child of its scene. Gives null when no scene runs, when
    // the scene is empty, or when its first child is something else, so a non-null result also
    // proves that the menu has not been left.
    static Scene_Main* running() {
        engine::Scene* scene = engine::Director::instance().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<Scene_Main*>(scene->getChildren().front().get());
    }

    // Finds the prompt by its type among the menu's direct children; null means that no prompt is
    // up. The menu itself must not be null.
    static Dialog_Confirmation* ratePrompt(Scene_Main* menu) {
        for (const auto& child : menu->getChildren())
            if (auto* dialog = dynamic_cast<Dialog_Confirmation*>(child.get())) return dialog;
        return nullptr;
    }

    /// Taps a button and lets its press pulse end.
    void press(const engine::Node& button) {
        tapOn(button);
        runner.runFor(0.3f);
    }

    /// The next life is `msLeft` away with `lives` lives now.
    static void livesWithNextIn(int lives, int32_t msLeft) {
        // Back-dates the regeneration record: for 2,500 ms left it lies kHourMs - 2,500 ms in the
        // past. The subtraction is done unsigned so that a clock value near the end of the 32-bit
        // range wraps instead of overflowing.
        user()->life = lives;
        user()->lastLifeRegen =
            int32_t(uint32_t(Function::millisecondsNow()) - uint32_t(kHourMs - msLeft));
    }

    // Gives far more lifetime gems than a new player has, then refreshes, since the achievements
    // are worked out from the user data. A failing ASSERT_TRUE leaves only this helper; the
    // calling test carries on.
    static void unlockAnAchievement() {
        user()->lifeTimeGem = 1'000'000;
        Entity_AllAchievement::getInstance()->refreshAchievementData();
        ASSERT_TRUE(Entity_AllAchievement::getInstance()->isHaveNewAchivement());
    }

    /// Takes today's bonus before the menu can, and forgets the achievements it unlocked.
    static void claimTodaysBonus() {
        user()->bonusGem();
        // Each call takes one waiting achievement, so the loop needs no body. One left over would
        // make the menu go to the achievement scene on entry.
        while (Entity_AllAchievement::getInstance()->getNextOpenAchievement()) {
        }
    }

    // The stored settings, which let a test tell what was saved from what the singletons merely
    // hold in memory.
    static engine::UserDefault& settings() { return engine::Director::instance().userDefault(); }
};

TEST_F(MainMenuTest, StartsBusyThenSlidesThePanelAndLifeBoxIn) {
    claimTodaysBonus();
    Scene_Main* menu = enter(false);
    ASSERT_NE(menu, nullptr);
    const engine::Size win = engine::Director::instance().getVisibleSize();
    EXPECT_TRUE(menu->isBusy());
    // The box starts 200 right of the centre and is still there 0.45 s later, so its slide begins
    // after a delay. By 1.05 s it has moved 250 to the left and rests at the centre minus 50.
    EXPECT_FLOAT_EQ(menu->getLifeBox()->getPositionX(), win.width / 2 + 200);
    runner.runFor(0.45f);
    EXPECT_FLOAT_EQ(menu->getLifeBox()->getPositionX(), win.width / 2 + 200);
    runner.runFor(0.6f);
    EXPECT_FALSE(menu->isBusy());
    EXPECT_TRUE(menu->isRootShown());
    EXPECT_TRUE(menu->isLifeShown());
    EXPECT_FLOAT_EQ(menu->getLifeBox()->getPositionX(), win.width / 2 - 50);
    // Once shown, the panel rests level with its toggle button, which is turned to 180 degrees;
    // with the panel hidden the button stands at 0.
    EXPECT_FLOAT_EQ(menu->getRootPanel()->getPositionY(), menu->getToggleButton()->getPositionY());
    EXPECT_FLOAT_EQ(menu->getToggleButton()->getRotation(), 180);
    EXPECT_EQ(menu->getLeaderboard()->getParent(), menu);
    EXPECT_EQ(menu->getLeaderboard()->getZOrder(), Scene_Main::kLeaderboardZ);
    EXPECT_EQ(menu->getLifeToggle()->getActiveIndex(), 1);
    EXPECT_FALSE(menu->getAchievementBadge()->isVisible());
    EXPECT_FALSE(menu->getNewsLabel()->getString().empty());
}

TEST_F(MainMenuTest, TheBackKeyLeavesAtOnceUnlessAPlayingPlayerMayRate) {
    struct Case {
        bool dontRate;
        int starts;
        bool prompts;
    };
    // The prompt needs both dontRate unset and at least two starts. One start and two starts pin
    // the boundary, and seven starts with dontRate set show that the flag wins over the count.
    for (const Case c : {Case{false, 0, false}, Case{false, 1, false}, Case{true, 7, false},
                         Case{false, 2, true}}) {
        SCOPED_TRACE(testing::Message() << "dontrate " << c.dontRate << ", starts " << c.starts);
        // The first three cases end the director and the last expects it to keep running, so
        // nothing may carry over from one case to the next.
        resetSingletons();
        engine::HeadlessRunner fresh(engine::freshTestFolder("main_menu_back"));
        claimTodaysBonus();
        GlobalVariable::getInstance()->dontRate = c.dontRate;
        user()->startButtonPressedCount = c.starts;
        Scene_Main* menu = enter();
        ASSERT_NE(menu, nullptr);
        fresh.backKey();
        // Quitting and prompting exclude each other: the key either ends the director at once or
        // leaves a rating pending.
        EXPECT_EQ(engine::Director::instance().isEnding(), !c.prompts);
        EXPECT_EQ(ratePrompt(menu) != nullptr, c.prompts);
        EXPECT_EQ(menu->isRatePending(), c.prompts);
        engine::Director::instance().clearScenes();
    }
}

TEST_F(MainMenuTest, TheRatePromptsAnswersDecideQuittingAndAskingAgain) {
    struct Case {
        bool ok;
        bool ticked;
        bool quits;
        bool neverAgain;
    };
    const std::string store = bridge::endpoints::value(bridge::endpoints::kStorePage);
    // Cancel quits, and asks again another time unless the box was ticked. OK opens the store
    // page, keeps the game running and never asks again, even without the tick.
    for (const Case c : {Case{false, false, true, false}, Case{false, true, true, true},
                         Case{true, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "ok " << c.ok << ", ticked " << c.ticked);
        resetSingletons();
        engine::HeadlessRunner fresh(engine::freshTestFolder("main_menu_rate"));
        // The scripted host belongs to the fixture and outlives the cases, so requests from an
        // earlier one would otherwise add to the urls compared below.
        host.clear();
        claimTodaysBonus();
        // Two starts are the fewest that bring up the prompt.
        user()->startButtonPressedCount = 2;
        Scene_Main* menu = enter();
        fresh.backKey();
        Dialog_Confirmation* prompt = ratePrompt(menu);
        ASSERT_NE(prompt, nullptr);
        fresh.runFor(1.0f);
        EXPECT_TRUE(menu->isDialogShowing());
        // The tap goes to the toggle's active sprite, as that is the one showing the current
        // state.
        if (c.ticked) fresh.tap(centreOf(*prompt->getCheckToggle()->getActiveSprite()));
        fresh.tap(centreOf(c.ok ? *prompt->getOkButton() : *prompt->getCancelButton()));
        fresh.runFor(1.5f);
        EXPECT_FALSE(menu->isRatePending());
        EXPECT_FALSE(menu->isDialogShowing());
        EXPECT_EQ(engine::Director::instance().isEnding(), c.quits);
        // The answer has to reach both the saved setting and the flag in memory; with only one of
        // them changed, the prompt would return either after a restart or within this run.
        EXPECT_EQ(settings().getBoolForKey(Scene_Main::kDontRateKey), c.neverAgain);
        EXPECT_EQ(GlobalVariable::getInstance()->dontRate, c.neverAgain);
        EXPECT_EQ(openedUrls(),
                  c.ok ? std::vector<std::string>{store} : std::vector<std::string>{});
        engine::Director::instance().clearScenes();
    }
}

TEST_F(MainMenuTest, AWaitingAchievementComesBeforeTheDailyBonus) {
    unlockAnAchievement();
    const int gems = user()->currentGem;
    // enter() is not used because it steps frames. The menu has already asked for the achievement
    // scene here but is still the running scene, so its badge and missing dialog can be read.
    engine::Director::instance().runWithScene(Scene_Main::scene());
    Scene_Main* menu = running();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Util_SceneController::getInstance()->getCurrentId(),
              Util_SceneController::kAchievementScene);
    // The bonus is neither shown nor credited while an achievement waits. It is put off, not lost:
    // the second entry below still adds kGemsPerDay.
    EXPECT_EQ(menu->getBonusDialog(), nullptr);
    EXPECT_EQ(user()->currentGem, gems);
    EXPECT_TRUE(menu->getAchievementBadge()->isVisible());
    EXPECT_GT(menu->getAchievementBadge()->getNumberOfRunningActions(), 0u);

    // With the achievements used up, the next entry gets as far as the bonus.
    while (Entity_AllAchievement::getInstance()->getNextOpenAchievement()) {
    }
    engine::Director::instance().clearScenes();
    menu = enter();
    ASSERT_NE(menu->getBonusDialog(), nullptr);
    EXPECT_EQ(user()->currentGem, gems + Dialog_BonusGem::kGemsPerDay);
}

TEST_F(MainMenuTest, TheDailyBonusIsShownOnceAndItsDialogRemovedWhenClosed) {
    const int gems = user()->currentGem;
    Scene_Main* menu = enter();
    Dialog_BonusGem* dialog = menu->getBonusDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), menu);
    EXPECT_EQ(dialog->getZOrder(), Scene_Main::kBonusDialogZ);
    EXPECT_EQ(GlobalVariable::getInstance()->bonusToShow, Dialog_BonusGem::kGemsPerDay);
    // The label already includes the bonus while the dialog is open, so the gems are credited on
    // entry and not when the dialog closes.
    EXPECT_EQ(menu->getGemLabel()->getString(),
              std::to_string(gems + Dialog_BonusGem::kGemsPerDay));
    EXPECT_TRUE(menu->isDialogShowing());
    // The menu gives up touch for as long as the dialog is up, so a tap cannot reach the buttons
    // behind it, and gets it back after the close.
    EXPECT_FALSE(menu->isTouchEnabled());

    runner.backKey();
    EXPECT_FALSE(engine::Director::instance().isEnding());
    // The back key reaches the dialog, which closes; the menu stays.
    runner.runFor(0.6f);
    EXPECT_EQ(menu->getBonusDialog(), nullptr);
    EXPECT_FALSE(menu->isDialogShowing());
    EXPECT_TRUE(menu->isTouchEnabled());

    // The gems of the bonus may have unlocked an achievement, which would come first.
    while (Entity_AllAchievement::getInstance()->getNextOpenAchievement()) {
    }
    engine::Director::instance().clearScenes();
    menu = enter();
    ASSERT_NE(menu, nullptr);
    // Same day, second entry: the bonus was already taken, so no dialog appears.
    EXPECT_EQ(menu->getBonusDialog(), nullptr);
}

// The toast would stand over the dialog's OK button.
TEST_F(MainMenuTest, AnAchievementTheBonusReachesIsAnnouncedOnlyOnceItsDialogHasClosed) {
    // Toasts are looked for among the children of the running scene, not of the menu. Returning
    // every text lets the checks catch a second toast as well as a missing one.
    auto toasts = [] {
        std::vector<std::string> texts;
        for (const auto& child : engine::Director::instance().getRunningScene()->getChildren())
            if (auto* toast = dynamic_cast<Toast*>(child.get())) texts.push_back(toast->getText());
        return texts;
    };
    ASSERT_LT(user()->lifeTimeGem + Dialog_BonusGem::kGemsPerDay, 1000);
    Scene_Main* menu = enter();
    ASSERT_NE(menu->getBonusDialog(), nullptr);
    ASSERT_TRUE(Entity_AllAchievement::getInstance()->isHaveNewAchivement())
        << "a first bonus makes a new player a gem collector";
    // The achievement is already open at this point, yet nothing may be announced while the dialog
    // stands.
    EXPECT_THAT(toasts(), IsEmpty());

    press(*menu->getBonusDialog()->getOkButton());
    // Together with the 0.3 s inside press(), this leaves 0.8 s for the dialog to close and the
    // toast to appear.
    runner.runFor(0.5f);
    EXPECT_EQ(menu->getBonusDialog(), nullptr);
    EXPECT_THAT(toasts(), ElementsAre("new achievement unlocked"));

    // Shown once, for its time.
    runner.runFor(3.5f);
    EXPECT_THAT(toasts(), IsEmpty());
}

TEST_F(MainMenuTest, WithFullLivesTheTimerShowsDashesAndNothingTicks) {
    claimTodaysBonus();
    Scene_Main* menu = enter();
    // A new player has all five lives, so there is nothing to wait for: no timer is scheduled, and
    // the label keeps its dashes however long the menu stays open.
    EXPECT_FALSE(menu->isScheduled(Scene_Main::kLifeTimerKey));
    runner.runFor(2.0f);
    EXPECT_EQ(menu->getLifeTimerLabel()->getString(), "--:--");
    EXPECT_EQ(menu->getLifeLabel()->getString(), "5");
}

TEST_F(MainMenuTest, TheLifeBoxCountsDownEverySecondUntilTheFifthLife) {
    claimTodaysBonus();
    // With 2.5 s left, the ticks see about 1.5 s, then 0.5 s, both cut to whole seconds as 00:01
    // and 00:00. The third tick brings the fifth life, and the fourth finds the lives full, writes
    // the dashes and stops the timer.
    livesWithNextIn(4, 2'500);
    // Started without enter(), whose 1.1 s of settling would use up the first tick and shift the
    // expected lists by one.
    engine::Director::instance().runWithScene(Scene_Main::scene());
    Scene_Main* menu = running();
    ASSERT_TRUE(menu->isScheduled(Scene_Main::kLifeTimerKey));
    EXPECT_EQ(menu->getLifeLabel()->getString(), "4");
    std::vector<std::string> timers;
    std::vector<std::string> lives;
    for (int tick = 0; tick < 4; ++tick) {
        runner.runFor(1.0f);
        timers.push_back(menu->getLifeTimerLabel()->getString());
        lives.push_back(menu->getLifeLabel()->getString());
    }
    // The tick that brings the fifth life shows nothing left to wait, not the record's left-over.
    EXPECT_THAT(timers, ElementsAre("00:01", "00:00", "00:00", "--:--"));
    EXPECT_THAT(lives, ElementsAre("4", "4", "5", "5"));
    EXPECT_FALSE(menu->isScheduled(Scene_Main::kLifeTimerKey));
}

TEST_F(MainMenuTest, ALifeArrivingMidCountdownRaisesTheCount) {
    claimTodaysBonus();
    // The life arrives 1.5 s in, so at the two-second check 0.5 s of the next hour has gone:
    // 3,600,000 - 500 ms is cut to 59:59. Three lives are still short of five, so the timer must
    // stay scheduled.
    livesWithNextIn(2, 1'500);
    engine::Director::instance().runWithScene(Scene_Main::scene());
    Scene_Main* menu = running();
    runner.runFor(1.0f);
    EXPECT_EQ(menu->getLifeLabel()->getString(), "2");
    runner.runFor(1.0f);
    EXPECT_EQ(menu->getLifeLabel()->getString(), "3");
    EXPECT_EQ(menu->getLifeTimerLabel()->getString(), "59:59");
    EXPECT_TRUE(menu->isScheduled(Scene_Main::kLifeTimerKey));
}

TEST_F(MainMenuTest, TheToggleMovesThePanelOnceForTwoQuickTaps) {
    claimTodaysBonus();
    Scene_Main* menu = enter();
    const float downY = menu->getRootPanel()->getPositionY();
    press(*menu->getToggleButton());
    // The move is still under way 0.3 s after the first tap, so the second tap lands on a busy
    // menu and must be dropped. Were it queued or obeyed, the panel would head back to downY
    // instead of ending one kRootTravel above it.
    EXPECT_TRUE(menu->isBusy());
    press(*menu->getToggleButton());
    runner.runFor(0.5f);
    EXPECT_FALSE(menu->isRootShown());
    EXPECT_FLOAT_EQ(menu->getRootPanel()->getPositionY(), downY + Scene_Main::kRootTravel);
    EXPECT_FLOAT_EQ(menu->getToggleButton()->getRotation(), 0);
}

TEST_F(MainMenuTest, SwitchesChangeSoundAndLifeBoxOnlyOnceTheStartSlidesAreOver) {
    claimTodaysBonus();
    Util_SoundManager* sound = Util_SoundManager::getInstance();
    // Both are set before the menu is built, because the toggles take their starting index from
    // them.
    sound->musicOn = true;
    sound->soundOn = true;
    Scene_Main* menu = enter(false);
    ASSERT_EQ(menu->getMusicToggle()->getActiveIndex(), 1);
    ASSERT_EQ(menu->getSoundToggle()->getActiveIndex(), 1);
    // A click during the start slides flips the picture but not the setting, which leaves the
    // toggle at 0 while musicOn stays true.
    menu->getMusicToggle()->clicked(centreOf(*menu->getMusicToggle()->getActiveSprite()));
    EXPECT_EQ(menu->getMusicToggle()->getActiveIndex(), 0);
    EXPECT_TRUE(sound->musicOn);

    runner.runFor(1.1f);
    // The handler is called directly because the earlier click already left the music toggle at 0;
    // another click would turn it to 1 instead.
    menu->toggleSpriteValueChange(menu->getMusicToggle(), 0);
    menu->toggleSpriteValueChange(menu->getSoundToggle(), 0);
    EXPECT_FALSE(sound->musicOn);
    EXPECT_FALSE(sound->soundOn);
    // The default passed is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(settings().getBoolForKey("music", true));
    EXPECT_FALSE(settings().getBoolForKey("sound", true));
    menu->toggleSpriteValueChange(menu->getMusicToggle(), 1);
    EXPECT_TRUE(sound->musicOn);
    // Switching music back on starts the main track again at once, without entering the menu anew.
    EXPECT_EQ(sound->getCurrentMusic(), Util_SoundManager::kMusicMain);

    // The life toggle goes through a real tap. Index 0 means hidden, and the box ends where it
    // stood before the start slides, 200 right of the centre.
    tapOn(*menu->getLifeToggle()->getActiveSprite());
    EXPECT_EQ(menu->getLifeToggle()->getActiveIndex(), 0);
    runner.runFor(0.6f);
    EXPECT_FALSE(menu->isLifeShown());
    EXPECT_FLOAT_EQ(menu->getLifeBox()->getPositionX(),
                    engine::Director::instance().getVisibleSize().width / 2 + 200);
}

TEST_F(MainMenuTest, PlayCountsTheStartAndOpensTheStageMapInStartMode) {
    claimTodaysBonus();
    Scene_Main* menu = enter();
    press(*menu->getPlayButton());
    // This is the count that decides whether the back key asks for a rating, so it must rise by
    // exactly one per play.
    EXPECT_EQ(user()->startButtonPressedCount, 1);
    EXPECT_TRUE(GlobalVariable::getInstance()->startFromMap);
    EXPECT_EQ(Util_SceneController::getInstance()->getCurrentId(),
              Util_SceneController::kLevelSelectionScene);
}

TEST_F(MainMenuTest, TheSocialButtonsOpenTheStudioPages) {
    claimTodaysBonus();
    Scene_Main* menu = enter();
    press(*menu->getFacebookButton());
    press(*menu->getTwitterButton());
    // Compares the full list, so each button must open its own page exactly once and in the order
    // pressed.
    EXPECT_THAT(openedUrls(),
                ElementsAre(bridge::endpoints::value(bridge::endpoints::kStudioFacebookPage),
                            bridge::endpoints::value(bridge::endpoints::kStudioTwitterPage)));
}

TEST_F(MainMenuTest, ButtonsDoNothingDuringTheStartSlides) {
    claimTodaysBonus();
    Scene_Main* menu = enter(false);
    tapOn(*menu->getPlayButton());
    // At this point the start slides are still running. An accepted tap would have raised the
    // start count and left the menu, so both are checked.
    runner.runFor(0.3f);
    EXPECT_EQ(user()->startButtonPressedCount, 0);
    EXPECT_NE(running(), nullptr);
}

TEST_F(MainMenuTest, TheHelpButtonOpensTheTutorialAndSilencesTheBackKey) {
    claimTodaysBonus();
    Scene_Main* menu = enter();
    press(*menu->getHelpButton());
    // The tutorial counts as a dialog, which is why the back key no longer ends the director.
    EXPECT_TRUE(menu->isDialogShowing());
    runner.backKey();
    EXPECT_FALSE(engine::Director::instance().isEnding());
}

TEST_F(MainMenuTest, AnOpenLeaderboardSilencesTheMenuUntilItCloses) {
    claimTodaysBonus();
    Scene_Main* menu = enter();
    ZBR_FacebookLeaderboard* panel = menu->getLeaderboard();
    tapOn(*panel->getTabButton());
    runner.runFor(0.4f);
    ASSERT_TRUE(panel->getIsOpen());
    // An open panel takes both touch and keys from the menu. The back key below therefore closes
    // the panel instead of quitting, and the close hands both back.
    EXPECT_FALSE(menu->isTouchEnabled());
    EXPECT_FALSE(menu->isKeypadEnabled());
    runner.backKey();
    runner.runFor(0.4f);
    EXPECT_FALSE(panel->getIsOpen());
    EXPECT_FALSE(engine::Director::instance().isEnding());
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(menu->isKeypadEnabled());
}

// A player who may be asked to rate: one back key, one answer.
TEST_F(MainMenuTest, TheBackKeyAsksForTheRatingWithoutOpeningTheLeaderboard) {
    claimTodaysBonus();
    // Enough starts for a prompt, so this key press has a rating to ask for.
    user()->startButtonPressedCount = 2;
    Scene_Main* menu = enter();
    runner.backKey();
    runner.runFor(0.5f);
    ASSERT_NE(ratePrompt(menu), nullptr);
    EXPECT_FALSE(menu->getLeaderboard()->getIsOpen());
    // The closed panel must not answer the same key press: opening it would show up as commands
    // sent to the host.
    EXPECT_THAT(commandActions(), IsEmpty()) << "the leaderboard was asked for";
}

// The panel's slides finish whatever the back key does meanwhile; the menu stays.
TEST_F(MainMenuTest, TheBackKeyDuringALeaderboardSlideChangesNothing) {
    struct Case {
        const char* slide;
        bool endsOpen;
    };
    for (Case c : {Case{"opening", true}, Case{"closing", false}}) {
        SCOPED_TRACE(c.slide);
        resetSingletons();
        engine::HeadlessRunner fresh(engine::freshTestFolder("main_menu_slide"));
        claimTodaysBonus();
        Scene_Main* menu = enter();
        ZBR_FacebookLeaderboard* panel = menu->getLeaderboard();
        // To catch the closing slide, the panel is first opened completely; the tap after this
        // block then starts the slide under test in either case.
        if (!c.endsOpen) {
            fresh.tap(centreOf(*panel->getTabButton()));
            fresh.runFor(0.4f);
            ASSERT_TRUE(panel->getIsOpen());
        }
        fresh.tap(centreOf(*panel->getTabButton()));
        // Only 0.1 s into the slide, so the key arrives while the panel is busy. The 0.4 s that
        // follows lets the slide reach its end.
        fresh.runFor(0.1f);
        ASSERT_TRUE(panel->getIsBusy());
        fresh.backKey();
        EXPECT_FALSE(engine::Director::instance().isEnding());
        fresh.runFor(0.4f);
        EXPECT_FALSE(panel->getIsBusy());
        EXPECT_EQ(panel->getIsOpen(), c.endsOpen);
        EXPECT_FALSE(engine::Director::instance().isEnding());
        EXPECT_EQ(ratePrompt(menu), nullptr);
        // The menu listens to keys again only if the panel ended closed, so a key press in
        // mid-slide must not upset that handover.
        EXPECT_EQ(menu->isKeypadEnabled(), !c.endsOpen);
        engine::Director::instance().clearScenes();
    }
}

}  // namespace
}  // namespace main_menu_test
