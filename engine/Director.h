#pragma once
// The director runs the frame loop over one running scene and owns the engine's services.
//
// One frame (mainLoop):
//   1. main-thread tasks posted from other threads (host callbacks), in order, then the texture
//      cache's finished asynchronous loads; both happen even while the loop is stopped;
//   2. when the loop is running: the scheduler's tick (timers, then actions);
//   3. a scene change asked for during the frame takes effect;
//   4. the running scene is drawn (when a renderer is attached).
// Touches and keys are dispatched by the backend between frames. Settings flushed during a
// frame or an input event are written once, when it ends.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Navigation.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"

namespace engine {

class Audio;
class FileUtils;
class Renderer;
class Scheduler;
class SpriteFrameCache;
class UserDefault;

/// Where the design area lands in the window's pixels (show-all: uniform scale, bands on the
/// long side).
struct Viewport {
    float scale = 1;  ///< pixels per design point
    Rect pixels;      ///< the design area in window pixels (top-left origin, y down)
};

class Director {
public:
    static Director& instance();

    /// Drops every scene and service state and starts afresh (tests, and start-up). Services are
    /// recreated: settings read from `dataFolder`/settings.json, assets from `assetRoot`.
    struct Config {
        std::filesystem::path assetRoot;
        std::filesystem::path dataFolder;
        std::shared_ptr<Clock> clock;  ///< null: the system clock
        /// Headless runs and the browser decode on the main thread: see TextureLoading.
        TextureLoading textureLoading = TextureLoading::Background;
    };
    void reset(const Config& config);

    // --- Scenes ---------------------------------------------------------------------------
    /// Makes the first scene running at once.
    void runWithScene(ScenePtr scene);
    /// Replaces the running scene (effective at the end of the current frame's tick). The
    /// replaced scene leaves with cleanup; with no scene running yet it starts at once.
    void replaceScene(ScenePtr scene);
    /// Puts a scene over the running one, which is kept (not running, its actions and timers
    /// waiting) underneath. Effective at the end of the frame's tick.
    void pushScene(ScenePtr scene);
    /// Back to the scene underneath (effective at the end of the frame's tick); with none left,
    /// the application ends.
    void popScene();
    Scene* getRunningScene() const { return running_.get(); }
    /// Scenes kept underneath the one that is (or, after this frame, will be) running.
    size_t sceneStackDepth() const { return stack_.empty() ? 0 : stack_.size() - 1; }
    /// Drops the running scene, the stack and any pending change; their nodes leave the running
    /// scene and are cleaned up.
    void clearScenes();
    /// Asks the application to end after this frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // --- Frame loop -----------------------------------------------------------------------
    /// Runs one frame of `dt` seconds.
    void mainLoop(float dt);
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    /// Stops / restarts the frame loop: while stopped, mainLoop neither ticks nor draws.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    uint64_t getTotalFrames() const { return frames_; }

    /// Runs `task` on the main thread at the start of the next frame. Safe from any thread.
    void runOnMainThread(std::function<void()> task);
    /// True on the thread that last reset the director, the one that runs its frames.
    bool isMainThread() const { return mainThread_.load() == std::this_thread::get_id(); }

    // --- Resolution -----------------------------------------------------------------------
    void setDesignResolution(Size design);
    /// The window's size in pixels (the backend tells it whenever it changes).
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    /// The design size (1024 x 600): under show-all the whole design area is visible.
    Size getWinSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {}; }
    const Viewport& viewport() const { return viewport_; }
    /// A window pixel position (top-left origin, y down) to design points (lower-left, y up).
    Vec2 convertToGL(Vec2 viewPoint) const;
    /// Design points to window pixels.
    Vec2 convertToView(Vec2 designPoint) const;

    // --- Input (in design points) ---------------------------------------------------------
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    void backKeyPressed();
    /// A printable key (see Layer::keyPressed).
    void keyPressed(char key);
    /// Touches that are down now.
    size_t activeTouchCount() const { return touches_.size(); }
    /// Keyboard and gamepad input goes to `listener` (not owned; null: none). Without one, the
    /// Back button is the back key and the rest is dropped.
    void setNavigationListener(NavigationListener* listener) { navigation_ = listener; }
    NavigationListener* navigationListener() const { return navigation_; }
    void navigationButton(NavButton button, bool down, NavDevice device);
    void navigationStick(Vec2 value);
    void navigationDevicesLost();

    // --- Services -------------------------------------------------------------------------
    Scheduler& scheduler() { return *scheduler_; }
    /// Null only while the director itself is being destroyed.
    Scheduler* schedulerIfAny() { return scheduler_.get(); }
    FileUtils& fileUtils() { return *files_; }
    TextureCache& textureCache() { return *textures_; }
    SpriteFrameCache& spriteFrameCache() { return *frames_cache_; }
    /// Before the first reset, settings come from the default data folder.
    UserDefault& userDefault();
    Audio& audio() { return *audio_; }
    const Clock& clock() const { return *clock_; }
    void setAudio(std::unique_ptr<Audio> audio);
    /// Null: nothing is drawn (headless logic tests).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    /// Drops all cached frames and textures (and other cached data such as fonts).
    void purgeCachedData();

private:
    Director();
    ~Director();
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& touches);
    void deliverTouches(TouchPhase phase, const Touches& touches);
    std::vector<LayerPtr> layersFrontFirst() const;
    void applyPendingScene();
    // Most frames change nothing: compared in place, without taking a handle.
    bool sceneChangePending() const { return !stack_.empty() && stack_.back() != running_; }
    void updateViewport();
    void runMainThreadTasks();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<FileUtils> files_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SpriteFrameCache> frames_cache_;
    std::unique_ptr<UserDefault> settings_;
    std::unique_ptr<Audio> audio_;
    std::shared_ptr<Clock> clock_;
    Renderer* renderer_ = nullptr;
    NavigationListener* navigation_ = nullptr;

    ScenePtr running_;
    // The scene stack as asked for so far; its top becomes the running scene at the end of the
    // frame's tick.
    std::vector<ScenePtr> stack_;

    bool animating_ = true;
    bool ending_ = false;
    double interval_ = 1.0 / 60;
    uint64_t frames_ = 0;

    Size design_{1024, 600};
    Size frameSize_{1024, 600};
    Viewport viewport_;

    std::vector<Touch> touches_;

    std::atomic<std::thread::id> mainThread_{};
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<bool> tasksPosted_{false};
};

/// The millisecond clock many game rules use: seconds x 1000 + microseconds / 1000, in
/// wrapping 32-bit arithmetic.
int32_t millisecondClock(const Clock& clock);

}  // namespace engine
