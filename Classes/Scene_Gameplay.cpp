#include "Scene_Gameplay.h"

#include "Physics_VorpelinWorld.h"

std::shared_ptr<Scene_Gameplay> Scene_Gameplay::create() {
    std::shared_ptr<Scene_Gameplay> layer(new Scene_Gameplay());
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Gameplay::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_Gameplay::~Scene_Gameplay() = default;
void Scene_Gameplay::init() {}
void Scene_Gameplay::onEnter() {
    ParentLayer::onEnter();
}
void Scene_Gameplay::keyBackClicked() {}
void Scene_Gameplay::clickSpriteClicked(ClickSprite*) {}
void Scene_Gameplay::gameplaySuccess(void*) {}
void Scene_Gameplay::gameplayFailed(void*) {}
void Scene_Gameplay::gameplayShoot() {}
void Scene_Gameplay::gameplayGemCollect(int) {}
void Scene_Gameplay::gameplayPowerUpUsed(int) {}
void Scene_Gameplay::gameplayMarbleOutside(long, engine::Vec2) {}
void Scene_Gameplay::gameplayStartAnimation() {}
void Scene_Gameplay::gameplayEndAnimation() {}
void Scene_Gameplay::gameplayReviveHeroEnd() {}
void Scene_Gameplay::gameplayAllMarbleStop() {}
void Scene_Gameplay::gameplayYippieEnd() {}
void Scene_Gameplay::dialogShow(engine::Layer*) {}
void Scene_Gameplay::dialogClosed(engine::Layer*, int, std::shared_ptr<engine::Value>) {}
void Scene_Gameplay::updateRunningScore(float) {}
void Scene_Gameplay::resetData() {}
void Scene_Gameplay::startTitle() {}
void Scene_Gameplay::showPauseDialog() {}
Sprite_PowerUpIcon* Scene_Gameplay::getPowerUpIcon(int) const {
    return nullptr;
}
engine::ParticleSystem* Scene_Gameplay::getGemEffect(int) const {
    return nullptr;
}
