// The recorded wins of stage 1 played through the real gameplay screen, as a player plays them:
// settings writes per shot and per level, and the slowest frame while a shot runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Dialog_GameplaySuccess.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "Scene_Gameplay.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "tools/levels/SolutionFile.h"

namespace {

constexpr int kLevels = 20;
const char* const kTutorials[] = {"tutorhowtoplay", "tutorinvisible", "tutormagnet",
                                  "tutorbom",       "tutorshadow",    "tutorrevive"};

std::filesystem::path assetRoot() {
    if (const char* assets = std::getenv("QUORBLY_ASSETS")) return assets;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "assets";
}

// Run before a level is set up and again after its scenes are gone, so that no level sees what the
// previous one left in these process-wide objects.
void resetSingletons() {
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    GlobalVariable::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
}

// Sums over the levels of one pass, except for the last field, which keeps the maximum.
struct PlayTotals {
    long shots = 0;
    long levelsWon = 0;
    long writes = 0;
    double worstShotFrameSeconds = 0;
};

// One level from an empty data folder: the screen opens, the recorded shots are fired with
// touches, frames run until the result dialog shows.
void playLevel(int number, PlayTotals& totals) {
    auto solution =
        levels::readSolution(std::filesystem::path(QUORBLY_SOURCE_DIR) / "assets/solutions", number)
            .replay;
    // A level without a recorded solution adds nothing to the totals, so they can cover fewer than
    // kLevels levels.
    if (!solution) return;
    for (const ReplayInput& input : solution->inputs) {
        // arming goes through prompts this bench does not tap
        if (input.kind != ReplayInput::Kind::Shot) return;
    }
    engine::HeadlessRunner runner(engine::freshTestFolder("bench_real_play"), assetRoot());
    resetSingletons();
    auto& settings = engine::Director::instance().userDefault();
    // Set after the reset and before the screen is created, so the screen finds them already true.
    for (const char* key : kTutorials) settings.setBoolForKey(key, true);
    auto* catalogue = GlobalVariable::getInstance();
    // The index counts from 0 and the number from 1: level 5 has index 4. Stages count from 1 too,
    // hence the subtraction when the stage key is looked up.
    catalogue->currentLevelIndex = number - 1;
    catalogue->currentLevelNumber = number;
    const int stage = Entity_UserData::getInstance()->levels.at(size_t(number - 1)).st;
    catalogue->setTerrain(stage);
    catalogue->currentStageKey = catalogue->stageKeys.at(size_t(stage - 1));
    if (!catalogue->parseLevel(number - 1)) return;

    // Has to be stored before the screen is created, because the recorded aims fit only the board
    // that this seed produces.
    catalogue->nextAttemptSeed = solution->seed;
    auto scene = engine::Scene::create();
    auto screen = Scene_Gameplay::create();
    scene->addChild(screen);
    engine::Director::instance().runWithScene(scene);
    auto* world = screen->getWorld();
    // Runs frames until the board can take a shot or a dialog is up. The limit of 1200 frames, 20
    // seconds of game time, keeps a board that never gets ready from hanging the benchmark.
    auto settle = [&] {
        for (int frame = 0; frame < 1200 && !world->isReady() && !screen->isDialogShown(); ++frame)
            runner.step();
    };
    settle();
    // Read after the screen has settled, so writes made while it opened are not charged to the
    // shots.
    const size_t writesBefore = settings.writeCount();
    for (const ReplayInput& shot : solution->inputs) {
        // A dialog or a timeout also ends settle, and then the remaining shots are dropped.
        if (!world->isReady()) break;
        const engine::Vec2 hero = world->getHero()->getPosition();
        // The recorded aim serves as the release point in board coordinates, not as an offset from
        // the hero.
        const engine::Vec2 release = shot.aim;
        runner.touchDown(world->convertToWorldSpace(hero));
        runner.touchMove(world->convertToWorldSpace(release));
        runner.touchUp(world->convertToWorldSpace(release));
        ++totals.shots;
        for (int frame = 0; frame < 60 * 120 && world->isRunning(); ++frame) {
            // Only the step is timed. Touches and the settling between shots do not count towards
            // the slowest frame.
            const auto start = std::chrono::steady_clock::now();
            runner.step();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            totals.worstShotFrameSeconds = std::max(totals.worstShotFrameSeconds, seconds);
        }
        settle();
    }
    // The result dialog may come some frames after the last shot has stopped, so wait up to 600
    // more. Writes made in this time are still counted below.
    for (int frame = 0; frame < 600 && !screen->isDialogShown(); ++frame) runner.step();
    if (screen->getSuccessDialog() && screen->getSuccessDialog()->isVisible()) ++totals.levelsWon;
    totals.writes += long(settings.writeCount() - writesBefore);
    // Scenes are cleared while the singletons they were built with still hold their state.
    engine::Director::instance().clearScenes();
    resetSingletons();
}

void BM_StageOneThroughTheScreen(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    PlayTotals totals;
    for (auto _ : state) {
        // Starts each iteration from zero, so the counters describe the last pass and not a sum of
        // passes.
        totals = {};
        for (int level = 1; level <= kLevels; ++level) playLevel(level, totals);
    }
    engine::setLogSink({});
    state.counters["shots"] = double(totals.shots);
    state.counters["levels_won"] = double(totals.levelsWon);
    // The lower bound of 1 avoids a division by zero when nothing was played. With 90 writes and
    // 45 shots this gives 2.
    state.counters["writes/shot"] = double(totals.writes) / double(std::max(1L, totals.shots));
    state.counters["writes/level"] = double(totals.writes) / double(std::max(1L, totals.levelsWon));
    state.counters["worst_shot_frame_ms"] = totals.worstShotFrameSeconds * 1000;
}
BENCHMARK(BM_StageOneThroughTheScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
