#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "Entity_Level.h"
#include "GameplayDelegate.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class HeadlessRunner;
}
class Physics_VorpelinWorld;

// Plays shots on a board without a window: builds a level, drags from the hero through the
// board's own touch handlers and runs frames until the shot has been decided. Level solvers and
// benchmarks use it, so the rules they see are the game's own.
class Physics_ShotSession : public GameplayDelegate {
public:
    struct Outcome {
        bool decided = false;  // false: the frame budget ran out first
        bool won = false;
        bool heroDied = false;
        std::vector<long> savedValues;  // in the order the marbles left
        std::vector<int> gemKinds;
        int frames = 0;
    };

    static constexpr float kFrame = 1.0f / 60;
    static constexpr int kDefaultFrameBudget = 60 * 120;

    // Builds `level` as the current level in a new running scene of `runner`'s director.
    Physics_ShotSession(engine::HeadlessRunner& runner, const Entity_Level& level);
    ~Physics_ShotSession() override;

    // The drop-in that starts a level; false when it did not finish within the budget.
    bool dropIn(int frameBudget = kDefaultFrameBudget);
    // Arms a power-up (1 to 4) and waits for the board to take touches again.
    bool armPowerUp(int id, int frameBudget = kDefaultFrameBudget);
    // Drags from the hero by `dragLength` points against `shotDirection` and releases.
    Outcome shoot(engine::Vec2 shotDirection, float dragLength,
                  int frameBudget = kDefaultFrameBudget);
    // After a death: the hero drops in again and the marbles that were out are saved.
    Outcome revive(int frameBudget = kDefaultFrameBudget);

    Physics_VorpelinWorld& world() const { return *world_; }
    int shotsFired() const { return shots_; }

    // Gameplay callbacks.
    void gameplaySuccess(void* object) override;
    void gameplayFailed(void* object) override;
    void gameplayShoot() override;
    void gameplayGemCollect(int kind) override;
    void gameplayPowerUpUsed(int /*powerUp*/) override {}
    void gameplayMarbleOutside(long value, engine::Vec2 position) override;
    void gameplayStartAnimation() override {}
    void gameplayEndAnimation() override {}
    void gameplayYippieEnd() override;
    void gameplayReviveHeroEnd() override { dropInDone_ = true; }

private:
    Outcome runUntilDecided(int frameBudget);
    bool runUntil(const std::function<bool()>& done, int frameBudget, int* framesUsed = nullptr);
    engine::Vec2 toScreen(engine::Vec2 layerPoint) const;

    engine::HeadlessRunner& runner_;
    engine::ScenePtr scene_;
    std::shared_ptr<Physics_VorpelinWorld> world_;
    Outcome current_;
    bool evaluated_ = false;
    bool dropInDone_ = false;
    int shots_ = 0;
};
