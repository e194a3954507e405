// The stage map: marks for the levels with a place on the map, the token's walk and spin, the
// level it starts, and leaving before the walk is over.
#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PromptFixture.h"
#include "Scene_StageMap.h"
#include "Util_SceneController.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace prompts_test {
namespace {

using engine::Vec2;

constexpr int kSecondFrames = 60;

class StageMapTest : public PromptTest {
protected:
    StageMapTest() { AppDelegate::installMapPositions(); }

    std::shared_ptr<Scene_StageMap> open(int nextLevel, bool startFromMap) {
        Entity_UserData::getInstance()->fl = nextLevel;
        GlobalVariable::getInstance()->startFromMap = startFromMap;
        auto map = Scene_StageMap::create();
        screen->addChild(map);
        return map;
    }
    static Vec2 markOf(int index) { return Entity_UserData::getInstance()->levels[index].position; }
    static std::vector<ClickSprite*> marks(const Scene_StageMap& map) {
        std::vector<ClickSprite*> found;
        for (const auto& child : map.getMapBatch()->getChildren())
            if (child->getUserObject()) found.push_back(dynamic_cast<ClickSprite*>(child.get()));
        return found;
    }
    static bool showsFrame(const engine::Sprite& sprite, const std::string& frame) {
        return sprite.isFrameDisplayed(
            engine::Director::instance().spriteFrameCache().getSpriteFrameByName(frame));
    }
    static bool gameplayRequested() {
        return Util_SceneController::getInstance()->getCurrentId() ==
               Util_SceneController::kGameplayScene;
    }
};

TEST_F(StageMapTest, MarksUpToTheNextLevelAreFinishedAndTheTokenIsDrawnAboveThem) {
    auto map = open(5, false);
    const auto found = marks(*map);
    ASSERT_EQ(found.size(), 20u) << "only levels with a place on the map get a mark";
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(found[i], nullptr);
        EXPECT_EQ(found[i]->getPosition(), markOf(i));
        EXPECT_TRUE(
            showsFrame(*found[i], i <= 5 ? "stage_mark_finish.png" : "stage_mark_next.png"));
        const auto* level = static_cast<const Entity_UserLevel*>(found[i]->getUserObject().get());
        EXPECT_EQ(level->n, i + 1);
    }
    const auto& children = map->getMapBatch()->getChildren();
    EXPECT_EQ(children.front().get(), map->getMapPicture());
    EXPECT_EQ(children.back().get(), map->getHeroToken());
    EXPECT_EQ(map->getMapPicture()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(map->getMapPicture()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(map->getBackButton()->getPosition(), Vec2(924, 50));
    EXPECT_TRUE(map->isKeypadEnabled());
}

TEST_F(StageMapTest, TokenWalksFromTheLastMarkSpinsAndStartsTheNextLevel) {
    const auto levelBefore = GlobalVariable::getInstance()->getCurrentLevel();
    auto map = open(5, true);
    engine::Sprite* token = map->getHeroToken();
    EXPECT_EQ(token->getPosition(), markOf(4));
    runner.step(kSecondFrames / 2);
    EXPECT_NEAR(token->getPositionX(), (markOf(4).x + markOf(5).x) / 2, 1.0f);
    runner.step(kSecondFrames / 2);
    EXPECT_EQ(token->getPosition(), markOf(5));
    EXPECT_NEAR(token->getRotation(), 0, 1) << "the spin follows the walk";
    runner.step(kSecondFrames - 1);
    EXPECT_FALSE(gameplayRequested()) << "the level starts only once the spin is over";
    runner.step(2);
    EXPECT_FLOAT_EQ(token->getRotation(), 720);
    EXPECT_TRUE(gameplayRequested());
    EXPECT_EQ(GlobalVariable::getInstance()->currentLevelNumber, 5);
    EXPECT_NE(GlobalVariable::getInstance()->getCurrentLevel(), levelBefore) << "level 6 loaded";
    EXPECT_TRUE(GlobalVariable::getInstance()->startFromMap) << "the map leaves the flag alone";
}

TEST_F(StageMapTest, NewPlayerSpinsOnTheFirstMarkForOneSecondThenLevelOneStarts) {
    auto map = open(0, true);
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(0));
    runner.step(kSecondFrames - 1);
    EXPECT_FALSE(gameplayRequested());
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(0));
    runner.step(2);
    EXPECT_TRUE(gameplayRequested());
    EXPECT_EQ(GlobalVariable::getInstance()->currentLevelNumber, 0);
}

TEST_F(StageMapTest, ShowModeStartsNothingAndMarksDoNothing) {
    const auto levelBefore = GlobalVariable::getInstance()->getCurrentLevel();
    auto map = open(3, false);
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(3));
    for (ClickSprite* mark : marks(*map)) map->clickSpriteClicked(mark);
    runner.tap(centreOf(*marks(*map)[2]));
    runner.step(3 * kSecondFrames);
    EXPECT_FALSE(gameplayRequested());
    EXPECT_FALSE(engine::Director::instance().isEnding());
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(3));
    EXPECT_EQ(GlobalVariable::getInstance()->getCurrentLevel(), levelBefore);
}

TEST_F(StageMapTest, LeavingDuringTheWalkStartsNoLevelAndPlaysNoClick) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "back button");
        Util_SceneController::resetForTests();
        auto map = open(5, true);
        runner.step(kSecondFrames / 2);
        if (byBackKey)
            map->keyBackClicked();
        else
            tapAndWait(*map->getBackButton());
        EXPECT_TRUE(engine::Director::instance().isEnding()) << "no history: back ends the game";
        runner.step(3 * kSecondFrames);
        EXPECT_FALSE(gameplayRequested());
        EXPECT_EQ(clickCount(), 0);
        map->removeFromParent();
    }
}

TEST_F(StageMapTest, LevelsBeyondTheMappedOnesAndPastTheLastLevel) {
    const int levelCount = static_cast<int>(Entity_UserData::getInstance()->levels.size());
    {
        SCOPED_TRACE("a level without a place stands on the last mapped mark and still starts");
        auto map = open(25, true);
        EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(19));
        runner.step(2 * kSecondFrames + 1);
        EXPECT_TRUE(gameplayRequested());
        EXPECT_EQ(GlobalVariable::getInstance()->currentLevelNumber, 25);
        map->removeFromParent();
    }
    Util_SceneController::resetForTests();
    {
        SCOPED_TRACE("every level finished: nothing starts");
        auto map = open(levelCount, true);
        EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(19));
        runner.step(3 * kSecondFrames);
        EXPECT_FALSE(gameplayRequested());
        EXPECT_FLOAT_EQ(map->getHeroToken()->getRotation(), 0);
    }
}

TEST_F(StageMapTest, SceneHoldsANewMap) {
    GlobalVariable::getInstance()->startFromMap = false;
    auto first = Scene_StageMap::scene();
    auto second = Scene_StageMap::scene();
    ASSERT_EQ(first->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Scene_StageMap*>(first->getChildren()[0].get()), nullptr);
    EXPECT_NE(first->getChildren()[0], second->getChildren()[0]);
}

}  // namespace
}  // namespace prompts_test
