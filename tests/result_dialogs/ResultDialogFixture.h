#pragma once
// A running gameplay-like scene: the land stage's in-play atlases, a screen that records what its
// dialogs report, silent audio that remembers the sounds, a fresh player record, and an
// application object whose host is scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "bridge/HostApplication.h"
#include "bridge/ScriptedHost.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/SilentAudio.h"

namespace result_dialogs_test {

struct Closed {
    engine::Layer* dialog = nullptr;
    int result = -1;
    bool hadExtra = false;
};

class RecordingOwner : public ParentLayer, public DialogDelegate {
public:
    void dialogShow(engine::Layer* dialog) override { shown.push_back(dialog); }
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override {
        closed.push_back({dialog, result, extra != nullptr});
    }
    std::vector<engine::Layer*> shown;
    std::vector<Closed> closed;
};

class TestApplication : public HostApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class ResultDialogTest : public ::testing::Test {
protected:
    ResultDialogTest();
    ~ResultDialogTest() override;

    /// The names of the effects played since the last call ("coin5", "lost", ...).
    std::vector<std::string> takeEffects();
    /// The texts of the toasts in the running scene.
    std::vector<std::string> toastTexts() const;
    /// The world point at the centre of a node's content.
    static engine::Vec2 centreOf(const engine::Node& node);
    /// A tap and the frames of the button's press pulse.
    void tapAndPulse(const engine::Node& button);

    engine::HeadlessRunner runner;
    TestApplication app;
    bridge::ScriptedHost host;
    engine::SilentAudio* audio = nullptr;  // owned by the director
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<RecordingOwner> owner;
};

}  // namespace result_dialogs_test
