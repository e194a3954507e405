/*
 * Takes the game from launch to its first scene and handles its moves to and from the background.
 * Start-up ends early, before settings or the player record are touched, when the asset check
 * fails.
 */
#include "AppDelegate.h"

#include <algorithm>
#include <cstdlib>

#include "Entity_UserData.h"
#include "GameAssets.h"
#include "StageMapMarks.h"
#include "Util_SceneController.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

AppDelegate::AppDelegate(FirstScene firstScene) : firstScene_(std::move(firstScene)) {}

// Pairs levels and marks by index; when the counts differ, the surplus on either side is left
// alone. It writes into the loaded record, so it has to follow loadData().
void AppDelegate::installMapPositions() {
    auto& levels = Entity_UserData::getInstance()->levels;
    size_t count = std::min(levels.size(), kStageMapMarkCount);
    for (size_t i = 0; i < count; ++i)
        levels[i].position = engine::Vec2(kStageMapMarks[i].x, kStageMapMarks[i].y);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::instance();
    if (!GameAssets::checkAndReport(director.fileUtils())) return false;
    // Two starts within the same second get the same drand48 sequence.
    srand48(static_cast<long>(director.clock().now().seconds));
    director.setAnimationInterval(1.0 / 60);
    director.setDesignResolution(engine::Size(1024, 600));
    Entity_UserData::getInstance()->loadData();
    installMapPositions();
    navigator_.attach();
    engine::ScenePtr first = firstScene_ ? firstScene_() : nullptr;
    if (!first) {
        // The scene controller opens the screen itself, so this path returns without reaching
        // runWithScene().
        Util_SceneController::getInstance()->showSplashScene();
        return true;
    }
    director.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto& director = engine::Director::instance();
    director.stopAnimation();
    director.audio().pauseBackgroundMusic();
    // The process may be killed in the background: nothing held back may wait for a frame.
    director.userDefault().flushPending();
}

void AppDelegate::applicationWillEnterForeground() {
    auto& director = engine::Director::instance();
    director.startAnimation();
    director.audio().resumeBackgroundMusic();
}
