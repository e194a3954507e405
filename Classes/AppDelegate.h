#pragma once
// The application object: configures the engine, seeds the random generator, loads the player
// record, installs the stage-map positions and opens the first screen. It also holds the host
// bridge (HostApplication) and pauses the game while the window is in the background.
#include <functional>

#include "FocusNavigator.h"
#include "bridge/HostApplication.h"
#include "engine/Layer.h"

class AppDelegate : public HostApplication {
public:
    /// Makes the first scene once start-up is done (developer modes); a factory that gives no
    /// scene leaves the start to the game's story screen.
    using FirstScene = std::function<engine::ScenePtr()>;

    /// The game: start-up ends on the story screen.
    AppDelegate() = default;
    explicit AppDelegate(FirstScene firstScene);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// The fixed map positions of the level marks (run-time only, never saved).
    static void installMapPositions();

    /// Keyboard and gamepad play (the focus ring and aiming).
    FocusNavigator& navigator() { return navigator_; }

private:
    FirstScene firstScene_;
    FocusNavigator navigator_;
};
