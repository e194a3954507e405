#pragma once
#include <functional>
#include <memory>
#include <string>

#include "GameplayDelegate.h"
#include "Replay.h"
#include "engine/Layer.h"

class Physics_VorpelinWorld;
class ReviveReflex;

// Plays a recorded attempt again on a fresh board of the real game: same seed, the same inputs
// at the same board frames, and checks that the board ends where the recording did. It needs
// only the director; whoever owns the frame loop (a window, the headless host, a test) hands it
// a way to run one frame.
class ReplayRun : private GameplayDelegate {
public:
    // Runs one frame; false stops the replay (the window was closed).
    using FrameRunner = std::function<bool()>;

    struct Verdict {
        bool matches = false;
        bool refused = false;  // recorded on another board: nothing was compared
        std::string message;   // "replay matches", where it diverged or why it was refused
    };

    explicit ReplayRun(Replay recorded);
    ~ReplayRun() override;
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    Verdict play(const FrameRunner& runFrame);
    // What the board recorded while it replayed.
    const Replay& rerun() const { return rerun_; }
    // The board being replayed on, once play() has built it (for whoever draws or traces it).
    Physics_VorpelinWorld* world() const { return world_.get(); }

private:
    static constexpr long kWaitFrames = 60 * 20;  // scripted sequences take seconds, not minutes

    bool buildBoard(std::string& problem);
    // Runs frames until `done`; false once the board stopped counting frames for too long.
    bool runUntil(const std::function<bool()>& done, long budget);
    bool apply(const ReplayInput& input);
    // The revive challenge after a death, played again from its recorded targets and touches.
    void openChallenge(size_t firstTouch);
    std::string closeChallenge(bool reviveFollows);
    bool touchChallenge();
    std::string checkCheckpoints();
    std::string describe(size_t index) const;

    void gameplaySuccess(void*) override {}
    void gameplayFailed(void*) override {}
    void gameplayShoot() override {}
    void gameplayGemCollect(int) override {}
    void gameplayPowerUpUsed(int) override {}
    void gameplayMarbleOutside(long, engine::Vec2) override {}
    void gameplayStartAnimation() override {}
    void gameplayEndAnimation() override {}

    Replay recorded_;
    Replay rerun_;
    const FrameRunner* runFrame_ = nullptr;
    bool stopped_ = false;
    size_t checkpointsSeen_ = 0;
    std::string divergence_;
    engine::ScenePtr scene_;
    std::shared_ptr<Physics_VorpelinWorld> world_;
    struct ChallengeOutcome;
    std::shared_ptr<ChallengeOutcome> challengeOutcome_;
    std::shared_ptr<ReviveReflex> challenge_;
};
