/*
 * Runs the game on SDL, in a window or headless. runDesktop() parses the arguments, builds a host,
 * opens it and runs the application. open() takes the data folder's lock, starts SDL, resets the
 * director and creates the window, renderer and audio, in an order where each step uses the ones
 * before. The loops then feed SDL events to handleEvent() and call runFrame(), whose frame count
 * drives the screenshots and the frame limit. The director only borrows the host's renderer, so it
 * is detached before the renderer is destroyed.
 */
#include "engine/sdl/DesktopHost.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/sdl/SdlAudio.h"

namespace engine::sdl {
namespace {

// Headless runs without --frames stop after the last screenshot, or after ten seconds.
constexpr uint64_t kDefaultHeadlessFrames = 600;

#ifndef QUORBLY_ASSETS_FROM_BINARY
// The build may set another path. It is joined to the binary's folder, so this default expects
// that folder and share to be siblings.
#define QUORBLY_ASSETS_FROM_BINARY "../share/quorbly"
#endif

// The assets are looked up beside the binary, never in the working folder: "assets" in the
// build tree, ../share/quorbly in an installed or staged tree.
std::filesystem::path defaultAssetRoot() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("QUORBLY_ASSETS"); env && *env) return env;
    char* base = SDL_GetBasePath();
    if (!base) return "assets";
    const std::filesystem::path binaryFolder(base);
    // SDL hands this string over to the caller; the path above has already copied it.
    SDL_free(base);
    const std::filesystem::path candidates[] = {binaryFolder / "assets",
                                                binaryFolder / QUORBLY_ASSETS_FROM_BINARY};
    std::error_code error;
    for (const auto& candidate : candidates) {
        // The "marble" subfolder is the sign of a real asset folder. With the error argument a
        // failing lookup counts as absent instead of throwing.
        if (std::filesystem::is_directory(candidate / "marble", error))
            return candidate.lexically_normal();
    }
    logError("no assets beside %s: looked in %s and %s (give --assets DIR)", binaryFolder.c_str(),
             candidates[0].c_str(), candidates[1].c_str());
    return candidates[0];
}

// Gives 15 characters in local time, exact to the second only, so a name that must be unique needs
// something more.
std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

constexpr const char* kNoDisplayAdvice =
    "Start the game on a desktop, or run it without a window with --headless.";

// SDL falls back to these when there is no screen: a game window there would never be seen.
bool hasRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// A display whose bounds cannot be read is left out, so the list can be empty and its positions
// need not match SDL's display numbers.
std::vector<SDL_Rect> displayBounds() {
    std::vector<SDL_Rect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0) displays.push_back(bounds);
    }
    return displays;
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions options) : options_(std::move(options)) {}

// Tears down in the reverse of the order of use: the renderer goes before its window, and the
// gamepads are closed before their subsystem stops.
DesktopHost::~DesktopHost() {
    Director& director = Director::instance();
    // A renderer that someone else has set is left alone.
    if (director.renderer() == renderer_.get()) director.setRenderer(nullptr);
    renderer_.reset();
    window_.reset();
    input_.closeGamepads();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdlStarted_) {
        // Cached fonts have to be released while SDL_ttf still runs, so this comes before
        // TTF_Quit().
        purgeFontCaches();
        if (TTF_WasInit()) TTF_Quit();
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool DesktopHost::startSdl() {
    if (options_.headless) {
        // Headless runs never open a real window or make a sound. The dummy video driver is
        // preferred: the offscreen one loads EGL, which leaks a little on every window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        // No window ever has the focus here, and SDL drops pad input of unfocused windows.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    // Keeps SDL from making touch events out of mouse events and the reverse, so one tap or click
    // does not arrive twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!started && options_.headless) {
        // The override priority is needed again: SDL ignores a hint of lower priority than the one
        // already set.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!started) {
        logError("cannot start SDL video: %s", SDL_GetError());
        if (!options_.headless) logError("%s", kNoDisplayAdvice);
        return false;
    }
    // SDL can start without a screen by falling back to a driver that shows nothing, so success
    // alone does not prove that there is a display.
    if (!options_.headless && !hasRealDisplay()) {
        logError("no display was found (SDL video driver \"%s\"). %s", SDL_GetCurrentVideoDriver(),
                 kNoDisplayAdvice);
        // sdlStarted_ is still false, so the destructor would not stop these subsystems. The
        // driver's name has to be logged before this call.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // From here on the destructor has to shut SDL down.
    sdlStarted_ = true;
    // Pads are welcome but not needed: without the subsystem the keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logWarning("no gamepads: %s", SDL_GetError());
    IMG_Init(IMG_INIT_PNG);
    // SDL_ttf counts its starts, so it is started only when not yet running, to match the single
    // TTF_Quit() in the destructor. A failure is logged and does not stop the launch.
    if (!TTF_WasInit() && TTF_Init() != 0) logError("SDL_ttf cannot start: %s", TTF_GetError());
    return true;
}

// May return false with part of the setup done; the destructor releases whatever exists by then.
bool DesktopHost::open() {
    Director::Config config;
    config.assetRoot = options_.assetRoot.empty() ? defaultAssetRoot() : options_.assetRoot;
    config.dataFolder = options_.dataFolder.empty() ? defaultDataFolder() : options_.dataFolder;
    // Before the settings are opened: opening them clears abandoned temporaries, which in a
    // folder another game saves into are that game's writes in progress.
    switch (dataLock_.acquire(config.dataFolder)) {
        case DataFolderLock::Outcome::Held:
            break;
        case DataFolderLock::Outcome::HeldByAnother:
            logError(
                "the game is already running with the data folder %s; close it first, or give "
                "this one another folder with --data-dir",
                config.dataFolder.c_str());
            return false;
        case DataFolderLock::Outcome::Unavailable:
            logWarning("%s; going on without locking the data folder", dataLock_.problem().c_str());
            break;
    }
    if (!startSdl()) return false;

    Director& director = Director::instance();
    if (options_.headless) {
        // The clock is shared with the director's config: runHeadlessFrame() advances it and the
        // director reads time from it.
        virtualClock_ = std::make_shared<VirtualClock>();
        config.clock = virtualClock_;
        // Frame-exact runs: a load completes at a fixed frame, not when a thread is done.
        config.textureLoading = TextureLoading::EachFrame;
    }
#ifdef __EMSCRIPTEN__
    // The browser edition has no threads.
    config.textureLoading = TextureLoading::EachFrame;
#endif
    // Has to come before the settings are read below, since the fullscreen choice and the window's
    // place come from this director's settings.
    director.reset(config);

    switch (options_.display) {
        case DesktopOptions::Display::Remembered:
#ifdef __EMSCRIPTEN__
            // A page may only go fullscreen when the player asks, with a key or a click.
            fullscreen_ = false;
            break;
#endif
            // Headless runs ignore the remembered choice, so they do not depend on what an earlier
            // session saved.
            fullscreen_ =
                !options_.headless && director.userDefault().getBoolForKey(kFullscreenKey);
            break;
        case DesktopOptions::Display::Windowed:
            fullscreen_ = false;
            break;
        case DesktopOptions::Display::Fullscreen:
            // A choice from the command line holds for this run; the stored one changes only in
            // setFullscreen().
            fullscreen_ = true;
            break;
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    placement_.width = kWindowWidth;
    placement_.height = kWindowHeight;
#ifdef __EMSCRIPTEN__
    const bool placed = false;  // the page sizes the canvas
#else
    const bool placed = !options_.headless;
#endif
    if (placed) {
        // The displays may have changed since the place was saved, so it is fitted to those
        // present now. Without a stored place the default size stands.
        if (auto stored = WindowPlacement::load(director.userDefault()))
            placement_ = stored->fittedTo(displayBounds());
    }
    window_.reset(SDL_CreateWindow("Quorbly", placement_.x, placement_.y, placement_.width,
                                   placement_.height, flags));
    if (!window_) {
        logError("cannot open the window: %s", SDL_GetError());
        return false;
    }
    setWindowIcon();
    RendererHandle sdlRenderer;
    if (!options_.headless) {
        sdlRenderer.reset(SDL_CreateRenderer(window_.get(), -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    }
    // Reached by headless runs, which skip the accelerated renderer, and by windowed runs where
    // that one could not be created.
    if (!sdlRenderer) {
        sdlRenderer.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!sdlRenderer) {
        logError("cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    // Logs what SDL actually gave, which can differ from what was asked for. A failed query only
    // loses the log line.
    if (SDL_GetRendererInfo(sdlRenderer.get(), &info) == 0) {
        log("renderer: %s%s", info.name,
            (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : "");
    }
    renderer_ = std::make_unique<SdlRenderer>(std::move(sdlRenderer));
    // The director gets a plain pointer; renderer_ keeps the ownership.
    director.setRenderer(renderer_.get());
    director.setAudio(openAudioOrSilence());
    // Needs both the window and the renderer, so it comes last.
    refreshGeometry();
    return true;
}

void DesktopHost::setWindowIcon() {
    const auto file = Director::instance().fileUtils().fullPathFor(kWindowIconFile);
    // A missing file and an image that cannot be decoded both end as a null icon, which costs a
    // warning and nothing more.
    SurfaceHandle icon(file ? IMG_Load(file->c_str()) : nullptr);
    if (!icon) {
        logWarning("no window icon: %s", kWindowIconFile);
        return;
    }
    SDL_SetWindowIcon(window_.get(), icon.get());
}

// Only a plain window's place is remembered: full screen, maximised and minimised come and go.
void DesktopHost::notePlacement() {
    const Uint32 flags = SDL_GetWindowFlags(window_.get());
    // SDL's desktop fullscreen flag includes the SDL_WINDOW_FULLSCREEN bit, so this test covers
    // both kinds. placement_ then keeps the last plain position and size.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window_.get(), &placement_.x, &placement_.y);
    SDL_GetWindowSize(window_.get(), &placement_.width, &placement_.height);
}

// When the window is full screen or maximised at this point, the last plain placement is what gets
// saved.
void DesktopHost::savePlacement() {
    notePlacement();
    UserDefault& settings = Director::instance().userDefault();
    placement_.save(settings);
    settings.flush();
}

// On a high-density screen the two sizes differ, for example a window of 800 by 600 with 1600 by
// 1200 pixels. When the pixel size cannot be read, the window size stands in for it, a scale of 1.
void DesktopHost::refreshGeometry() {
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
    if (SDL_GetRendererOutputSize(renderer_->sdlRenderer(), &pixelWidth, &pixelHeight) != 0) {
        pixelWidth = windowWidth;
        pixelHeight = windowHeight;
    }
    input_.setWindowGeometry(Size(float(windowWidth), float(windowHeight)),
                             Size(float(pixelWidth), float(pixelHeight)));
}

void DesktopHost::setFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
        0) {
        logError("cannot switch fullscreen: %s", SDL_GetError());
        return;
    }
    // Changed only after SDL has agreed, so after a failure the flag and the stored setting still
    // match the window and the next toggle goes the right way.
    fullscreen_ = fullscreen;
    UserDefault& settings = Director::instance().userDefault();
    settings.setBoolForKey(kFullscreenKey, fullscreen);
    settings.flush();
    refreshGeometry();
}

void DesktopHost::handleEvent(const SDL_Event& event) {
    // The place is noted as it changes, because by the time of quitting the window may be
    // maximised or full screen and no longer tell its plain size.
    if (event.type == SDL_WINDOWEVENT && !options_.headless &&
        (event.window.event == SDL_WINDOWEVENT_MOVED ||
         event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        notePlacement();
    }
    switch (input_.handle(event)) {
        case InputMapper::Request::None:
            break;
        case InputMapper::Request::Quit:
            // Only sets a mark; the loops test it before they begin another pass.
            quit_ = true;
            break;
        case InputMapper::Request::ToggleFullscreen:
            setFullscreen(!fullscreen_);
            break;
        case InputMapper::Request::Screenshot:
            writeKeyScreenshot();
            break;
        case InputMapper::Request::EnterBackground:
            // app_ is set only from launch() to the end of run(), so events outside that span
            // reach no application.
            if (app_) app_->applicationDidEnterBackground();
            break;
        case InputMapper::Request::EnterForeground:
            // Pacing starts afresh, so the time spent away is not made up for with a burst of
            // frames.
            pacer_.reset();
            if (app_) app_->applicationWillEnterForeground();
            break;
        case InputMapper::Request::Resized:
            refreshGeometry();
            break;
    }
}

// Advances the game by one step of dt seconds. An undrawn frame takes the renderer from the
// director during mainLoop(), so the game moves on without drawing, and puts it back afterwards
// for screenshots and later frames.
void DesktopHost::runFrame(double dt, bool draw) {
    Director& director = Director::instance();
    if (draw) {
        renderer_->beginFrame(director.viewport(), director.getWinSize());
        director.setRenderer(renderer_.get());
    } else {
        director.setRenderer(nullptr);
    }
    director.mainLoop(float(dt));
    director.setRenderer(renderer_.get());
    if (draw) {
        ++framesDrawn_;
        renderer_->endFrame();
        SDL_RenderPresent(renderer_->sdlRenderer());
    }
    // Counts drawn and undrawn frames alike, and before afterFrame(), so the first frame is number
    // 1 as --screenshot expects.
    ++frames_;
    afterFrame();
}

// Looks for an exact frame number. Entries beyond the last frame run are never reached and show up
// as missing in allScreenshotsWritten().
void DesktopHost::afterFrame() {
    auto due = options_.screenshots.find(frames_);
    if (due == options_.screenshots.end()) return;
    for (const auto& file : due->second) {
        if (writeScreenshot(file)) {
            ++screenshotsWritten_;
            log("screenshot of frame %llu written to %s", static_cast<unsigned long long>(frames_),
                file.c_str());
        }
    }
}

// Counts files, not frames: two files for frame 30 and one for frame 60 make three, so a run that
// ends at frame 40 reports 1 of 3 missing. With none asked for it is true.
bool DesktopHost::allScreenshotsWritten() const {
    size_t asked = 0;
    for (const auto& [frame, files] : options_.screenshots) asked += files.size();
    if (screenshotsWritten_ == asked) return true;
    logError("%zu of the %zu screenshots asked for were not written", asked - screenshotsWritten_,
             asked);
    return false;
}

// Has the scene rendered anew at the director's own size instead of reading the window back, so it
// also works after an undrawn frame.
SurfaceHandle DesktopHost::captureDesignFrame() {
    Director& director = Director::instance();
    return renderer_->renderDesignFrame(director.getRunningScene(), director.getWinSize());
}

bool DesktopHost::writeScreenshot(const std::filesystem::path& file) {
    SurfaceHandle frame = captureDesignFrame();
    return frame && savePng(*frame, file);
}

void DesktopHost::writeKeyScreenshot() {
    const std::filesystem::path folder = Director::instance().fileUtils().writablePath();
    // The frame number keeps apart two pictures taken within the same second.
    const std::filesystem::path file =
        folder / ("screenshot-" + timestamp() + "-" + std::to_string(frames_) + ".png");
    if (writeScreenshot(file)) log("screenshot written to %s", file.c_str());
}

bool DesktopHost::frameLimitReached() const {
    return options_.frameLimit > 0 && frames_ >= options_.frameLimit;
}

bool DesktopHost::launch(Application& app) {
    // The application is only borrowed and must outlive run(), which clears this pointer again.
    app_ = &app;
    if (!app.applicationDidFinishLaunching()) return false;
    refreshGeometry();
    if (afterLaunch_) afterLaunch_(*this);
    return true;
}

int DesktopHost::run(Application& app) {
    const bool launched = launch(app);
    if (launched) {
        if (options_.headless) {
            runHeadless();
        } else {
            runWindowed();
            savePlacement();
        }
    }
    Director::instance().setRenderer(nullptr);
    app_ = nullptr;
    // Called before the result is formed, so missing screenshots are logged even when the launch
    // failed.
    const bool screenshotsDone = allScreenshotsWritten();
    return launched && screenshotsDone ? 0 : 1;
}

// An explicit limit wins, even if it ends the run before the last screenshot. Otherwise the
// ordered map's last key decides: screenshots at 30 and 90 give 90.
uint64_t DesktopHost::headlessFrameLimit() const {
    if (options_.frameLimit > 0) return options_.frameLimit;
    return options_.screenshots.empty() ? kDefaultHeadlessFrames
                                        : options_.screenshots.rbegin()->first;
}

void DesktopHost::runHeadless() {
    Director& director = Director::instance();
    const uint64_t limit = headlessFrameLimit();
    // Nobody sees a headless frame but the last; screenshots draw a picture of their own.
    while (!quit_ && !director.isEnding() && frames_ < limit) {
        // The frame about to run has the number frames_ + 1, so with a limit of 90 drawing starts
        // when 89 frames are done.
        runHeadlessFrame(options_.drawEveryHeadlessFrame || frames_ + 1 >= limit);
    }
}

// Nothing here sleeps or reads real time. Needs virtualClock_, which open() creates for headless
// runs only.
void DesktopHost::runHeadlessFrame(bool draw) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    const double dt = Director::instance().getAnimationInterval();
    // The clock moves before the frame runs, by the same step rounded to whole microseconds: 1/60
    // of a second becomes 16667.
    virtualClock_->advanceMicroseconds(int64_t(std::llround(dt * 1e6)));
    runFrame(dt, draw);
}

void DesktopHost::runWindowed() {
    Director& director = Director::instance();
    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    SDL_Event event;
    while (!quit_ && !director.isEnding() && !frameLimitReached()) {
        // In the background nothing is drawn: wait for events instead of spinning.
        if (!director.isAnimating() && SDL_WaitEventTimeout(&event, 100)) handleEvent(event);
        while (SDL_PollEvent(&event)) handleEvent(event);

        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = double(now - last) / frequency;
        // Updated on idle passes too, so time spent in the background is not counted when the game
        // comes back.
        last = now;
        if (!director.isAnimating()) {
            pacer_.reset();
            continue;
        }
        pacer_.setStep(director.getAnimationInterval());
        const int steps = pacer_.advance(elapsed);
        if (steps == 0) {
            // Sleeps a little less than the full wait, since a delay may overshoot. The fraction
            // of a millisecond is cut off, and further short passes cover the rest.
            const double wait = pacer_.secondsUntilNextStep() - FramePacer::kJitterTolerance;
            if (wait > 0) SDL_Delay(Uint32(wait * 1000));
            continue;
        }
        // A late pass runs several steps to catch up and draws only the last: of three, two just
        // advance the game. The limit is tested here too, so a burst cannot run past --frames.
        for (int i = 0; i < steps && !frameLimitReached(); ++i) {
            runFrame(pacer_.step(), i == steps - 1);
        }
    }
}

// Does one pass of the paced loop and returns without sleeping, for a caller that has a loop of
// its own.
void DesktopHost::runDueFrames() {
    Director& director = Director::instance();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed =
        lastCounter_ == 0 ? 0 : double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
    // Stored before the idle check below, so a pause is not added to the next pass.
    lastCounter_ = now;
    if (quit_ || director.isEnding() || !director.isAnimating()) {
        pacer_.reset();
        return;
    }
    pacer_.setStep(director.getAnimationInterval());
    const int steps = pacer_.advance(elapsed);
    for (int i = 0; i < steps; ++i) runFrame(pacer_.step(), i == steps - 1);
}

// Returns 0 after help or version, 2 for a usage error, 1 when the host cannot open, and otherwise
// the result of run(). Flags of the game's own must be registered in commandLine beforehand, and
// argc must be at least 1.
int runDesktop(int argc, char** argv, Application& app, CommandLine& commandLine,
               std::function<void(DesktopHost&)> afterLaunch) {
    std::vector<std::string> args(argv + 1, argv + argc);
    switch (commandLine.parse(args, std::cout, std::cerr)) {
        case CommandLine::Outcome::Exit:
            return 0;
        case CommandLine::Outcome::UsageError:
            return CommandLine::kUsageErrorStatus;
        case CommandLine::Outcome::Run:
            break;
    }
    // The host takes its own copy of the options, so later changes to commandLine do not reach it.
    // Being local, it is torn down on each return below, a failed open() included.
    DesktopHost host(commandLine.options());
    host.setAfterLaunch(std::move(afterLaunch));
    if (!host.open()) return 1;
    return host.run(app);
}

}  // namespace engine::sdl
