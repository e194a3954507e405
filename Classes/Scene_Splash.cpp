#include "Scene_Splash.h"

std::shared_ptr<Scene_Splash> Scene_Splash::create() {
    std::shared_ptr<Scene_Splash> layer(new Scene_Splash());
    layer->init();
    return layer;
}
engine::ScenePtr Scene_Splash::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}
Scene_Splash::~Scene_Splash() = default;
void Scene_Splash::clickSpriteClicked(ClickSprite*) {}
void Scene_Splash::shock() {}
void Scene_Splash::shockFinish() {}
void Scene_Splash::showGamesAnimation() {}
void Scene_Splash::page1() {}
void Scene_Splash::page2_1() {}
void Scene_Splash::page2_2() {}
void Scene_Splash::page2_3() {}
void Scene_Splash::page3_1() {}
void Scene_Splash::page3_2() {}
void Scene_Splash::page3_3() {}
void Scene_Splash::page4() {}
void Scene_Splash::loadTexture() {}
void Scene_Splash::finishSplash() {}
void Scene_Splash::init() {}
void Scene_Splash::showStudioLogo() {}
void Scene_Splash::showGameLogo() {}
void Scene_Splash::clearStoryPictures() {}
