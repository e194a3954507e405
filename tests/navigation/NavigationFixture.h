#pragma once
// A headless engine with fresh singletons; helpers to read which screen is running and to run
// frames until something happens.
#include <gtest/gtest.h>

#include <functional>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/UserDefault.h"

namespace navigation_test {

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() : runner(engine::freshTestFolder("navigation")) { resetSingletons(); }
    ~NavigationTest() override {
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

    /// The main menu moves straight on to the achievements while new ones wait; tests that
    /// return to it take them as seen.
    static void takeNewAchievementsAsSeen() {
        while (Entity_AllAchievement::getInstance()->getNextOpenAchievement()) {
        }
    }

    static Util_SceneController* controller() { return Util_SceneController::getInstance(); }
    static engine::UserDefault& settings() { return engine::Director::instance().userDefault(); }

    /// The screen of the running scene when it is a T, else null.
    template <class T>
    static T* running() {
        engine::Scene* scene = engine::Director::instance().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    void frame() { runner.step(); }

    /// Runs frames until `done` holds or `seconds` of game time have passed; tells whether it
    /// held.
    bool runUntil(const std::function<bool()>& done, float seconds) {
        for (int frames = 0; frames < static_cast<int>(seconds * 60); ++frames) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    engine::HeadlessRunner runner;
};

}  // namespace navigation_test
