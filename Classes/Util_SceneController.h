#pragma once
// The one place that changes screens. Each visit builds a fresh screen; a history of screen ids
// lets back buttons and back keys return to the previous one. The main menu after the story and
// gameplay go through the loading screen, which preloads their textures; the shop can be pushed
// over a running game so that the game survives the visit.
#include <memory>
#include <string>
#include <vector>

#include "LoadingDelegate.h"
#include "engine/Layer.h"

class Util_SceneController : public LoadingDelegate,
                             public std::enable_shared_from_this<Util_SceneController> {
public:
    enum SceneId {
        kNoScene = -1,
        kMainScene = 1,
        kShopScene = 2,
        kAchievementScene = 3,
        kSaloonScene = 4,
        kCollectionScene = 5,
        kLevelSelectionScene = 6,
        kGameplayScene = 8
    };

    static Util_SceneController* getInstance();
    /// Drops the instance with its history (tests).
    static void resetForTests();

    /// The story screen becomes the first running scene; the history is untouched.
    void showSplashScene();
    void showMainScene();
    /// Purges the caches and preloads the menus' images behind the loading screen.
    void showMainSceneWithLoading();
    void showShopScene();
    void showAchievementScene();
    void showSaloonScene();
    void showCollectionScene();
    void showLevelSelectionScene();
    /// Records the stage map's id: the about screen leads nowhere but back.
    void showAboutScene();
    /// Preloads the current stage's images behind the loading screen, then opens gameplay.
    void showGameplayScene();
    /// Pushes the shop over the running game, which waits underneath.
    void showShopSceneFromGameplay();
    void backPop();
    /// Returns to the previous screen; with no history left the application ends.
    void back();

    void loadingStart() override;
    void loadingFinish() override;

    int getCurrentId() const { return currentId_; }
    const std::vector<int>& getHistory() const { return history_; }
    bool isShopOverGame() const { return shopOverGame_; }

    /// The files preloaded before the main menu, in loading order.
    static std::vector<std::string> mainPreloadFiles();
    /// The files preloaded before gameplay, for a stage folder ("land", "desert", ...).
    static std::vector<std::string> gameplayPreloadFiles(const std::string& stageFolder);

private:
    Util_SceneController() = default;

    void showTracked(int id, engine::ScenePtr scene);
    void showThroughLoading(int id, std::vector<std::string> files);
    void pushCurrentId();
    void showById(int id);

    int currentId_ = kNoScene;
    std::vector<int> history_;
    bool shopOverGame_ = false;
};
