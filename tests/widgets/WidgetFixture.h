#pragma once
// A running scene with one recording screen, tiny pictures of known sizes and silent audio that
// remembers what was played. Widgets get their pictures from memory or from PNG files the
// fixture writes, so hit tests work on real content sizes without the generated assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "ToggleSprite.h"
#include "ToggleSpriteDelegate.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/SilentAudio.h"
#include "engine/Texture.h"

namespace widgets_test {

inline constexpr engine::Size kPageSize{600, 400};
inline constexpr engine::Size kSkipSize{80, 40};
inline constexpr engine::Size kToastBoxSize{300, 60};
inline constexpr engine::Size kPanelSize{500, 300};
inline constexpr engine::Size kDialogButtonSize{100, 40};
inline constexpr engine::Size kCheckSize{30, 30};

/// What receivers heard; it outlives the receivers so tests can read it after they have gone.
struct Record {
    struct Closed {
        engine::Layer* dialog = nullptr;
        int result = -1;
        std::shared_ptr<engine::Value> extra;
    };
    std::vector<ClickSprite*> clicks;
    std::vector<int> toggleIndices;
    std::vector<engine::Layer*> shown;
    std::vector<Closed> closed;
};

class RecordingReceiver : public ClickSpriteDelegate,
                          public ToggleSpriteDelegate,
                          public DialogDelegate {
public:
    explicit RecordingReceiver(std::shared_ptr<Record> record) : record(std::move(record)) {}
    void clickSpriteClicked(ClickSprite* sprite) override { record->clicks.push_back(sprite); }
    void toggleSpriteValueChange(ToggleSprite*, int index) override {
        record->toggleIndices.push_back(index);
    }
    void dialogShow(engine::Layer* dialog) override { record->shown.push_back(dialog); }
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override {
        record->closed.push_back({dialog, result, std::move(extra)});
    }

private:
    std::shared_ptr<Record> record;
};

/// A screen that is its own receiver, as the game's screens are.
class RecordingScreen : public ParentLayer, public RecordingReceiver {
public:
    explicit RecordingScreen(std::shared_ptr<Record> record)
        : RecordingReceiver(std::move(record)) {}
};

engine::TexturePtr solidTexture(engine::Size size);
/// A PNG of `size` under the asset root, e.g. "marble/tutorial/tutorial_3.png".
void writePicture(const std::filesystem::path& assetRoot, const std::string& name,
                  engine::Size size);

class WidgetTest : public ::testing::Test {
protected:
    WidgetTest();

    std::shared_ptr<ClickSprite> makeButton(engine::Size size, engine::Vec2 position);
    std::shared_ptr<ToggleSprite> makeToggle(int looks, engine::Size size, engine::Vec2 position);
    /// Registers the dialog atlas frames with the frame cache, as the atlas would.
    void addDialogFrames();
    /// The world point at the centre of a node's content.
    static engine::Vec2 centreOf(const engine::Node& node);
    /// Runs one frame so that actions started by input begin.
    void frame() { runner.step(); }

    static std::string testName();

    std::filesystem::path assetRoot;
    engine::HeadlessRunner runner;
    engine::SilentAudio* audio = nullptr;  // owned by the director
    std::shared_ptr<Record> record = std::make_shared<Record>();
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<RecordingScreen> screen;
};

}  // namespace widgets_test
