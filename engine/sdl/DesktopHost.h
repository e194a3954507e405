#pragma once
// Runs an engine::Application on the desktop: SDL window (or an offscreen one with --headless),
// the renderer, audio, input, frame pacing and screenshots.
//
// Windowed, the game steps at the director's interval (1/60 s) however fast the display is
// (see FramePacer); only the last step of a frame is drawn. Headless, every frame is one step
// on a virtual clock; only the last one is drawn, and each screenshot draws its own picture
// with the same code (runHeadlessFrame(true) or captureDesignFrame draw one when asked).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/DataFolderLock.h"
#include "engine/sdl/CommandLine.h"
#include "engine/sdl/FramePacer.h"
#include "engine/sdl/InputMapper.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/WindowPlacement.h"

namespace engine::sdl {

class DesktopHost {
public:
    /// Stored-settings key (bool) that remembers desktop fullscreen.
    static constexpr const char* kFullscreenKey = "desktopFullscreen";
    static constexpr int kWindowWidth = 1024;
    static constexpr int kWindowHeight = 600;
    static constexpr const char* kWindowIconFile = "icons/quorbly_128.png";

    explicit DesktopHost(DesktopOptions options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Locks the data folder, starts SDL, resets the director (assets, data folder, clock), opens
    /// the window, renderer and audio. False, with a log line, when something essential cannot
    /// start or another game runs with the same data folder.
    bool open();
    /// Launches `app` and runs frames until the director ends, the window closes or the frame
    /// limit is reached. Returns the process's exit status: 1 when the game could not launch or
    /// a screenshot asked for was not written.
    int run(Application& app);
    /// The start of run(): launches `app` and runs the after-launch step, without the loop.
    bool launch(Application& app);
    /// Runs once `app` has launched, before the frame loop (a driver that plays the game).
    void setAfterLaunch(std::function<void(DesktopHost&)> step) { afterLaunch_ = std::move(step); }

    /// The windowed loop's body for a loop that someone else runs (the browser's frames): the
    /// waiting events, then the steps due by now, the last one drawn. Never waits.
    void runDueFrames();

    /// Headless: one frame on the virtual clock, as the loop runs it (after the events that
    /// wait: keys, pads); drawn only when asked.
    void runHeadlessFrame(bool draw);
    bool isHeadless() const { return options_.headless; }
    /// Headless: the virtual clock the frames run on (null in a window).
    VirtualClock* virtualClock() const { return virtualClock_.get(); }
    /// The --frames limit (0: none).
    uint64_t frameLimit() const { return options_.frameLimit; }
    /// Where a headless run stops: --frames, else the last screenshot, else ten seconds.
    uint64_t headlessFrameLimit() const;
    /// Set when the window was closed or a quit was asked for.
    bool quitRequested() const { return quit_; }

    /// One frame of `dt` seconds: the director's step, drawn and presented when `draw`.
    void runFrame(double dt, bool draw = true);
    /// Feeds one event as the loop would.
    void handleEvent(const SDL_Event& event);
    /// The running scene at design resolution, written as PNG; false (logged) on failure.
    bool writeScreenshot(const std::filesystem::path& file);
    /// The running scene at design resolution.
    SurfaceHandle captureDesignFrame();

    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return fullscreen_; }
    /// Reads the window's size and pixel size again (after a resize or a display change).
    void refreshGeometry();

    SdlRenderer& renderer() { return *renderer_; }
    InputMapper& input() { return input_; }
    SDL_Window* window() const { return window_.get(); }
    uint64_t framesRun() const { return frames_; }
    /// Frames drawn into the window (screenshots not counted).
    uint64_t framesDrawn() const { return framesDrawn_; }

private:
    bool startSdl();
    void setWindowIcon();
    void notePlacement();
    void savePlacement();
    void runWindowed();
    void runHeadless();
    void afterFrame();
    void writeKeyScreenshot();
    bool frameLimitReached() const;
    bool allScreenshotsWritten() const;

    DesktopOptions options_;
    DataFolderLock dataLock_;
    Application* app_ = nullptr;
    std::shared_ptr<VirtualClock> virtualClock_;
    WindowHandle window_;
    std::unique_ptr<SdlRenderer> renderer_;
    InputMapper input_;
    FramePacer pacer_;
    WindowPlacement placement_;
    uint64_t lastCounter_ = 0;  // runDueFrames: when the last call came
    bool sdlStarted_ = false;
    bool fullscreen_ = false;
    bool quit_ = false;
    uint64_t frames_ = 0;
    uint64_t framesDrawn_ = 0;
    std::function<void(DesktopHost&)> afterLaunch_;
    size_t screenshotsWritten_ = 0;
};

/// Parses the command line, opens the desktop host and runs `app`: the whole of main().
/// Extra flags can be added to `commandLine` before the call (see CommandLine).
/// `afterLaunch`, when given, runs once the application has launched (see setAfterLaunch).
int runDesktop(int argc, char** argv, Application& app, CommandLine& commandLine,
               std::function<void(DesktopHost&)> afterLaunch = {});

}  // namespace engine::sdl
