/*
 * Sets up and takes down the running engine around each prompt test: a runner in a folder named
 * after the test, silent audio, reset singletons, and a scene whose screen records dialog results.
 * The helpers then drive input through the runner and read the outcome from the audio object. The
 * runner is built before anything touches the director, and the singletons are reset before the
 * scene exists.
 */
#include "PromptFixture.h"

#include <algorithm>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"

namespace prompts_test {

namespace {
std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterized tests have '/' in their names, which would split the folder name into several
    // path levels.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

void resetSingletons() {
    Util_SceneController::resetForTests();
    GlobalVariable::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
    Util_SoundManager::resetForTests();
}
}  // namespace

PromptTest::PromptTest() : runner(engine::freshTestFolder(testName())) {
    auto silent = std::make_unique<engine::SilentAudio>();
    // The raw pointer is taken before the move, since ownership passes to the director and
    // `silent` is empty afterwards.
    audio = silent.get();
    engine::Director::instance().setAudio(std::move(silent));
    resetSingletons();

    scene = engine::Scene::create();
    screen = std::make_shared<RecordingScreen>();
    scene->addChild(screen);
    engine::Director::instance().runWithScene(scene);
}

PromptTest::~PromptTest() {
    // The director drops its scenes before the singletons are reset. The fixture's own scene and
    // screen pointers go after this body, and the runner, declared first, goes last.
    engine::Director::instance().clearScenes();
    resetSingletons();
}

engine::Vec2 PromptTest::centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

void PromptTest::tapAndWait(const engine::Node& node) {
    runner.tap(centreOf(node));
    runner.step(kPulseFrames + 1);
}

void PromptTest::setPowerUpCounts(int invisible, int shadow, int forceEnergy, int bom) {
    Entity_UserData::getInstance()->powerUps = {
        {1, invisible}, {2, shadow}, {3, forceEnergy}, {4, bom}};
}

int PromptTest::clickCount() const {
    const auto& played = audio->playedEffects();
    return static_cast<int>(std::count(played.begin(), played.end(), kClickSound));
}

}  // namespace prompts_test
