#pragma once
#include <memory>

#include "GameplayDelegate.h"
#include "engine/Layer.h"

class Physics_VorpelinWorld;

// A developer's way to play one level's board before the screens exist: the board alone in
// the window, keys 1 to 4 arm a power-up, every outcome goes to the log.
class Physics_PlayMode : public engine::Layer, public GameplayDelegate {
public:
    // Builds the board of level `levelNumber` (1 to 80); null when the level does not load.
    static std::shared_ptr<Physics_PlayMode> create(int levelNumber);
    // A scene holding that board; null (and a log line) when the level does not load.
    static engine::ScenePtr createScene(int levelNumber);

    void onEnter() override;
    int getLevelNumber() const { return levelNumber_; }

    void keyPressed(char key) override;
    void keyBackClicked() override;

    void gameplaySuccess(void* object) override;
    void gameplayFailed(void* object) override;
    void gameplayShoot() override;
    void gameplayGemCollect(int kind) override;
    void gameplayPowerUpUsed(int powerUp) override;
    void gameplayMarbleOutside(long value, engine::Vec2 position) override;
    void gameplayStartAnimation() override {}
    void gameplayEndAnimation() override {}
    void gameplayYippieEnd() override;

private:
    static constexpr int kLastLevel = 80;
    static constexpr float kPauseBeforeNextLevel = 2.0f;

    std::shared_ptr<Physics_VorpelinWorld> world_;
    int levelNumber_ = 0;
    int shots_ = 0;
    int score_ = 100;
};
