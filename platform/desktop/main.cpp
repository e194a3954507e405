// The desktop program. Flags of later code are added to `commandLine` before runDesktop.
#include "DemoApplication.h"
#include "engine/sdl/DesktopHost.h"

int main(int argc, char** argv) {
    engine::sdl::CommandLine commandLine("quorbly", QUORBLY_VERSION);
    DemoApplication application;
    return engine::sdl::runDesktop(argc, argv, application, commandLine);
}
