#pragma once
// A headless engine with fresh singletons, a scripted host behind the bridge, and helpers to
// tap widgets where they are drawn.
#include <gtest/gtest.h>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "bridge/HostApplication.h"
#include "bridge/ScriptedHost.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Node.h"

namespace main_menu_test {

class TestApplication : public HostApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class MainMenuFixture : public ::testing::Test {
protected:
    MainMenuFixture() : runner(engine::freshTestFolder("main_menu")) {
        resetSingletons();
        host.attach(app.hostClass());
    }
    ~MainMenuFixture() override {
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

    static engine::Vec2 centreOf(const engine::Node& node) {
        const engine::Size size = node.getContentSize();
        return node.convertToWorldSpace({size.width / 2, size.height / 2});
    }

    void tapOn(const engine::Node& node) { runner.tap(centreOf(node)); }

    /// The urls the host was asked to open, in order.
    std::vector<std::string> openedUrls() const {
        std::vector<std::string> urls;
        for (const auto& request : host.requests())
            if (request.method == "openUrl") urls.push_back(request.text());
        return urls;
    }

    /// The actions of the JSON commands sent so far.
    std::vector<std::string> commandActions() const {
        std::vector<std::string> actions;
        for (const auto& command : host.commands())
            actions.push_back(bridge::commandAction(command));
        return actions;
    }

    engine::HeadlessRunner runner;
    TestApplication app;
    bridge::ScriptedHost host;
};

}  // namespace main_menu_test
