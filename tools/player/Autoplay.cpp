/*
 * Plays the remaining levels by handing a GameDriver one of two frame sources, chosen by whether
 * the host is headless. The driver asks its source for each frame, and a refusal travels back as
 * RunStopped, which ends the run quietly, while Stuck is logged. The play itself goes from the
 * main menu to the map, then alternates between winning a level and tapping next until the saved
 * frontier reaches the last level.
 */
#include "tools/player/Autoplay.h"

#include <SDL.h>

#include "Entity_UserData.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/sdl/DesktopHost.h"
#include "tools/player/GameDriver.h"

namespace player {
namespace {

constexpr double kStep = 1.0 / 60;

// Headless: one virtual 1/60 s per frame until the frame limit.
class VirtualFrames : public FrameSource {
public:
    explicit VirtualFrames(engine::sdl::DesktopHost& host) : host_(host) {}
    bool frame() override {
        // Tested before the frame runs, so a limit of 600 allows exactly 600 frames. A limit of 0
        // allows none here, whereas in a window it means no limit.
        if (host_.framesRun() >= host_.headlessFrameLimit()) return false;
        host_.runHeadlessFrame(false);
        return !engine::Director::instance().isEnding();
    }

private:
    engine::sdl::DesktopHost& host_;
};

// A window: frames at the game's pace; the first key or click hands the game to the player.
class WindowFrames : public FrameSource {
public:
    explicit WindowFrames(engine::sdl::DesktopHost& host)
        : host_(host), last_(SDL_GetPerformanceCounter()) {}
    bool frame() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // The event that takes over is dropped, not passed to the host, so that key or click
            // does nothing in the game itself. Later events stay in SDL's queue.
            if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
                event.type == SDL_FINGERDOWN || event.type == SDL_CONTROLLERBUTTONDOWN) {
                engine::log("autoplay: the player takes over");
                return false;
            }
            host_.handleEvent(event);
        }
        // Tested after the queue is drained, so a quit among the events just handled stops the run
        // before another frame.
        if (host_.quitRequested() || engine::Director::instance().isEnding()) return false;
        const double frequency = double(SDL_GetPerformanceFrequency());
        const double elapsed = double(SDL_GetPerformanceCounter() - last_) / frequency;
        // Sleeps away the rest of the step, cut to whole milliseconds: 10 ms since the last frame
        // leave 6.67, so it waits 6. A late frame gets no wait and still advances the game by 1/60
        // s, so a slow machine slows the game down.
        if (elapsed < kStep) SDL_Delay(Uint32((kStep - elapsed) * 1000));
        last_ = SDL_GetPerformanceCounter();
        host_.runFrame(kStep, true);
        return host_.frameLimit() == 0 || host_.framesRun() < host_.frameLimit();
    }

private:
    engine::sdl::DesktopHost& host_;
    Uint64 last_;
};

void playOn(GameDriver& driver) {
    driver.reachMainMenu();
    const int levels = int(Entity_UserData::getInstance()->levels.size());
    if (Entity_UserData::getInstance()->fl >= levels) {
        engine::log("autoplay: every level is won already");
        return;
    }
    driver.tapPlay();
    // The loop has no counter of its own: playLevel takes level fl + 1, so fl must rise with each
    // win. With 80 levels, the last round starts at fl = 79.
    while (Entity_UserData::getInstance()->fl < levels) {
        const LevelPlay play = driver.playLevel(false);
        engine::log("autoplay: level %d won with %d shots, score %d, %d stars", play.level,
                    play.shots, play.score, play.stars);
        driver.tapNext();
    }
}

}  // namespace

void runAutoplay(engine::sdl::DesktopHost& host) {
    // The first level's file only serves to find the folder; its parent path is what the driver
    // gets.
    const auto first = engine::Director::instance().fileUtils().fullPathFor("solutions/1.json");
    if (!first) {
        engine::logError("autoplay: no recorded solutions among the assets");
        return;
    }
    VirtualFrames virtualFrames(host);
    WindowFrames windowFrames(host);
    FrameSource& frames = host.isHeadless() ? static_cast<FrameSource&>(virtualFrames)
                                            : static_cast<FrameSource&>(windowFrames);
    GameDriver driver(frames, first->parent_path());
    try {
        playOn(driver);
    } catch (const RunStopped&) {
    } catch (const Stuck& stuck) {
        engine::logError("autoplay stopped: %s", stuck.what());
    }
}

}  // namespace player
