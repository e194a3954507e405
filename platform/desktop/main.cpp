// The desktop program. Flags of later code are added to `commandLine` before runDesktop.
#include "AppDelegate.h"
#include "DemoScene.h"
#include "Physics_PlayMode.h"
#include "bridge/DesktopBridgeHost.h"
#include "engine/sdl/DesktopHost.h"

int main(int argc, char** argv) {
    engine::sdl::CommandLine commandLine("quorbly", QUORBLY_VERSION);
    // Until the game's screens exist, the window opens on a level's board.
    int playLevel = 1;
    bool demo = false;
    commandLine.addOption("--level", "N", "play the board of level N (1 to 80; default 1)",
                          [&](const std::string& value) {
                              return engine::sdl::parseCount(value, playLevel) && playLevel >= 1 &&
                                     playLevel <= 80;
                          });
    commandLine.addSwitch("--demo", "show the engine demo instead of a board",
                          [&] { demo = true; });
    AppDelegate application([&playLevel, &demo] {
        return demo ? makeDemoScene() : Physics_PlayMode::createScene(playLevel);
    });
    bridge::DesktopBridgeHost host;
    host.attach(application.hostClass());
    return engine::sdl::runDesktop(argc, argv, application, commandLine);
}
