/*
 * Checks what happens after a board is won: the next level follows after a pause, and the last
 * level stays. Each test runs a real level scene, reports the win directly through
 * `gameplaySuccess` instead of playing, and lets the headless runner advance the time.
 */
#include <gtest/gtest.h>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_PlayMode.h"
#include "engine/Director.h"
#include "engine/Headless.h"

namespace {

class PlayModeTest : public ::testing::Test {
protected:
    PlayModeTest() : runner(engine::freshTestFolder("play_mode")) {
        Entity_UserData::resetForTests();
        GlobalVariable::resetForTests();
    }
    ~PlayModeTest() override {
        // Scenes go first, while the singletons they may use are still in place.
        engine::Director::instance().clearScenes();
        GlobalVariable::resetForTests();
        Entity_UserData::resetForTests();
    }

    // Looked up anew on each call, so after a level change it gives the level now running; null
    // when the scene's first child is something else.
    Physics_PlayMode* runningMode() {
        auto* scene = engine::Director::instance().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<Physics_PlayMode*>(scene->getChildren().front().get());
    }

    engine::HeadlessRunner runner;
};

TEST_F(PlayModeTest, AWonBoardMovesOnToTheNextLevelAfterAPause) {
    auto scene = Physics_PlayMode::createScene(20);
    ASSERT_TRUE(scene);
    engine::Director::instance().runWithScene(scene);
    runner.step();
    ASSERT_NE(runningMode(), nullptr);

    runningMode()->gameplaySuccess(nullptr);
    runner.runFor(1.9f);
    EXPECT_EQ(runningMode()->getLevelNumber(), 20);
    // 1.9 s and then 0.2 s bracket the pause: still level 20 at 1.9 s, level 21 by 2.1 s.
    runner.runFor(0.2f);
    ASSERT_NE(runningMode(), nullptr);
    EXPECT_EQ(runningMode()->getLevelNumber(), 21);
    EXPECT_EQ(GlobalVariable::getInstance()->currentStageKey, "desert");
}

TEST_F(PlayModeTest, TheLastLevelStaysWhenWon) {
    auto scene = Physics_PlayMode::createScene(80);
    ASSERT_TRUE(scene);
    engine::Director::instance().runWithScene(scene);
    runner.step();
    runningMode()->gameplaySuccess(nullptr);
    // Well beyond the 2.1 s within which level 20 moves on.
    runner.runFor(3.0f);
    EXPECT_EQ(runningMode()->getLevelNumber(), 80);
}

}  // namespace
