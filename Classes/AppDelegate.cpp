#include "AppDelegate.h"

#include <cstdlib>

#include "Entity_UserData.h"
#include "Util_SceneController.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {

struct MapPosition {
    float x, y;
};

// Level marks 1 to 20 on the first stage's map.
constexpr MapPosition kStageOneMarks[] = {
    {103, 170}, {142, 161}, {183, 143}, {234, 143}, {281, 164}, {334, 168}, {381, 159},
    {433, 159}, {487, 161}, {451, 129}, {505, 134}, {540, 164}, {592, 161}, {651, 155},
    {695, 138}, {745, 138}, {779, 164}, {727, 179}, {669, 197}, {669, 236}};

}  // namespace

AppDelegate::AppDelegate(FirstScene firstScene) : firstScene_(std::move(firstScene)) {}

void AppDelegate::installMapPositions() {
    auto& levels = Entity_UserData::getInstance()->levels;
    size_t count = std::min(levels.size(), std::size(kStageOneMarks));
    for (size_t i = 0; i < count; ++i)
        levels[i].position = engine::Vec2(kStageOneMarks[i].x, kStageOneMarks[i].y);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::instance();
    srand48(static_cast<long>(director.clock().now().seconds));
    director.setAnimationInterval(1.0 / 60);
    director.setDesignResolution(engine::Size(1024, 600));
    Entity_UserData::getInstance()->loadData();
    installMapPositions();
    engine::ScenePtr first = firstScene_ ? firstScene_() : nullptr;
    if (!first) {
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
}

void AppDelegate::applicationWillEnterForeground() {
    auto& director = engine::Director::instance();
    director.startAnimation();
    director.audio().resumeBackgroundMusic();
}
