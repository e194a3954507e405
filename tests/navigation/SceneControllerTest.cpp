// The history of screen ids behind the back buttons, the loading screen in front of the heavy
// screens, and the shop pushed over a running game.
#include <vector>

#include "NavigationFixture.h"
#include "Scene_About.h"
#include "Scene_Collection.h"
#include "Scene_Gameplay.h"
#include "Scene_Loading.h"
#include "Scene_Main.h"
#include "Scene_Saloon.h"
#include "Scene_Shop.h"
#include "Scene_StageMap.h"
#include "engine/TextureCache.h"

namespace navigation_test {
namespace {

using History = std::vector<int>;

// Drives the screen controller through whole visits and checks three things after each move: the
// running screen, the current id and the history. The ids in the history are those of the screens
// left behind, oldest first, so the current screen's own id is not among them. The tests run one
// frame after each show or back call before they read the running screen.
class SceneControllerTest : public NavigationTest {
protected:
    // The base constructor has already made the headless runner and fresh singletons, so the
    // settings exist here. The flags are set before any screen is built, so a tutorial does not
    // come between a test and the screen it looks at.
    SceneControllerTest() {
        for (const char* key : {"tutorhowtoplay", "tutorinvisible", "tutormagnet", "tutorbom",
                                "tutorshadow", "tutorrevive", "tutorshop", "tutorkostum"})
            settings().setBoolForKey(key, true);
    }

    // The main menu as the story leaves it: reached through loading, with an empty history.
    void enterMainMenuThroughLoading() {
        // The ASSERT lines in this helper and the next one return from the helper only; the
        // calling test then goes on with its own checks.
        controller()->showMainSceneWithLoading();
        runner.step();
        ASSERT_NE(running<Scene_Loading>(), nullptr);
        // Allows 600 frames, but stops at the first one that shows the menu. The id and history
        // below are therefore read before the menu can move on by itself.
        ASSERT_TRUE(runUntil([] { return running<Scene_Main>() != nullptr; }, 10));
        ASSERT_EQ(controller()->getCurrentId(), Util_SceneController::kMainScene);
        ASSERT_EQ(controller()->getHistory(), History{});
    }

    // As the stage map does when its token has arrived.
    void startLevelOne() {
        // Levels count from 0 here, so index 0 is level one. The level is chosen before the screen
        // change that plays it.
        ASSERT_TRUE(GlobalVariable::getInstance()->selectLevel(0));
        controller()->showGameplayScene();
        runner.step();
        ASSERT_NE(running<Scene_Loading>(), nullptr) << "gameplay comes through the loading screen";
        ASSERT_TRUE(runUntil([] { return running<Scene_Gameplay>() != nullptr; }, 10));
    }
};

TEST_F(SceneControllerTest, MainMenuAfterLoadingStartsAnEmptyHistory) {
    enterMainMenuThroughLoading();
    // Looks the picture up by its key in the cache, which shows that the loading screen left it
    // there for the menu.
    EXPECT_NE(engine::Director::instance().textureCache().getTextureForKey("scene/animstar.png"),
              nullptr)
        << "the last file of the menus' set is preloaded";
}

TEST_F(SceneControllerTest, StageMapGameplayAndQuitLeadBackToTheMainMenu) {
    enterMainMenuThroughLoading();
    controller()->showLevelSelectionScene();
    runner.step();
    ASSERT_NE(running<Scene_StageMap>(), nullptr);
    // With braces this is a list holding the single id 1, not a vector of one zero; History{} is
    // the empty history.
    EXPECT_EQ(controller()->getHistory(), History{1});

    startLevelOne();
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kGameplayScene);
    // The extra parentheses keep the macro from splitting its arguments at the comma. 6 is the
    // stage map's id, added when gameplay replaced it.
    EXPECT_EQ(controller()->getHistory(), (History{1, 6}));

    // Back takes the last id off and shows its screen: {1, 6} leads to screen 6 and leaves {1}.
    controller()->back();  // quit from the game
    runner.step();
    EXPECT_NE(running<Scene_StageMap>(), nullptr);
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kLevelSelectionScene);
    EXPECT_EQ(controller()->getHistory(), History{1});

    takeNewAchievementsAsSeen();
    controller()->back();
    runner.step();
    EXPECT_NE(running<Scene_Main>(), nullptr);
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kMainScene);
    EXPECT_EQ(controller()->getHistory(), History{});
    // Using up the last entry must still lead to the menu; only the next back, with nothing left,
    // ends the game.
    EXPECT_FALSE(engine::Director::instance().isEnding());

    controller()->back();
    EXPECT_TRUE(engine::Director::instance().isEnding()) << "back with no history ends the game";
}

TEST_F(SceneControllerTest, CollectionCostumeRoomShopAndBackRebuildEachScreenFresh) {
    enterMainMenuThroughLoading();
    controller()->showCollectionScene();
    runner.step();
    ASSERT_NE(running<Scene_Collection>(), nullptr);
    controller()->showSaloonScene();
    runner.step();
    ASSERT_NE(running<Scene_Saloon>(), nullptr);
    // A weak pointer watches the room without keeping it alive. Comparing addresses would prove
    // less, since a new room could be given the old one's address.
    std::weak_ptr<engine::Node> firstRoom = running<Scene_Saloon>()->self();
    controller()->showShopScene();
    runner.step();
    ASSERT_NE(running<Scene_Shop>(), nullptr);
    EXPECT_EQ(controller()->getHistory(), (History{1, 5, 4}));

    controller()->back();
    runner.step();
    ASSERT_NE(running<Scene_Saloon>(), nullptr);
    EXPECT_TRUE(firstRoom.expired()) << "the room is built anew, not kept";
    EXPECT_EQ(controller()->getHistory(), (History{1, 5}));
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kSaloonScene);

    controller()->back();
    runner.step();
    EXPECT_NE(running<Scene_Collection>(), nullptr);
    EXPECT_EQ(controller()->getHistory(), History{1});

    takeNewAchievementsAsSeen();
    controller()->back();
    runner.step();
    EXPECT_NE(running<Scene_Main>(), nullptr);
    EXPECT_EQ(controller()->getHistory(), History{});
}

TEST_F(SceneControllerTest, ShopOverTheGameLeavesTheGameAsItWas) {
    enterMainMenuThroughLoading();
    controller()->showLevelSelectionScene();
    runner.step();
    startLevelOne();
    // Plain pointers are enough for the identity checks below, because the game's scene stays on
    // the stack while the shop covers it.
    engine::Scene* game = engine::Director::instance().getRunningScene();
    auto* screen = running<Scene_Gameplay>();
    const int score = screen->getScore();
    const History history = controller()->getHistory();

    controller()->showShopSceneFromGameplay();
    runner.step();
    ASSERT_NE(running<Scene_Shop>(), nullptr);
    EXPECT_TRUE(controller()->isShopOverGame());
    // The one stacked scene is the covered game; the running shop is not counted.
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 1u);
    // Gives the covered game a second in which a change of score would show.
    runner.runFor(1);

    controller()->back();
    runner.step();
    EXPECT_EQ(engine::Director::instance().getRunningScene(), game)
        << "the same game, not a new one";
    EXPECT_EQ(running<Scene_Gameplay>(), screen);
    EXPECT_EQ(screen->getScore(), score);
    EXPECT_FALSE(controller()->isShopOverGame());
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kGameplayScene);
    EXPECT_EQ(controller()->getHistory(), history);
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 0u);
}

TEST_F(SceneControllerTest, AboutRecordsTheMapIdButIsNeverStacked) {
    enterMainMenuThroughLoading();
    controller()->showAboutScene();
    runner.step();
    ASSERT_NE(running<Scene_About>(), nullptr);
    EXPECT_EQ(controller()->getCurrentId(), Util_SceneController::kLevelSelectionScene);
    EXPECT_EQ(controller()->getHistory(), History{1});

    takeNewAchievementsAsSeen();
    // Goes through the key input instead of calling the controller, so the screen's own handling
    // of the key is covered too.
    runner.backKey();
    runner.step();
    EXPECT_NE(running<Scene_Main>(), nullptr);
    EXPECT_EQ(controller()->getHistory(), History{});
}

TEST_F(SceneControllerTest, PreloadSetsFollowTheStageFolder) {
    EXPECT_EQ(Util_SceneController::mainPreloadFiles().size(), 15u);
    EXPECT_EQ(Util_SceneController::mainPreloadFiles().front(), "scene/mainscene.png");
    // Comparing whole vectors checks the order and the count as well. The folder name goes into
    // the two terrain paths, while the shop picture's path is the same for each stage.
    EXPECT_EQ(
        Util_SceneController::gameplayPreloadFiles("ice"),
        (std::vector<std::string>{"marble/terrain/ice/bgtexture.png",
                                  "marble/terrain/ice/stagescene.png", "scene/shopscene.png"}));
}

}  // namespace
}  // namespace navigation_test
