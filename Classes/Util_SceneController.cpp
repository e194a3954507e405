/*
 * Changes screens in three ways: showTracked replaces the scene directly, showThroughLoading puts
 * the loading screen in between and waits for loadingFinish, and the shop opened from gameplay is
 * pushed on the director's stack. currentId_ names the tracked screen in view or being loaded, and
 * history_ holds the ids that came before it. Both replacing routes stack the old id before
 * overwriting it. back calls the same forward operations and then takes off the id they stacked.
 */
#include "Util_SceneController.h"

#include "GlobalVariable.h"
#include "Scene_About.h"
#include "Scene_Achievement.h"
#include "Scene_Collection.h"
#include "Scene_Gameplay.h"
#include "Scene_Loading.h"
#include "Scene_Main.h"
#include "Scene_Saloon.h"
#include "Scene_Shop.h"
#include "Scene_Splash.h"
#include "Scene_StageMap.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {
std::shared_ptr<Util_SceneController>& instanceSlot() {
    static std::shared_ptr<Util_SceneController> instance;
    return instance;
}

void replaceWith(engine::ScenePtr scene) {
    engine::Director::instance().replaceScene(scene);
}
}  // namespace

Util_SceneController* Util_SceneController::getInstance() {
    auto& slot = instanceSlot();
    // Shared ownership so that the loading screen can hold the controller as a weak receiver.
    if (!slot) slot = std::shared_ptr<Util_SceneController>(new Util_SceneController());
    return slot.get();
}

void Util_SceneController::resetForTests() {
    instanceSlot().reset();
}

// Leaves currentId_ alone, so when it is still kNoScene the next screen stacks nothing and back
// can't return to the splash.
void Util_SceneController::showSplashScene() {
    engine::Director::instance().runWithScene(Scene_Splash::scene());
}

void Util_SceneController::showMainScene() {
    showTracked(kMainScene, Scene_Main::scene());
}

void Util_SceneController::showMainSceneWithLoading() {
    // Purging comes first, because done later it could throw away images the loading screen has
    // just preloaded.
    engine::Director::instance().purgeCachedData();
    showThroughLoading(kMainScene, mainPreloadFiles());
}

void Util_SceneController::showShopScene() {
    showTracked(kShopScene, Scene_Shop::scene());
}

void Util_SceneController::showAchievementScene() {
    showTracked(kAchievementScene, Scene_Achievement::scene());
}

void Util_SceneController::showSaloonScene() {
    showTracked(kSaloonScene, Scene_Saloon::scene());
}

void Util_SceneController::showCollectionScene() {
    showTracked(kCollectionScene, Scene_Collection::scene());
}

void Util_SceneController::showLevelSelectionScene() {
    showTracked(kLevelSelectionScene, Scene_StageMap::scene());
}

void Util_SceneController::showAboutScene() {
    // From the main menu this leaves history {1} and current id 6, so back opens the main menu. A
    // screen opened from here would stack 6, and back from it would open the stage map.
    showTracked(kLevelSelectionScene, Scene_About::scene());
}

void Util_SceneController::showGameplayScene() {
    showThroughLoading(kGameplayScene,
                       gameplayPreloadFiles(GlobalVariable::getInstance()->currentStageKey));
}

void Util_SceneController::showShopSceneFromGameplay() {
    // Neither currentId_ nor history_ changes for the pushed shop. This flag is what tells back to
    // pop it instead of rebuilding a screen from the history.
    shopOverGame_ = true;
    engine::Director::instance().pushScene(Scene_Shop::scene());
}

void Util_SceneController::backPop() {
    engine::Director::instance().popScene();
}

void Util_SceneController::back() {
    if (shopOverGame_) {
        shopOverGame_ = false;
        backPop();
        return;
    }
    if (history_.empty()) {
        engine::Director::instance().end();
        return;
    }
    const int previous = history_.back();
    history_.pop_back();
    // Example: in the shop (2) with history {1, 6}, back takes off 6, leaving depth 1. Showing the
    // stage map stacks 2, giving {1, 2}, and the extra entry is dropped to leave {1}. The size is
    // compared because an unknown id stacks nothing, and a blind pop would then lose a real entry.
    const size_t depth = history_.size();
    showById(previous);
    // Going back is not a forward step: drop the id the show operation just stacked.
    if (history_.size() > depth) history_.pop_back();
}

void Util_SceneController::loadingStart() {}

// Picks the target from currentId_, which showThroughLoading has already set. Gameplay is swapped
// in without showTracked, which would stack its id a second time.
void Util_SceneController::loadingFinish() {
    if (currentId_ == kGameplayScene) {
        replaceWith(Scene_Gameplay::scene());
    } else if (currentId_ == kMainScene) {
        // The main menu after loading starts the history afresh.
        currentId_ = kNoScene;
        // Without the reset above, this would stack id 1 and back would open the main menu from
        // the main menu.
        showMainScene();
    }
}

std::vector<std::string> Util_SceneController::mainPreloadFiles() {
    return {"scene/mainscene.png",        "scene/scene_bg.png",        "marble/polos/marbles.png",
            "marble/tattoo/tattoo.png",   "marble/items/items.png",    "scene/aboutscene.png",
            "scene/achievementscene.png", "scene/collectionscene.png", "scene/kostumscene.png",
            "scene/loadingscene.png",     "scene/minigamesscene.png",  "scene/shopscene.png",
            "scene/textureicon.png",      "scene/stagescene.png",      "scene/animstar.png"};
}

std::vector<std::string> Util_SceneController::gameplayPreloadFiles(
    const std::string& stageFolder) {
    // For "desert" this gives "marble/terrain/desert/", so the stage key has to match a folder
    // name exactly.
    const std::string folder = "marble/terrain/" + stageFolder + "/";
    return {folder + "bgtexture.png", folder + "stagescene.png", "scene/shopscene.png"};
}

// The scene is built as an argument, before this body runs, so its construction still sees the
// previous currentId_.
void Util_SceneController::showTracked(int id, engine::ScenePtr scene) {
    replaceWith(std::move(scene));
    pushCurrentId();
    currentId_ = id;
}

void Util_SceneController::showThroughLoading(int id, std::vector<std::string> files) {
    auto loading = Scene_Loading::scene(weak_from_this(), std::move(files));
    pushCurrentId();
    // Must follow pushCurrentId, which reads the old id, and come before the loading scene is
    // started, since loadingFinish relies on the new one.
    currentId_ = id;
    replaceWith(loading);
}

void Util_SceneController::pushCurrentId() {
    // Skipping kNoScene keeps the history empty for the first tracked screen, and that is how back
    // knows to end the application.
    if (currentId_ != kNoScene) history_.push_back(currentId_);
}

void Util_SceneController::showById(int id) {
    switch (id) {
        case kMainScene:
            showMainScene();
            break;
        case kShopScene:
            showShopScene();
            break;
        case kAchievementScene:
            showAchievementScene();
            break;
        case kSaloonScene:
            showSaloonScene();
            break;
        case kCollectionScene:
            showCollectionScene();
            break;
        case kLevelSelectionScene:
            showLevelSelectionScene();
            break;
        case kGameplayScene:
            showGameplayScene();
            break;
        default:
            engine::logError("scenes: no screen has id %i", id);
    }
}
