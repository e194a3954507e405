/*
 * Runs the game inside the calling process, without a window, one virtual-clock frame at a time.
 * start() builds the host, sets its clock, attaches the bridge and launches the application;
 * frame() and picture() use that host, so start() has to come before them. The game keeps its
 * state in process-wide singletons, which are therefore reset both before a launch and after
 * teardown.
 */
#include "tools/player/HeadlessGame.h"

#include <unistd.h>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"

namespace player {

HeadlessGame::HeadlessGame(Options options)
    : options_(std::move(options)),
      bridgeHost_(options_.dataFolder,
                  [this](const std::string& program, const std::string& argument) {
                      // Records the request and reports success, so the game carries on as if it
                      // had been opened.
                      launches_.push_back(program + " " + argument);
                      return true;
                  }) {}

HeadlessGame::~HeadlessGame() {
    // Scenes are released while the host still exists; the singletons go last, once neither can
    // use them.
    engine::Director::instance().clearScenes();
    host_.reset();
    resetGameSingletons();
}

void HeadlessGame::resetGameSingletons() {
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    GlobalVariable::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
}

bool HeadlessGame::start() {
    resetGameSingletons();
    engine::sdl::DesktopOptions options;
    options.headless = true;
    options.dataFolder = options_.dataFolder;
    options.assetRoot = options_.assets;
    host_ = std::make_unique<engine::sdl::DesktopHost>(options);
    if (!host_->open()) return false;
    // Moved before launch, so the game's first look at the clock already sees the later day: 1.5
    // gives 129600 seconds.
    host_->virtualClock()->advanceSeconds(options_.daysLater * 24 * 60 * 60);
    bridgeHost_.attach(application_.hostClass());
    return host_->launch(application_);
}

bool HeadlessGame::frame() {
    host_->runHeadlessFrame(false);
    return !engine::Director::instance().isEnding();
}

bool HeadlessGame::picture(const std::string& name) {
    if (options_.pictures.empty()) return false;
    // Walks run side by side and may meet the same screen: each picture lands whole.
    std::error_code error;
    std::filesystem::create_directories(options_.pictures, error);
    const auto file = options_.pictures / (name + ".png");
    // The process id keeps parallel walks from writing to the same partial file; the rename then
    // replaces the target in one step.
    const auto part = options_.pictures / (name + ".png.part-" + std::to_string(getpid()));
    if (!host_->writeScreenshot(part)) return false;
    std::filesystem::rename(part, file, error);
    return !error;
}

}  // namespace player
