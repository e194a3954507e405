#pragma once
// Drives the engine without a window: a virtual clock, frame stepping and injected input.
// Tests build a scene, step frames and read the scene graph back.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Geometry.h"

namespace engine {

class HeadlessRunner {
public:
    /// Resets the director with a virtual clock, the given data folder (emptied first) and asset
    /// root (default: $QUORBLY_ASSETS). Audio is silent unless a test installs its own.
    explicit HeadlessRunner(const std::filesystem::path& dataFolder,
                            std::filesystem::path assetRoot = {});
    /// Drops the scenes and detaches any renderer the test attached.
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    VirtualClock& clock() { return *clock_; }

    /// Runs `frames` frames of `dt` seconds each; the virtual clock advances with them.
    void step(int frames = 1, float dt = 1.0f / 60);
    /// Runs frames of 1/60 s until `seconds` have passed.
    void runFor(float seconds);

    void touchDown(Vec2 designPoint, int id = 0);
    void touchMove(Vec2 designPoint, int id = 0);
    void touchUp(Vec2 designPoint, int id = 0);
    /// Down and up at one point, no frame in between.
    void tap(Vec2 designPoint, int id = 0);
    void backKey();

private:
    std::shared_ptr<VirtualClock> clock_;
    // Frame times rarely are whole microseconds; the rest is kept so the clock never drifts.
    double microsecondRemainder_ = 0;
};

/// The folder tests write into: $QUORBLY_TEST_TMP/<name>-<pid> (or the system temp folder),
/// emptied.
std::filesystem::path freshTestFolder(const std::string& name);

}  // namespace engine
