/*
 * Provides the shared fixture for gameplay tests: it starts from reset singletons with level 1
 * selected, and clears the scenes and singletons again at the end. A test first adjusts settings
 * or the record, then calls open to build and run the screen, and usually waitUntilReady before
 * acting on the board. The runner drives frames and input, and screen keeps the latest screen
 * reachable for the helpers.
 */
#pragma once
// A gameplay screen on level 1 (a one-screen board) in a headless engine, with the records and
// catalogue fresh for every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "Scene_Gameplay.h"
#include "TutorialDialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/UserDefault.h"

// The order matters: it is the order in which successive level starts teach these topics, and
// tests index into it by start number.
inline constexpr const char* kLevelStartTutorials[] = {"tutorhowtoplay", "tutorinvisible",
                                                       "tutormagnet", "tutorbom", "tutorshadow"};

class GameplayTest : public ::testing::Test {
protected:
    // The runner is built in the initialiser list, before the body touches the singletons, and is
    // declared ahead of screen so that it is destroyed after it.
    GameplayTest() : runner(engine::freshTestFolder("gameplay")) {
        resetSingletons();
        selectLevel(1);
    }
    ~GameplayTest() override {
        // Scenes go before the singletons are reset, so no running scene is left holding on to the
        // old ones.
        engine::Director::instance().clearScenes();
        resetSingletons();
    }

    static void resetSingletons() {
        Util_SceneController::resetForTests();
        Util_SoundManager::resetForTests();
        GlobalVariable::resetForTests();
        Entity_AllAchievement::resetForTests();
        Entity_UserData::resetForTests();
    }

    static engine::UserDefault& settings() { return engine::Director::instance().userDefault(); }
    static Entity_UserData* record() { return Entity_UserData::getInstance(); }
    static GlobalVariable* catalogue() { return GlobalVariable::getInstance(); }

    static void setTutorialsSeen(bool seen) {
        for (const char* key : kLevelStartTutorials) settings().setBoolForKey(key, seen);
        // Set separately because this tutorial belongs to a failure, not to a level start.
        settings().setBoolForKey("tutorrevive", seen);
    }

    // Level numbers start at 1 but the catalogue counts from 0, so level 1 is index 0. A failed
    // assertion leaves only this helper, not the calling test.
    static void selectLevel(int number) { ASSERT_TRUE(catalogue()->selectLevel(number - 1)); }

    // Builds and runs the screen; tutorials are taken as seen unless the test says otherwise.
    Scene_Gameplay& open(bool tutorialsSeen = true) {
        // Passing false leaves the flags as they are and does not clear them. Settings made for
        // the screen's first build must come before this call, because it also runs the first
        // frame.
        if (tutorialsSeen) setTutorialsSeen(true);
        auto scene = engine::Scene::create();
        screen = Scene_Gameplay::create();
        scene->addChild(screen);
        engine::Director::instance().runWithScene(scene);
        runner.step();
        return *screen;
    }

    // Lets the title and the drop-in run until the board takes a shot.
    void waitUntilReady() {
        // The 600-frame limit turns a board that never becomes ready into a failed assertion
        // instead of an endless loop.
        for (int frame = 0; frame < 600 && !screen->getWorld()->isReady(); ++frame) runner.step();
        ASSERT_TRUE(screen->getWorld()->isReady());
        ASSERT_FALSE(screen->isAnimating());
    }

    int tutorialsShown() const {
        int count = 0;
        for (const auto& child : screen->getChildren()) {
            if (dynamic_cast<TutorialDialog*>(child.get())) ++count;
        }
        return count;
    }

    engine::HeadlessRunner runner;
    // Shared ownership keeps the reference returned by open valid until the next open or a reset.
    std::shared_ptr<Scene_Gameplay> screen;
};
