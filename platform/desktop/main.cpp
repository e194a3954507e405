// The desktop program. Flags of later code are added to `commandLine` before runDesktop.
#include <SDL_hints.h>

#include "AppDelegate.h"
#include "DemoScene.h"
#include "Physics_PlayMode.h"
#include "ReplayCommand.h"
#include "bridge/DesktopBridgeHost.h"
#include "engine/Director.h"
#include "engine/sdl/DesktopHost.h"
#include "tools/player/Autoplay.h"

// The option callbacks and the lambdas below share these locals by reference. The flags are filled
// in while runDesktop runs, so the scene factory and afterLaunch read them when called, and the
// locals have to outlive that call.
int main(int argc, char** argv) {
    engine::sdl::CommandLine commandLine("quorbly", QUORBLY_VERSION);
    // Without a flag the game starts; the flags open developer views instead.
    int playLevel = 0;
    bool demo = false;
    commandLine.addOption(
        "--level", "N", "play only the board of level N (1 to 80)", [&](const std::string& value) {
            // Text that is no count, and counts such as 0 or 81, make the callback return false.
            return engine::sdl::parseCount(value, playLevel) && playLevel >= 1 && playLevel <= 80;
        });
    commandLine.addSwitch("--demo", "show the engine demo instead of the game",
                          [&] { demo = true; });
    bool autoplay = false;
    commandLine.addSwitch("--autoplay",
                          "the game plays itself on from your frontier (a key or click stops it)",
                          [&] { autoplay = true; });
    std::string replayFile;
    commandLine.addOption("--replay", "FILE",
                          "play a recorded attempt again and check that it ends as recorded",
                          [&](const std::string& value) {
                              replayFile = value;
                              return !value.empty();
                          });
    bool unpaced = false;
    commandLine.addSwitch("--fast",
                          "with --replay in a window: frames as fast as they are drawn (each is "
                          "still 1/60 s of game time, so the replay is the same)",
                          [&] {
                              unpaced = true;
                              // the renderer is made after the flags are read
                              SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
                          });
    // The first match wins: the demo before a replay, a replay before a single level. A replay
    // starts on an empty scene, as runReplayCommand plays the attempt later; null stands for no
    // developer view, and the game starts.
    AppDelegate application([&playLevel, &demo, &replayFile]() -> engine::ScenePtr {
        if (demo) return makeDemoScene();
        if (!replayFile.empty()) return engine::Scene::create();
        if (playLevel > 0) return Physics_PlayMode::createScene(playLevel);
        return nullptr;
    });
    bridge::DesktopBridgeHost host;
    host.attach(application.hostClass());
    // The flags are read by runDesktop, so they are looked at only once the game has launched.
    int replayStatus = 0;
    auto afterLaunch = [&](engine::sdl::DesktopHost& desktop) {
        // The replay runs to its end inside this hook, and the director is then told to finish.
        // Autoplay starts only without a replay, the demo or a single level.
        if (!replayFile.empty()) {
            replayStatus = runReplayCommand(desktop, replayFile, !unpaced);
            engine::Director::instance().end();
        } else if (autoplay && !demo && playLevel == 0) {
            player::runAutoplay(desktop);
        }
    };
    const int status = engine::sdl::runDesktop(argc, argv, application, commandLine, afterLaunch);
    // A failure of runDesktop itself hides the replay's result; a zero lets 1 for diverged or 2
    // for refused through.
    return status != 0 ? status : replayStatus;
}
