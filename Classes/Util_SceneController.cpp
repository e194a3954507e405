#include "Util_SceneController.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace {
std::shared_ptr<Util_SceneController>& instanceSlot() {
    static std::shared_ptr<Util_SceneController> instance;
    return instance;
}
}  // namespace

Util_SceneController* Util_SceneController::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::shared_ptr<Util_SceneController>(new Util_SceneController());
    return slot.get();
}

void Util_SceneController::resetForTests() {
    instanceSlot().reset();
}

void Util_SceneController::showSplashScene() {}
void Util_SceneController::showMainScene() {
    showTracked(kMainScene);
}
void Util_SceneController::showMainSceneWithLoading() {}
void Util_SceneController::showShopScene() {
    showTracked(kShopScene);
}
void Util_SceneController::showAchievementScene() {
    showTracked(kAchievementScene);
}
void Util_SceneController::showSaloonScene() {
    showTracked(kSaloonScene);
}
void Util_SceneController::showCollectionScene() {
    showTracked(kCollectionScene);
}
void Util_SceneController::showLevelSelectionScene() {
    showTracked(kLevelSelectionScene);
}
void Util_SceneController::showAboutScene() {
    showTracked(kLevelSelectionScene);
}
void Util_SceneController::showGameplayScene() {}
void Util_SceneController::showShopSceneFromGameplay() {
    shopOverGame_ = true;
}
void Util_SceneController::backPop() {
    engine::Director::instance().popScene();
}
void Util_SceneController::back() {}
void Util_SceneController::loadingStart() {}
void Util_SceneController::loadingFinish() {}

std::vector<std::string> Util_SceneController::mainPreloadFiles() {
    return {};
}
std::vector<std::string> Util_SceneController::gameplayPreloadFiles(const std::string&) {
    return {};
}

void Util_SceneController::showTracked(int id) {
    pushCurrentId();
    currentId_ = id;
}
void Util_SceneController::showThroughLoading(int id, std::vector<std::string>) {
    pushCurrentId();
    currentId_ = id;
}
void Util_SceneController::pushCurrentId() {
    if (currentId_ != kNoScene) history_.push_back(currentId_);
}
void Util_SceneController::showById(int) {}
