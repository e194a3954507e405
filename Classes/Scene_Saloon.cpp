#include "Scene_Saloon.h"

std::shared_ptr<Scene_Saloon> Scene_Saloon::create() {
    std::shared_ptr<Scene_Saloon> layer(new Scene_Saloon());
    layer->init();
    return layer;
}
engine::ScenePtr Scene_Saloon::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}
Scene_Saloon::~Scene_Saloon() = default;
void Scene_Saloon::init() {}
void Scene_Saloon::changeActiveTab(int) {}
void Scene_Saloon::refreshData(int) {}
void Scene_Saloon::createMarbleSprite() {}
void Scene_Saloon::clickSpriteClicked(ClickSprite*) {}
void Scene_Saloon::toggleSpriteValueChange(ToggleSprite*, int) {}
void Scene_Saloon::showLoading() {}
void Scene_Saloon::hideLoading() {}
void Scene_Saloon::socialSuccessed(const std::string&, int) {}
void Scene_Saloon::socialFailed(const std::string&, int) {}
void Scene_Saloon::dialogShow(engine::Layer*) {}
void Scene_Saloon::dialogClosed(engine::Layer*, int, std::shared_ptr<engine::Value>) {}
void Scene_Saloon::onTouchesBegan(const engine::Touches&) {}
void Scene_Saloon::onTouchesMoved(const engine::Touches&) {}
void Scene_Saloon::onTouchesEnded(const engine::Touches&) {}
void Scene_Saloon::keyBackClicked() {}
std::string Scene_Saloon::pictureAddress(const Entity_MarbleCharacter&) {
    return {};
}
ToggleSprite* Scene_Saloon::getTabSwitch(int) const {
    return nullptr;
}
