#pragma once
// The game started as `quorbly --headless` starts it (application object, desktop host, host
// bridge), from a given data folder, on the virtual clock. Frames are not drawn; a picture is
// drawn only when one is asked for.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "bridge/DesktopBridgeHost.h"
#include "engine/sdl/DesktopHost.h"
#include "tools/player/GameDriver.h"

namespace player {

class HeadlessGame : public FrameSource {
public:
    struct Options {
        std::filesystem::path dataFolder;
        std::filesystem::path assets;
        std::filesystem::path pictures;  // where picture() writes; empty: no pictures
        double daysLater = 0;            // the clock at the start, in days after the usual
    };

    explicit HeadlessGame(Options options);
    ~HeadlessGame() override;
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// Opens the host and launches the game: the story screen is running afterwards.
    bool start();
    bool frame() override;
    /// Draws the running scene into <pictures>/<name>.png; false when none was written.
    bool picture(const std::string& name);

    engine::sdl::DesktopHost& host() { return *host_; }
    AppDelegate& application() { return application_; }
    /// Addresses and shares the host bridge was asked to open (nothing is started).
    const std::vector<std::string>& launches() const { return launches_; }

    /// The game's singletons as a fresh process has them (a restart in the same process).
    static void resetGameSingletons();

private:
    Options options_;
    std::vector<std::string> launches_;
    AppDelegate application_;
    bridge::DesktopBridgeHost bridgeHost_;
    std::unique_ptr<engine::sdl::DesktopHost> host_;
};

}  // namespace player
