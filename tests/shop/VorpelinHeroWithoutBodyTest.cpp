// The display-only hero: dressed from its character, alive only when it has one, and its
// movements never pile up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "VorpelinHeroWithoutBody.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/SpriteFrameCache.h"

namespace {

// Members are destroyed in reverse order, so the scene reference goes before the runner whose
// engine it belongs to. The runner is also built before the constructor body, which already needs
// the Director.
class VorpelinHeroWithoutBodyTest : public ::testing::Test {
protected:
    VorpelinHeroWithoutBodyTest() : runner(engine::freshTestFolder("hero-without-body")) {
        auto& frames = engine::Director::instance().spriteFrameCache();
        // Frames are looked up by name in the shared cache, so the atlases have to be in it before
        // a test asks for one.
        for (const char* atlas : {"marble/polos/marbles.plist", "marble/items/items.plist",
                                  "marble/tattoo/tattoo.plist"}) {
            EXPECT_TRUE(frames.addSpriteFramesWithFile(atlas)) << atlas;
        }
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        // A fixed seed makes every draw from the drand48 family repeat from run to run.
        srand48(11);
    }

    // Places the hero at (300, 200), the base that the later height checks count from, and runs
    // one frame so that it has already been updated once in a running scene.
    std::shared_ptr<VorpelinHeroWithoutBody> show(const Entity_MarbleCharacter* character) {
        auto hero = VorpelinHeroWithoutBody::create(character);
        hero->setPosition(300, 200);
        scene->addChild(hero);
        runner.step();
        return hero;
    }

    static engine::SpriteFramePtr frame(const std::string& name) {
        return engine::Director::instance().spriteFrameCache().getSpriteFrameByName(name);
    }

    engine::HeadlessRunner runner;
    engine::ScenePtr scene;
};

TEST_F(VorpelinHeroWithoutBodyTest, WithoutACharacterShowsTheDefaultsAndStaysStill) {
    auto hero = show(nullptr);
    EXPECT_EQ(hero->getSpriteFrame(), frame("hero.png"));
    EXPECT_EQ(hero->getExpression()->getSpriteFrame(), frame("expression/hero_idle_1.png"));
    EXPECT_EQ(hero->getTextureSprite()->getSpriteFrame(), frame("1/tattoo_1.png"));
    EXPECT_EQ(hero->getEye()->getSpriteFrame(), frame("eye_1.png"));
    EXPECT_EQ(hero->getTop()->getSpriteFrame(), frame("top_1.png"));
    EXPECT_EQ(hero->getMouth()->getSpriteFrame(), frame("mouth_1.png"));
    for (engine::Sprite* part : {hero->getExpression(), hero->getTextureSprite(), hero->getEye(),
                                 hero->getTop(), hero->getMouth()}) {
        EXPECT_TRUE(part->isVisible());
        // No part has an action of its own here, so the five seconds run below must leave position
        // and movement flag untouched.
        EXPECT_EQ(part->getNumberOfRunningActions(), 0u);
    }
    EXPECT_EQ(hero->getExpression()->getZOrder(), 1);
    engine::Size size = hero->getContentSize();
    // The anchor at y 0 puts the lower edge of the top piece 30 units under the hero's upper edge,
    // while the mouth's anchor at y 1 makes it hang down from its position.
    EXPECT_EQ(hero->getTop()->getPosition(), engine::Vec2(size.width / 2, size.height - 30));
    EXPECT_EQ(hero->getTop()->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(hero->getMouth()->getAnchorPoint(), engine::Vec2(0.5f, 1));
    runner.runFor(5);
    EXPECT_EQ(hero->getPosition(), engine::Vec2(300, 200));
    EXPECT_FALSE(hero->isMoving);
}

TEST_F(VorpelinHeroWithoutBodyTest, DressesFromTheSlotsAndHidesEmptyOnes) {
    Entity_MarbleCharacter character;
    // The first number of a slot picks the frame, so {3, 1} gives eye_3.png and {7, 0} gives
    // top_7.png. The mouth slot keeps its default and its sprite is hidden.
    character.eye = Entity_Accessories{3, 1};
    character.top = Entity_Accessories{7, 0};
    character.texture = Entity_Accessories{4, 3};
    auto hero = show(&character);
    EXPECT_EQ(hero->getEye()->getSpriteFrame(), frame("eye_3.png"));
    EXPECT_EQ(hero->getTop()->getSpriteFrame(), frame("top_7.png"));
    EXPECT_FALSE(hero->getMouth()->isVisible());
    EXPECT_TRUE(hero->getTextureSprite()->isVisible());

    // The pattern loops through all six frames of texture 4, 0.1 s each.
    EXPECT_EQ(VorpelinHeroWithoutBody::tattooFrames(4).size(), 6u);
    std::vector<engine::SpriteFramePtr> seen;
    // Fourteen samples 0.1 s apart cover the six-frame loop twice and two frames more. The first
    // frame is therefore seen at samples 0, 6 and 12, which is the count of 3 checked below.
    for (int i = 0; i < 14; ++i) {
        seen.push_back(hero->getTextureSprite()->getSpriteFrame());
        runner.runFor(0.1f);
    }
    for (int n = 1; n <= 6; ++n) {
        EXPECT_NE(
            std::find(seen.begin(), seen.end(), frame("4/tattoo_" + std::to_string(n) + ".png")),
            seen.end())
            << n;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), frame("4/tattoo_1.png")), 3);

    hero->resetTattoo(9);
    EXPECT_EQ(hero->getTextureSprite()->getSpriteFrame(), frame("9/tattoo_1.png"));
    // One second is longer than the 0.6 s loop of texture 4, so a loop still running would have
    // put one of its frames back by now.
    runner.runFor(1);
    auto shown = hero->getTextureSprite()->getSpriteFrame();
    for (int n = 1; n <= 6; ++n) {
        EXPECT_NE(shown, frame("4/tattoo_" + std::to_string(n) + ".png")) << "old pattern stopped";
    }
    // A texture without frames cannot be shown at all.
    hero->resetTattoo(99);
    EXPECT_FALSE(hero->getTextureSprite()->isVisible());
}

TEST_F(VorpelinHeroWithoutBodyTest, FacesKeepComingAndMovementsNeverOverlap) {
    // A character with only default slots still counts as one: its parts are hidden, but the hero
    // moves and changes faces.
    Entity_MarbleCharacter character;
    auto hero = show(&character);
    EXPECT_FALSE(hero->getTextureSprite()->isVisible());
    EXPECT_FALSE(hero->getEye()->isVisible());
    float highest = 200, lowest = 200, widestTurn = 0;
    int faceChanges = 0, moves = 0;
    bool wasMoving = hero->isMoving;
    auto lastFace = hero->getExpression()->getSpriteFrame();
    // 60 * 60 steps are one minute at 60 frames per second.
    for (int frameIndex = 0; frameIndex < 60 * 60; ++frameIndex) {
        runner.step();
        highest = std::max(highest, hero->getPositionY());
        lowest = std::min(lowest, hero->getPositionY());
        float turn = hero->getRotation();
        // Folds the angle into a signed turn before measuring it, so 350 degrees counts as 10 to
        // the other side.
        widestTurn = std::max(widestTurn, std::abs(turn > 180 ? turn - 360 : turn));
        if (hero->getExpression()->getSpriteFrame() != lastFace) ++faceChanges;
        lastFace = hero->getExpression()->getSpriteFrame();
        // Counts only the change from still to moving, so one long movement is one move however
        // many frames it lasts.
        if (hero->isMoving && !wasMoving) ++moves;
        wasMoving = hero->isMoving;
        ASSERT_GT(hero->getExpression()->getNumberOfRunningActions(), 0u) << "face loop stalled";
    }
    EXPECT_GT(faceChanges, 40);
    EXPECT_GT(moves, 10);
    EXPECT_GT(highest, 250) << "a minute without a single jump";
    // A single jump rises 100 above the base of 200. Jumps that overlapped could add up past 300
    // or leave the hero off its base, and overlapping rolls could turn it beyond 20 degrees. The
    // 0.01 is room for float rounding.
    EXPECT_LE(highest, 300.01f);
    EXPECT_GE(lowest, 199.99f);
    EXPECT_LE(widestTurn, 20.01f);
}

TEST_F(VorpelinHeroWithoutBodyTest, JumpAndRollEndWhereTheyStarted) {
    Entity_MarbleCharacter character;
    auto hero = show(&character);
    runner.runFor(10);
    // Ends whatever the ten seconds left running, then restores position and rotation, since an
    // action cut off halfway leaves the hero where it was.
    hero->stopAllActions();
    hero->setPosition(300, 200);
    hero->setRotation(0);
    hero->jump();
    EXPECT_TRUE(hero->isMoving);
    // The jump is at its top after 0.3 s, 100 above the start. The next 0.35 s run slightly past
    // the landing at 0.6 s, so the flag has had time to clear.
    runner.runFor(0.3f);
    EXPECT_NEAR(hero->getPositionY(), 300, 0.01);
    runner.runFor(0.35f);
    EXPECT_NEAR(hero->getPositionY(), 200, 0.01);
    EXPECT_FALSE(hero->isMoving);

    hero->roll();
    runner.runFor(0.3f);
    EXPECT_NEAR(hero->getRotation(), 20, 0.01);
    // The roll leans to 20 degrees by 0.3 s and has to be upright again, with the flag cleared, by
    // 0.95 s.
    runner.runFor(0.65f);
    EXPECT_NEAR(hero->getRotation(), 0, 0.01);
    EXPECT_FALSE(hero->isMoving);
}

}  // namespace
