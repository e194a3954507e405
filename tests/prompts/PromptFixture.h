#pragma once
// A running scene with one screen that records what its dialogs report, the generated assets,
// silent audio that remembers what was played, and new-player singletons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/SilentAudio.h"

namespace prompts_test {

inline constexpr int kSlideFrames = 18;  // 0.3 s
inline constexpr int kPulseFrames = 12;  // 0.2 s
inline const std::string kClickSound = "marble/sfx/mp3/button_click.mp3";

struct Closed {
    engine::Layer* dialog = nullptr;
    int result = 0;
    std::shared_ptr<engine::Value> extra;
};

class RecordingScreen : public ParentLayer, public DialogDelegate {
public:
    void dialogShow(engine::Layer* dialog) override { shown.push_back(dialog); }
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override {
        closed.push_back({dialog, result, std::move(extra)});
    }

    std::vector<engine::Layer*> shown;
    std::vector<Closed> closed;
};

class PromptTest : public ::testing::Test {
protected:
    PromptTest();
    ~PromptTest() override;

    /// The world point at the centre of a node's content.
    static engine::Vec2 centreOf(const engine::Node& node);
    /// Taps the node's centre and waits for its press pulse to end.
    void tapAndWait(const engine::Node& node);
    int clickCount() const;
    /// The player's power-up counts by pid 1 to 4.
    static void setPowerUpCounts(int invisible, int shadow, int forceEnergy, int bom);

    engine::HeadlessRunner runner;
    engine::SilentAudio* audio = nullptr;  // owned by the director
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<RecordingScreen> screen;
};

}  // namespace prompts_test
