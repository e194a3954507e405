#pragma once
// Plays the game as a person does: taps what is on screen through the director's touch
// dispatch, drags from the hero for each shot of a level's recorded solution, and waits on the
// clock for what moves. Frames come from a FrameSource, so the same driver plays headless on the
// virtual clock (tests, --autoplay --headless) and in a window at the normal pace (attract mode).
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Geometry.h"
#include "tools/levels/SolutionFile.h"

namespace engine {
class Node;
}
class Scene_Gameplay;
class Scene_Main;
class Scene_StageMap;

namespace player {

/// Runs the game's frames; the driver only asks for one more.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    /// One frame of 1/60 s. False when the run has to stop (frame limit, the player took over,
    /// the window closed); the driver then gives up at once.
    virtual bool frame() = 0;
};

/// Thrown through the driver when the frame source stops the run.
struct RunStopped : std::runtime_error {
    RunStopped() : std::runtime_error("the run was stopped") {}
};
/// Thrown when the game does not get where the driver was going.
struct Stuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// What one level looked like, from its start on the map to its success dialog.
struct LevelPlay {
    int level = 0;           // the level's number, counted from 1
    std::string stageKey;    // the board's terrain folder
    std::string title;       // the level title of the gameplay screen
    std::string pauseTitle;  // the pause dialog's title, when it was opened
    int shots = 0;           // of the winning attempt
    int attempts = 0;        // starts of the level, retries included
    int score = 0;           // the success dialog's score
    int stars = 0;           // the success dialog's stars
};

class GameDriver {
public:
    GameDriver(FrameSource& frames, std::filesystem::path solutions);

    /// Called with a name the first time the driver meets a screen or dialog (for pictures).
    std::function<void(const std::string& name)> onSight;

    // --- Time and touches -------------------------------------------------------------------
    void step(int frames = 1);
    void waitSeconds(float seconds);
    /// Frames until `done` holds; throws Stuck after `seconds` of game time.
    void waitUntil(const std::function<bool()>& done, float seconds, const std::string& what);
    /// Down and up at the node's centre, then the press pulse.
    void tap(const engine::Node& node);
    void tapAt(engine::Vec2 designPoint);
    /// Finger down at `from`, moved there over a few frames, lifted at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to);
    void backKey();

    // --- Where the game stands --------------------------------------------------------------
    template <class Screen>
    static Screen* running();
    static Scene_Gameplay* gameplay();
    /// Whether the node and every parent of it are visible.
    static bool isShown(const engine::Node* node);
    /// Taps a button of the main menu, opening its side panel first when the button is on it.
    void tapOnMainMenu(const engine::Node& button);

    // --- Whole steps of play ----------------------------------------------------------------
    /// From the start: the story (skipped when it may be), the loading screen, and the main menu
    /// ready for a tap, with the daily bonus and any new achievements dealt with.
    void reachMainMenu();
    /// Deals with what the main menu opens on entry; returns once its buttons take taps.
    void settleMainMenu();
    /// Taps play on the main menu; the stage map opens and starts the next level.
    void tapPlay();
    /// Waits for the level the map starts, plays its recorded solution and returns once the
    /// success dialog is open. `openPause`: also open and resume the pause dialog once.
    LevelPlay playLevel(bool openPause);
    /// The first half of playLevel: returns once the hero stands ready for the first shot.
    LevelPlay enterLevel(bool openPause);
    /// The second half: the recorded solution, on the recorded board, until the success dialog
    /// is open (retrying if a start misses, as it may at a window's uneven pace); fills in
    /// shots, attempts, score and stars.
    void winLevel(LevelPlay& play);
    /// Pause, then retry: the level starts again with its title.
    void retry();
    /// Taps "next" on the success dialog: back on the map, the following level starts.
    void tapNext();
    /// Closes a tutorial overlay of the running screen, page by page, if one is open.
    bool closeTutorial();
    /// Arms a power-up from its icon in the heads-up display, as a player does at rest.
    void armPowerUp(int powerUp);
    /// Shoots one recorded shot from the hero, with the bomb tap that followed it if any, and
    /// waits until the board has settled.
    void shoot(const ReplayInput& shot, const ReplayInput* bombTap = nullptr);
    /// A shot by its direction and drag length from wherever the hero stands.
    void shoot(const levels::Shot& shot);
    /// Says "no thanks" to the power-up offer if it is open.
    bool closePowerUpOffer();
    /// Waits until the hero stands ready for a shot, closing tutorials on the way.
    void waitForReadyBoard();

    /// After a death: closes the tutorial it may bring and waits for the revive challenge.
    void waitForReviveChallenge();
    /// Plays the revive challenge: touches when the shrinking pit matches the target (`win`),
    /// or at once, which misses. Returns once the fail dialog has dealt with the outcome.
    void playReviveChallenge(bool win);

    /// The level's recorded solution; throws Stuck when it is missing or refused.
    Replay solutionOf(int level) const;

    /// Tells onSight of a screen or dialog the first time it is met.
    void sight(const std::string& name);

private:
    FrameSource& frames_;
    std::filesystem::path solutions_;
    std::vector<std::string> seen_;
};

}  // namespace player

#include "engine/Director.h"
#include "engine/Node.h"

template <class Screen>
Screen* player::GameDriver::running() {
    // The screen is the scene's first layer; toasts and the like come after it.
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* screen = dynamic_cast<Screen*>(child.get())) return screen;
    return nullptr;
}
