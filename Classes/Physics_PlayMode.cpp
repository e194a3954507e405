#include "Physics_PlayMode.h"

#include <SDL.h>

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
    if (!catalogue->parseLevel(levelNumber - 1)) return nullptr;
    catalogue->currentLevelIndex = levelNumber - 1;
    catalogue->currentLevelNumber = levelNumber;
    int stage = Entity_UserData::getInstance()->levels[size_t(levelNumber - 1)].st;
    catalogue->setTerrain(stage);
    if (stage >= 1 && size_t(stage) <= catalogue->stageKeys.size()) {
        catalogue->currentStageKey = catalogue->stageKeys[size_t(stage - 1)];
    }
    auto mode = std::make_shared<Physics_PlayMode>();
    mode->levelNumber_ = levelNumber;
    mode->world_ = Physics_VorpelinWorld::create();
    mode->world_->setGameplayDelegate(mode.get());
    mode->addChild(mode->world_);
    mode->world_->createWorldLevel();
    return mode;
}

void Physics_PlayMode::onEnter() {
    engine::Layer::onEnter();
    world_->reviveHero();
    scheduleUpdate();
    engine::log(
        "level %d: drag from the hero to shoot, keys 1-4 arm invisible, shadow, "
        "magnet, bomb",
        levelNumber_);
}

void Physics_PlayMode::update(float) {
    armFromKeyboard();
}

// Polled: the engine passes only the back key on to layers.
void Physics_PlayMode::armFromKeyboard() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys) return;
    const SDL_Scancode codes[4] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4};
    for (int i = 0; i < 4; ++i) {
        bool down = codes[i] < count && keys[codes[i]];
        bool pressed = down && !keyWasDown_[size_t(i)];
        keyWasDown_[size_t(i)] = down;
        if (!pressed) continue;
        if (!world_->isReady() || world_->getHero()->getActivePowerUp() != 0) {
            engine::log("power-up %d: only while the board is ready and nothing is armed", i + 1);
            continue;
        }
        world_->usePowerUp(i + 1);
        engine::log("power-up %d armed", i + 1);
    }
}

void Physics_PlayMode::gameplaySuccess(void*) {
    engine::log("level %d won after %d shots, score %d, stars %d", levelNumber_, shots_, score_,
                world_->getLevel().getStar(score_));
}

void Physics_PlayMode::gameplayFailed(void*) {
    engine::log("the hero died in a pit; dropping in again (revive)");
    world_->reviveHero();
}

void Physics_PlayMode::gameplayShoot() {
    ++shots_;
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

void Physics_PlayMode::gameplayYippieEnd() {
    engine::log("shot decided: %zu marbles left, score %d", world_->getMarbles().size(), score_);
}

bool Physics_PlayModeApplication::applicationDidFinishLaunching() {
    if (levelNumber_ <= 0) return fallback_.applicationDidFinishLaunching();
    srand48(long(std::time(nullptr)));
    auto& director = engine::Director::instance();
    director.setAnimationInterval(1.0 / 60);
    director.setDesignResolution({1024, 600});
    Entity_UserData::getInstance()->loadData();
    auto mode = Physics_PlayMode::create(levelNumber_);
    if (!mode) {
        engine::logError("level %d could not be loaded", levelNumber_);
        return false;
    }
    auto scene = engine::Scene::create();
    scene->addChild(mode);
    director.runWithScene(scene);
    return true;
}

void Physics_PlayModeApplication::applicationDidEnterBackground() {
    if (levelNumber_ <= 0) fallback_.applicationDidEnterBackground();
}

void Physics_PlayModeApplication::applicationWillEnterForeground() {
    if (levelNumber_ <= 0) fallback_.applicationWillEnterForeground();
}
