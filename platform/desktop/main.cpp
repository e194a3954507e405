// The desktop program. Flags of later code are added to `commandLine` before runDesktop.
#include "AppDelegate.h"
#include "DemoScene.h"
#include "Physics_PlayMode.h"
#include "bridge/DesktopBridgeHost.h"
#include "engine/sdl/DesktopHost.h"

int main(int argc, char** argv) {
    engine::sdl::CommandLine commandLine("quorbly", QUORBLY_VERSION);
    int playLevel = 0;
    commandLine.addOption(
        "--level", "N", "play the board of level N (1 to 80)", [&](const std::string& value) {
            return engine::sdl::parseCount(value, playLevel) && playLevel >= 1 && playLevel <= 80;
        });
    AppDelegate application([&playLevel] {
        return playLevel > 0 ? Physics_PlayMode::createScene(playLevel) : makeDemoScene();
    });
    bridge::DesktopBridgeHost host;
    host.attach(application.hostClass());
    return engine::sdl::runDesktop(argc, argv, application, commandLine);
}
