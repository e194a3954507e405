// The stage map: a mark for every level inside its stage's land, the token's walk and spin, the
// level it starts with its stage, and leaving before the walk is over.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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

// Frames in one second of the runner's time; the walk and the spin each take this long.
constexpr int kSecondFrames = 60;

class StageMapTest : public PromptTest {
protected:
    // The base constructor has already reset the singletons, so the positions are installed
    // afterwards; the other way round, the reset would discard what markOf() reads.
    StageMapTest() { AppDelegate::installMapPositions(); }

    // `nextLevel` is a zero-based index, so 5 stands for level 6. Both values are in place before
    // the map is created and entered, so it finds them at whichever of those steps it reads them.
    std::shared_ptr<Scene_StageMap> open(int nextLevel, bool startFromMap) {
        Entity_UserData::getInstance()->fl = nextLevel;
        GlobalVariable::getInstance()->startFromMap = startFromMap;
        auto map = Scene_StageMap::create();
        screen->addChild(map);
        return map;
    }
    static Vec2 markOf(int index) { return Entity_UserData::getInstance()->levels[index].position; }
    // Marks are told from the map picture and the hero token by having a user object. They come
    // back in child order, which the tests use as level order, and a child of another class would
    // appear as a null entry.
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
    // Looks at the scene controller's current id, so a test that opens several maps must reset the
    // controller or an earlier request would still count.
    static bool gameplayRequested() {
        return Util_SceneController::getInstance()->getCurrentId() ==
               Util_SceneController::kGameplayScene;
    }
};

TEST_F(StageMapTest, MarksUpToTheNextLevelAreFinishedAndTheTokenIsDrawnAboveThem) {
    auto map = open(5, false);
    const auto found = marks(*map);
    ASSERT_EQ(found.size(), 80u) << "every level has its mark";
    for (int i = 0; i < 80; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(found[i], nullptr);
        EXPECT_EQ(found[i]->getPosition(), markOf(i));
        // With 5 as the next index, indices 0 to 5 show the finished picture, including the level
        // about to be played, and 6 to 79 show the other one.
        EXPECT_TRUE(
            showsFrame(*found[i], i <= 5 ? "stage_mark_finish.png" : "stage_mark_next.png"));
        const auto* level = static_cast<const Entity_UserLevel*>(found[i]->getUserObject().get());
        EXPECT_EQ(level->n, i + 1);
    }
    const auto& children = map->getMapBatch()->getChildren();
    // Children are drawn from first to last, so the picture must be at the front to lie under the
    // marks and the token at the back to lie over them.
    EXPECT_EQ(children.front().get(), map->getMapPicture());
    EXPECT_EQ(children.back().get(), map->getHeroToken());
    EXPECT_EQ(map->getMapPicture()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(map->getMapPicture()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(map->getBackButton()->getPosition(), Vec2(924, 50));
    EXPECT_TRUE(map->isKeypadEnabled());
}

TEST_F(StageMapTest, TokenWalksFromTheLastMarkSpinsAndStartsTheNextLevel) {
    // Taken before the map opens, to prove later that the start of the level replaced the loaded
    // one.
    const auto levelBefore = GlobalVariable::getInstance()->getCurrentLevel();
    auto map = open(5, true);
    engine::Sprite* token = map->getHeroToken();
    EXPECT_EQ(token->getPosition(), markOf(4));
    // The walk from mark 4 to mark 5 takes 60 frames. After 30 the token should be halfway, with
    // one unit of tolerance on x.
    runner.step(kSecondFrames / 2);
    EXPECT_NEAR(token->getPositionX(), (markOf(4).x + markOf(5).x) / 2, 1.0f);
    runner.step(kSecondFrames / 2);
    EXPECT_EQ(token->getPosition(), markOf(5));
    EXPECT_NEAR(token->getRotation(), 0, 1) << "the spin follows the walk";
    // The walk used 60 frames and this brings the total to 119, one short of the end of the spin.
    // The two frames below pass 120, where two full turns give 720 degrees and the level is
    // requested.
    runner.step(kSecondFrames - 1);
    EXPECT_FALSE(gameplayRequested()) << "the level starts only once the spin is over";
    runner.step(2);
    EXPECT_FLOAT_EQ(token->getRotation(), 720);
    EXPECT_TRUE(gameplayRequested());
    EXPECT_EQ(GlobalVariable::getInstance()->currentLevelIndex, 5);
    EXPECT_EQ(GlobalVariable::getInstance()->currentLevelNumber, 6);
    EXPECT_NE(GlobalVariable::getInstance()->getCurrentLevel(), levelBefore) << "level 6 loaded";
    EXPECT_TRUE(GlobalVariable::getInstance()->startFromMap) << "the map leaves the flag alone";
}

// With index 0 there is no earlier mark to walk from, so the token spins in place and the wait is
// one second, not two: nothing is requested at frame 59, and the request is there by frame 61.
TEST_F(StageMapTest, NewPlayerSpinsOnTheFirstMarkForOneSecondThenLevelOneStarts) {
    auto map = open(0, true);
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(0));
    runner.step(kSecondFrames - 1);
    EXPECT_FALSE(gameplayRequested());
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(0));
    runner.step(2);
    EXPECT_TRUE(gameplayRequested());
    EXPECT_EQ(GlobalVariable::getInstance()->currentLevelIndex, 0);
    EXPECT_EQ(GlobalVariable::getInstance()->currentLevelNumber, 1);
}

TEST_F(StageMapTest, ShowModeStartsNothingAndMarksDoNothing) {
    const auto levelBefore = GlobalVariable::getInstance()->getCurrentLevel();
    auto map = open(3, false);
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(3));
    // Calling the handler directly reaches it for each mark, whatever hit testing would do; the
    // tap below then sends one mark a real press through the runner.
    for (ClickSprite* mark : marks(*map)) map->clickSpriteClicked(mark);
    runner.tap(centreOf(*marks(*map)[2]));
    // Three seconds is longer than the two that walk and spin need, so a start that was merely
    // delayed would show up here.
    runner.step(3 * kSecondFrames);
    EXPECT_FALSE(gameplayRequested());
    EXPECT_FALSE(engine::Director::instance().isEnding());
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(3));
    EXPECT_EQ(GlobalVariable::getInstance()->getCurrentLevel(), levelBefore);
}

TEST_F(StageMapTest, LeavingDuringTheWalkStartsNoLevelAndPlaysNoClick) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "back button");
        // Clears the controller's current id and history for each round, so that going back has no
        // earlier scene to return to.
        Util_SceneController::resetForTests();
        auto map = open(5, true);
        // Half a second in, the token is between the two marks and the level start is still to
        // come, so leaving has to cancel it.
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

TEST_F(StageMapTest, TheStageFollowsTheLevelTheMapStarts) {
    struct Case {
        int next;
        int stage;
        const char* key;
        const char* name;
    };
    // The cases sit on the borders between stages, which hold 20 levels each. Index 19 is the last
    // of stage 1 and 20 the first of stage 2; in general the stage is index / 20 + 1, so 59 gives
    // 3 and 60 gives 4.
    const Case cases[] = {{19, 1, "land", "Vorpelin Forest"}, {20, 2, "desert", "Vidir Oruziz"},
                          {40, 3, "ice", "Dedade Vero"},      {59, 3, "ice", "Dedade Vero"},
                          {60, 4, "future", "Vidor Uvar"},    {79, 4, "future", "Vidor Uvar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.next + 1));
        Util_SceneController::resetForTests();
        engine::Director::instance().replaceScene(scene);  // the last case went on to a level
        auto map = open(c.next, true);
        EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(c.next - 1));
        // 60 frames of walk and 60 of spin, plus one for the request to have been made.
        runner.step(2 * kSecondFrames + 1);
        EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(c.next));
        ASSERT_TRUE(gameplayRequested());
        auto* catalogue = GlobalVariable::getInstance();
        EXPECT_EQ(catalogue->currentLevelIndex, c.next);
        EXPECT_EQ(catalogue->currentLevelNumber, c.next + 1);
        EXPECT_EQ(catalogue->currentStage, c.stage);
        EXPECT_EQ(catalogue->currentStageKey, c.key);
        EXPECT_EQ(catalogue->getCurrentStageName(), c.name);
        map->removeFromParent();
    }
}

TEST_F(StageMapTest, EveryLevelFinishedStartsNothing) {
    const int levelCount = static_cast<int>(Entity_UserData::getInstance()->levels.size());
    // The next index equals the number of levels, one past the last valid one. The map must
    // neither look up a mark there nor start a level, so the token rests on the last mark without
    // turning.
    auto map = open(levelCount, true);
    EXPECT_EQ(map->getHeroToken()->getPosition(), markOf(levelCount - 1)) << "on the last mark";
    runner.step(3 * kSecondFrames);
    EXPECT_FALSE(gameplayRequested());
    EXPECT_FLOAT_EQ(map->getHeroToken()->getRotation(), 0);
}

// Each stage's 20 marks stand on that stage's land of the map picture: the picture's colour all
// round a mark, just outside it, is that land's ground (decorations keep off the path).
TEST_F(StageMapTest, EachStagesMarksStandOnItsOwnLand) {
    struct Rgb {
        int r, g, b;
    };
    // The order matches the stage index i / 20 used below, so ground[0] belongs to levels 1 to 20.
    const Rgb ground[4] = {{0x7c, 0xc9, 0x5a},
                           {0xf2, 0xd0, 0x8a},
                           {0xe6, 0xf6, 0xff},
                           {0x5a, 0x5f, 0x9a}};  // forest, desert, ice, future
    open(0, false);                              // loads the map's atlas
    const auto frame =
        engine::Director::instance().spriteFrameCache().getSpriteFrameByName("stage_map.png");
    ASSERT_NE(frame, nullptr);
    // A rotated frame is stored with its axes swapped in the atlas, and the plain offsets in
    // colourAt would then read the wrong pixels.
    ASSERT_FALSE(frame->rotated);
    const std::string texture =
        std::string(std::getenv("QUORBLY_ASSETS")) + "/scene/stagemapscene.png";
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(texture.c_str()),
                                                                    SDL_FreeSurface);
    ASSERT_NE(loaded, nullptr) << texture;
    // RGBA32 lays the bytes out as red, green, blue, alpha on either byte order, which is what
    // lets colourAt index them directly. SDL_FreeSurface releases both surfaces, also when an
    // assertion returns early.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    ASSERT_NE(picture, nullptr);
    const float height = frame->rect.size.height;
    // Takes map coordinates. They serve as picture coordinates because the picture is placed at
    // (0, 0) with its anchor at (0, 0).
    auto colourAt = [&](float x, float yUp) {
        const int px = int(frame->rect.origin.x + x);
        // Node y grows upwards and surface rows grow downwards, so y is flipped inside the frame:
        // with an origin of 10 and a height of 100, yUp 30 is row 80.
        const int py = int(frame->rect.origin.y + height - yUp);
        // Rows are `pitch` bytes apart, which may be more than four bytes per pixel times the
        // width.
        const auto* row = static_cast<const uint8_t*>(picture->pixels) + py * picture->pitch;
        return Rgb{row[px * 4], row[px * 4 + 1], row[px * 4 + 2]};
    };
    auto landOf = [&](Rgb c) {
        for (int land = 0; land < 4; ++land) {
            const Rgb& g = ground[land];
            // The sum of the channel differences must stay below 30. The closest two grounds,
            // desert and ice, are 12 + 38 + 117 = 167 apart, so a colour can match one land at
            // most.
            if (std::abs(c.r - g.r) + std::abs(c.g - g.g) + std::abs(c.b - g.b) < 30) return land;
        }
        // No land matched, as on a decoration or a blended edge; the caller accepts this but does
        // not count it.
        return -1;
    };
    for (int i = 0; i < 80; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const int stage = i / 20;
        int onOwnLand = 0;
        for (int k = 0; k < 16; ++k) {
            // Sixteen samples in steps of 22.5 degrees, on a circle of radius 26 round the mark.
            const float angle = float(k) * float(M_PI) / 8;
            const int land = landOf(
                colourAt(markOf(i).x + 26 * std::cos(angle), markOf(i).y + 26 * std::sin(angle)));
            EXPECT_TRUE(land == -1 || land == stage) << "another stage's land beside the mark";
            if (land == stage) ++onOwnLand;
        }
        // At least half of the 16 samples must be the right ground. Without this a mark surrounded
        // only by unmatched colours would pass the check above.
        EXPECT_GE(onOwnLand, 8) << "the mark's own land shows round it";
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
