#include "Scene_Main.h"

#include "Dialog_BonusGem.h"
#include "VorpelinHeroWithoutBody.h"
#include "ZBR_FacebookLeaderboard.h"

std::shared_ptr<Scene_Main> Scene_Main::create() {
    auto layer = std::make_shared<Scene_Main>(ConstructionKey{});
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Main::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_Main::Scene_Main(ConstructionKey) {}
Scene_Main::~Scene_Main() = default;
void Scene_Main::init() {}
void Scene_Main::onEnter() {
    ParentLayer::onEnter();
}
void Scene_Main::keyBackClicked() {}
void Scene_Main::update(float) {}
void Scene_Main::clickSpriteClicked(ClickSprite*) {}
void Scene_Main::toggleSpriteValueChange(ToggleSprite*, int) {}
void Scene_Main::dialogShow(engine::Layer*) {}
void Scene_Main::dialogClosed(engine::Layer*, int, std::shared_ptr<engine::Value>) {}
void Scene_Main::dialogShowed() {}
void Scene_Main::dialogClosed() {}
void Scene_Main::showRoot() {}
void Scene_Main::hideRoot() {}
void Scene_Main::showLife() {}
void Scene_Main::hideLife() {}
void Scene_Main::startAnim() {}
void Scene_Main::highlightAchievementButton() {}
void Scene_Main::showAchievement() {}
void Scene_Main::showShop() {}
void Scene_Main::showSaloon() {}
