#pragma once
// Plays a level through the game's own board, headless: the hero is aimed and released with
// touches as a player would, and frames run until the shot has been decided. Header-only so the
// replay test can use it without the tool library.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Entity_UserData.h"
#include "GameplayDelegate.h"
#include "GlobalVariable.h"
#include "LevelPlay.h"
#include "Physics_VorpelinWorld.h"
#include "Replay.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"

namespace levels {

// The engine and the records one process plays in; made once, before any attempt.
class PlaySession {
public:
    PlaySession(const std::filesystem::path& dataFolder, const std::filesystem::path& assets)
        : runner_(dataFolder, assets) {
        auto* record = Entity_UserData::getInstance();
        // no shooting guide: it only draws a preview, and spending arrows would save the record
        record->arrowCount = 0;
        GlobalVariable::getInstance();
    }
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Makes level `number` (1 to 80) the catalogue's current level; false when it does not load.
    bool selectLevel(int number) { return GlobalVariable::getInstance()->selectLevel(number - 1); }

    engine::HeadlessRunner& runner() { return runner_; }

private:
    engine::HeadlessRunner runner_;
};

// One attempt: a fresh board of the current level, scored the way the gameplay screen scores.
class WorldPlay : public LevelPlay, private GameplayDelegate {
public:
    static constexpr float kFrame = 1.0f / 60;      // the game's frame rate while a shot runs
    static constexpr float kIdleFrame = 1.0f / 10;  // animations only: no physics is stepped
    static constexpr int kMaxShotFrames = 60 * 120;

    // With `recording`, the board records into it and every frame runs at the game's rate, so
    // that the recording replays frame for frame; without, waits run on long frames (faster).
    WorldPlay(PlaySession& session, long gemSeed, Replay* recording = nullptr)
        : session_(session), recording_(recording) {
        // the same order as a replay builds its board in
        auto mounted = Physics_VorpelinWorld::mountOnNewScene(this, [this] {
            session_.runner().step(1, kFrame);
            return true;
        });
        scene_ = std::move(mounted.scene);
        world_ = std::move(mounted.world);
        world_->setRecording(recording_);
        srand48(gemSeed);
        world_->createWorldLevel();
        world_->reviveHero();
        waitUntilSettled();
        if (!world_->isReady()) throw std::runtime_error("the board never became ready");
        marblesLeft_ = int(world_->getMarbles().size());
    }

    ~WorldPlay() override {
        world_->setGameplayDelegate(nullptr);
        world_->setRecording(nullptr);
        engine::Director::instance().clearScenes();
        session_.runner().step(1, kFrame);
    }

    ShotOutcome shoot(const Shot& shot) override {
        ShotOutcome outcome;
        heroPath_.clear();
        if (!world_->isReady()) {
            outcome.heroDead = heroDead_;
            outcome.won = won_;
            outcome.score = score_;
            return outcome;
        }
        if (shot.powerUp != 0) {
            world_->usePowerUp(shot.powerUp);
            waitUntilSettled();
        }
        const int scoreBefore = score_;
        const long stepsBefore = world_->getStepCount();
        release(shot);
        runShot(shot, stepsBefore);
        waitUntilSettled();
        outcome.heroDead = heroDead_ || world_->isHeroDead();
        outcome.won = won_;
        outcome.score = score_;
        outcome.marblesLeft = int(world_->getMarbles().size());
        outcome.savedValue = score_ - scoreBefore + 10;
        outcome.steps = int(world_->getStepCount() - stepsBefore);
        outcome.heroRest = world_->getHero()->getPosition();
        outcome.nearestMarble = nearestMarble(outcome.heroRest);
        marblesLeft_ = outcome.marblesLeft;
        return outcome;
    }

    const std::vector<engine::Vec2>& lastHeroPath() const override { return heroPath_; }
    int score() const { return score_; }
    Physics_VorpelinWorld& world() { return *world_; }

private:
    engine::Vec2 onScreen(engine::Vec2 layerPoint) const {
        return world_->convertToWorldSpace(layerPoint);
    }

    float nearestMarble(engine::Vec2 from) const {
        float nearest = 0;
        for (const auto& marble : world_->getMarbles()) {
            const engine::Vec2 gap = marble->getPosition() - from;
            const float distance = std::hypot(gap.x, gap.y);
            if (nearest == 0 || distance < nearest) nearest = distance;
        }
        return nearest;
    }

    // Touch the hero, drag to the release point, let go.
    void release(const Shot& shot) {
        auto& runner = session_.runner();
        const engine::Vec2 hero = world_->getHero()->getPosition();
        runner.touchDown(onScreen(hero));
        runner.touchMove(onScreen(shot.releasePoint(hero)));
        runner.touchUp(onScreen(shot.releasePoint(hero)));
    }

    void runShot(const Shot& shot, long stepsBefore) {
        auto& runner = session_.runner();
        bool bombDropped = shot.powerUp != VorpelinHero::kBom;
        long lastStep = -1;
        for (int frame = 0; frame < kMaxShotFrames && world_->isRunning(); ++frame) {
            runner.step(1, kFrame);
            const long step = world_->getStepCount();
            if (step != lastStep) {
                heroPath_.push_back(world_->getHero()->getPosition());
                lastStep = step;
            }
            if (!bombDropped && step - stepsBefore >= shot.bombAfterSteps && world_->isRunning()) {
                // a tap anywhere on the board drops the armed bomb at the hero
                runner.tap(onScreen(world_->getHero()->getPosition()) + engine::Vec2{300, 0});
                bombDropped = true;
            }
        }
    }

    // Lets scripted sequences (drop-in, arming, saved marbles) finish; physics is not stepped.
    void waitUntilSettled() {
        auto& runner = session_.runner();
        const float idle = recording_ ? kFrame : kIdleFrame;
        for (float waited = 0; waited < 60;) {
            if (world_->isReady() || won_ || heroDead_ || world_->isHeroDead()) return;
            const float dt = world_->isRunning() ? kFrame : idle;
            runner.step(1, dt);
            waited += dt;
        }
    }

    void gameplaySuccess(void*) override { won_ = true; }
    void gameplayFailed(void*) override { heroDead_ = true; }
    void gameplayShoot() override { score_ -= 10; }
    void gameplayGemCollect(int) override {}
    void gameplayPowerUpUsed(int) override {}
    void gameplayMarbleOutside(long value, engine::Vec2) override { score_ += int(value); }
    void gameplayStartAnimation() override {}
    void gameplayEndAnimation() override {}

    PlaySession& session_;
    Replay* recording_;
    std::shared_ptr<engine::Scene> scene_;
    std::shared_ptr<Physics_VorpelinWorld> world_;
    std::vector<engine::Vec2> heroPath_;
    int score_ = 100;
    int marblesLeft_ = 0;
    bool won_ = false;
    bool heroDead_ = false;
};

}  // namespace levels
