// The story intro's one-time skip rule and hand-over to the main menu, and the credits loop of
// the about screen.
#include "AppDelegate.h"
#include "NavigationFixture.h"
#include "Scene_About.h"
#include "Scene_Loading.h"
#include "Scene_Main.h"
#include "Scene_Splash.h"

namespace navigation_test {
namespace {

// 5.4 seconds in all; the first story picture is due at that moment, and the page times below
// count from it.
constexpr float kLogosSeconds = 2.6f + 2.8f;
constexpr float kIntroSeconds = 23.7f;
const engine::Vec2 kSkipButton{1024 - 100, 80};

// Times the story in game seconds, at 60 frames each, from the moment the splash screen is put up.
// Tests that need the skip button must set the "story" flag before startStory.
class StoryTest : public NavigationTest {
protected:
    void startStory() {
        controller()->showSplashScene();
        ASSERT_NE(running<Scene_Splash>(), nullptr);
    }
    // Gives false once another screen runs, so it can be asked in each frame, even around the
    // change to loading.
    static bool skipShown() {
        auto* splash = running<Scene_Splash>();
        return splash && splash->getSkipButton()->isVisible();
    }
    // Game time from now until the loading screen is up, watching the skip button meanwhile.
    float secondsToLoading(bool& skipEverShown) {
        float elapsed = 0;
        // The limit of 40 seconds lets a story that never ends fail the comparison with 23.7
        // instead of hanging the test.
        while (!running<Scene_Loading>() && elapsed < 40) {
            // Once true the flag stays true, so a button seen for a single frame is still
            // reported.
            skipEverShown = skipEverShown || skipShown();
            frame();
            elapsed += 1.0f / 60;
        }
        return elapsed;
    }
};

TEST_F(StoryTest, StartUpEndsOnTheStoryWithNothingInTheHistory) {
    AppDelegate game;
    ASSERT_TRUE(game.applicationDidFinishLaunching());
    EXPECT_NE(running<Scene_Splash>(), nullptr);
    // The story has no id of its own to leave behind, which is why the menu after it starts with
    // an empty history.
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kNoScene);
    EXPECT_TRUE(controller()->getHistory().empty());
}

TEST_F(StoryTest, FirstStartPlaysTheWholeStoryWithoutASkipButton) {
    // The fixture's fresh folder holds no saved flag, so the default of false applies: this is a
    // first start.
    ASSERT_FALSE(settings().getBoolForKey("story", false));
    startStory();
    bool skipEverShown = false;
    EXPECT_NEAR(secondsToLoading(skipEverShown), kIntroSeconds, 0.2f);
    EXPECT_FALSE(skipEverShown);
    EXPECT_TRUE(settings().getBoolForKey("story", false)) << "seen once, skippable from now on";
    EXPECT_TRUE(runUntil([] { return running<Scene_Main>() != nullptr; }, 10));
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kMainScene);
    EXPECT_TRUE(controller()->getHistory().empty());
}

TEST_F(StoryTest, LaterStartsOfferTheSkipFromTheFirstPictureOn) {
    settings().setBoolForKey("story", true);
    startStory();
    // Looks at 5.3 and then at 5.5 seconds, a tenth on either side of the 5.4 at which the logos
    // end.
    runner.runFor(kLogosSeconds - 0.1f);
    EXPECT_FALSE(skipShown()) << "the logos cannot be skipped";
    runner.runFor(0.2f);
    ASSERT_TRUE(skipShown());
    EXPECT_EQ(running<Scene_Splash>()->getStoryPictureCount(), 1u);

    runner.tap(kSkipButton);
    // Unskipped, the story would run for about 18 more seconds, so loading within 0.4 can only
    // come from the tap.
    EXPECT_TRUE(runUntil([] { return running<Scene_Loading>() != nullptr; }, 0.4f));
    EXPECT_TRUE(runUntil([] { return running<Scene_Main>() != nullptr; }, 10));
}

TEST_F(StoryTest, ComicPagesBuildUpAndClearTogether) {
    startStory();
    struct Moment {
        float at;  // seconds since the start
        size_t pictures;
    };
    // story_1 alone; story_2 to 4 one page; story_5 to 7 the next; then only the vow.
    const Moment moments[] = {{kLogosSeconds + 1, 1},    {kLogosSeconds + 3.9f, 1},
                              {kLogosSeconds + 5, 2},    {kLogosSeconds + 8, 3},
                              {kLogosSeconds + 9.2f, 1}, {kLogosSeconds + 14, 3},
                              {kLogosSeconds + 16.5f, 1}};
    float now = 0;
    for (const Moment& moment : moments) {
        // runFor takes a length of time, so the table's times must rise: 6.4 seconds first, then
        // 2.9 more to reach 9.3. The last moment, 21.9, is still before the story's end at 23.7.
        runner.runFor(moment.at - now);
        now = moment.at;
        ASSERT_NE(running<Scene_Splash>(), nullptr);
        EXPECT_EQ(running<Scene_Splash>()->getStoryPictureCount(), moment.pictures) << moment.at;
    }
}

// The main menu is shown first so that back has a screen to return to.
TEST_F(NavigationTest, AboutLoopsThroughLogoAndCreditsUntilBack) {
    controller()->showMainScene();
    controller()->showAboutScene();
    runner.step();
    auto* about = running<Scene_About>();
    ASSERT_NE(about, nullptr);
    const auto& entries = about->getEntries();
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[1].title, "Quorbly");
    EXPECT_EQ(entries[8].detail, "to you who like to play our games");

    float now = 0;
    auto runTo = [&](float at) {
        runner.runFor(at - now);
        now = at;
    };
    runTo(1);
    EXPECT_EQ(about->getLogo()->getOpacity(), 255);
    EXPECT_EQ(about->getEntryTitle()->getOpacity(), 0);
    for (size_t k = 0; k < entries.size(); ++k) {
        // Looks at the middle of each entry, after 2 seconds of logo and 3 for each entry before
        // it: 3.5 for the first, 27.5 for the ninth.
        runTo(2 + 3.0f * static_cast<float>(k) + 1.5f);
        EXPECT_EQ(about->getEntryTitle()->getString(), entries[k].title) << k;
        EXPECT_EQ(about->getEntryTitle()->getOpacity(), 255) << k;
    }
    // One round takes 2 + 9 * 3 = 29 seconds, so 30 is one second into the second round's logo.
    runTo(30);
    EXPECT_EQ(about->getLogo()->getOpacity(), 255) << "the logo again after the last entry";
    EXPECT_EQ(about->getEntryTitle()->getOpacity(), 0);
    // 38.5 - 29 = 9.5 = 2 + 2 * 3 + 1.5, the middle of entry 2 in the second round.
    runTo(38.5f);
    EXPECT_EQ(about->getEntryTitle()->getString(), entries[2].title);

    takeNewAchievementsAsSeen();
    const auto* back = about->getBackButton();
    runner.tap(back->getPosition());
    runner.runFor(0.3f);
    EXPECT_NE(running<Scene_Main>(), nullptr);
    EXPECT_TRUE(controller()->getHistory().empty());
}

}  // namespace
}  // namespace navigation_test
