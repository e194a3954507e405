/*
 * Reads a recorded attempt, lets ReplayRun play it and turns the verdict into an exit status.
 * ReplayRun gets its frames through a callback that picks the headless path or windowFrame; both
 * report false once the host has a quit request. One `last` timestamp lives across the whole run
 * so that windowFrame can measure the time between frames.
 */
#include "ReplayCommand.h"

#include <SDL.h>

#include <cstdio>

#include "Entity_UserData.h"
#include "Replay.h"
#include "ReplayRun.h"
#include "engine/Director.h"
#include "engine/sdl/DesktopHost.h"

namespace {

constexpr double kStep = 1.0 / 60;

// A window: frames at the game's pace, so the attempt can be watched.
bool windowFrame(engine::sdl::DesktopHost& host, Uint64& last, bool paced) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) host.handleEvent(event);
    if (host.quitRequested()) return false;
    const double frequency = double(SDL_GetPerformanceFrequency());
    const double elapsed = double(SDL_GetPerformanceCounter() - last) / frequency;
    // Only the rest of the step is waited: after 10 ms about 6.7 remain, cut to 6 whole
    // milliseconds. Game time advances by kStep either way.
    if (paced && elapsed < kStep) SDL_Delay(Uint32((kStep - elapsed) * 1000));
    last = SDL_GetPerformanceCounter();
    host.runFrame(kStep, true);
    return true;
}

}  // namespace

int runReplayCommand(engine::sdl::DesktopHost& host, const std::string& file, bool paced) {
    ReplayReadResult read = readReplayFile(file);
    if (!read.replay) {
        std::fprintf(stderr, "quorbly: %s: %s\n", file.c_str(), read.problem.c_str());
        return 2;
    }
    // The shooting guide would spend the player's arrows; it never moves the board's bodies.
    Entity_UserData::getInstance()->arrowCount = 0;
    ReplayRun run(std::move(*read.replay));
    Uint64 last = SDL_GetPerformanceCounter();
    const ReplayRun::FrameRunner frame = [&host, &last, paced] {
        if (host.isHeadless()) {
            host.runHeadlessFrame(false);
            return !host.quitRequested();
        }
        return windowFrame(host, last, paced);
    };
    const ReplayRun::Verdict verdict = run.play(frame);
    if (verdict.refused) {
        std::fprintf(stderr, "quorbly: %s: %s\n", file.c_str(), verdict.message.c_str());
        return 2;
    }
    std::printf("%s\n", verdict.message.c_str());
    std::fflush(stdout);
    return verdict.matches ? 0 : 1;
}
