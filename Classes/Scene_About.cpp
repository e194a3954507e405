#include "Scene_About.h"

std::shared_ptr<Scene_About> Scene_About::create() {
    std::shared_ptr<Scene_About> layer(new Scene_About());
    layer->init();
    return layer;
}
engine::ScenePtr Scene_About::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}
Scene_About::~Scene_About() = default;
void Scene_About::clickSpriteClicked(ClickSprite*) {}
void Scene_About::keyBackClicked() {}
void Scene_About::showLogo() {}
void Scene_About::showAboutText() {}
void Scene_About::showAboutTextFinish() {}
void Scene_About::init() {}
std::vector<AboutData> Scene_About::credits() {
    return {};
}
