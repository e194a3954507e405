#include "Scene_Loading.h"

std::shared_ptr<Scene_Loading> Scene_Loading::create() {
    std::shared_ptr<Scene_Loading> layer(new Scene_Loading());
    layer->init();
    return layer;
}
engine::ScenePtr Scene_Loading::scene(std::weak_ptr<LoadingDelegate> delegate,
                                      std::vector<std::string> files) {
    auto scene = engine::Scene::create();
    auto layer = create();
    scene->addChild(layer);
    layer->setDelegate(std::move(delegate), std::move(files));
    return scene;
}
Scene_Loading::~Scene_Loading() = default;
void Scene_Loading::setDelegate(std::weak_ptr<LoadingDelegate> delegate,
                                std::vector<std::string> files) {
    delegate_ = std::move(delegate);
    files_ = std::move(files);
}
void Scene_Loading::loadTextures() {}
bool Scene_Loading::isBarPieceShown(int) const {
    return false;
}
void Scene_Loading::init() {}
void Scene_Loading::addTutorialPicture() {}
void Scene_Loading::showBarPiece(int) {}
