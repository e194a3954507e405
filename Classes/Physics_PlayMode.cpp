/*
 * Runs one level as a playable layer and turns the board's gameplay callbacks into log lines, a
 * score and the move to the next level. create selects the level, builds the board and registers
 * the layer as its delegate; onEnter then starts the drop-in, after which the board reports back
 * on its own. A win schedules the next scene, a death drops the hero in again.
 */
#include "Physics_PlayMode.h"

#include <cstdlib>
#include <ctime>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Log.h"

std::shared_ptr<Physics_PlayMode> Physics_PlayMode::create(int levelNumber) {
    auto* catalogue = GlobalVariable::getInstance();
    // Level numbers start at 1, the catalogue's index at 0. The selection must come before the
    // world is created, because the world reads the current level while it is built.
    if (!catalogue->selectLevel(levelNumber - 1)) return nullptr;
    auto mode = std::make_shared<Physics_PlayMode>();
    mode->levelNumber_ = levelNumber;
    mode->world_ = Physics_VorpelinWorld::create();
    // The world gets a plain pointer to the layer, while the layer owns the world.
    mode->world_->setGameplayDelegate(mode.get());
    mode->addChild(mode->world_);
    mode->world_->createWorldLevel();
    return mode;
}

void Physics_PlayMode::onEnter() {
    engine::Layer::onEnter();
    world_->reviveHero();
    setKeypadEnabled(true);
    engine::log(
        "level %d: drag from the hero to shoot, keys 1-4 arm invisible, shadow, "
        "magnet, bomb, Escape quits",
        levelNumber_);
}

void Physics_PlayMode::keyBackClicked() {
    engine::Director::instance().end();
}

void Physics_PlayMode::keyPressed(char key) {
    if (key < '1' || key > '4') return;
    int powerUp = key - '0';
    // usePowerUp makes no such check itself, so a second power-up or one armed during a shot has
    // to be stopped here.
    if (!world_->isReady() || world_->getHero()->getActivePowerUp() != 0) {
        engine::log("power-up %d: only while the board is ready and nothing is armed", powerUp);
        return;
    }
    world_->usePowerUp(powerUp);
    engine::log("power-up %d armed", powerUp);
}

void Physics_PlayMode::gameplaySuccess(void*) {
    engine::log("level %d won after %d shots, score %d, stars %d", levelNumber_, shots_, score_,
                world_->getLevel().getStar(score_));
    if (levelNumber_ >= kLastLevel) {
        engine::log("that was the last level");
        return;
    }
    int next = levelNumber_ + 1;
    scheduleOnce(
        "nextLevel",
        [next](float) {
            // If the next level does not load, createScene gives null and the finished board stays
            // on screen. The number is captured by value, so the timer does not depend on this
            // layer's fields.
            if (auto scene = createScene(next)) engine::Director::instance().replaceScene(scene);
        },
        kPauseBeforeNextLevel);
}

void Physics_PlayMode::gameplayFailed(void*) {
    engine::log("the hero died in a pit; dropping in again (revive)");
    world_->reviveHero();
}

void Physics_PlayMode::gameplayShoot() {
    ++shots_;
    // The score starts at 100: one shot that saves a marble worth 50 leaves 100 - 10 + 50 = 140.
    score_ -= 10;
    engine::log("shot %d", shots_);
}

void Physics_PlayMode::gameplayGemCollect(int kind) {
    engine::log("gem of kind %d taken", kind);
}

void Physics_PlayMode::gameplayPowerUpUsed(int powerUp) {
    engine::log("power-up %d used by the shot", powerUp);
}

void Physics_PlayMode::gameplayMarbleOutside(long value, engine::Vec2 position) {
    score_ += int(value);
    engine::log("marble saved at (%.0f, %.0f): +%ld", position.x, position.y, value);
}

// After a win this comes later than gameplaySuccess, so the line about the shot follows the one
// about the level.
void Physics_PlayMode::gameplayYippieEnd() {
    engine::log("shot decided: %zu marbles left, score %d", world_->getMarbles().size(), score_);
}

engine::ScenePtr Physics_PlayMode::createScene(int levelNumber) {
    auto mode = create(levelNumber);
    if (!mode) {
        engine::logError("level %d could not be loaded", levelNumber);
        return nullptr;
    }
    auto scene = engine::Scene::create();
    scene->addChild(mode);
    return scene;
}
