/*
 * Builds the world a result dialog test runs in, and reads back what happened there. The
 * constructor attaches the scripted host, installs silent audio, resets the singletons, loads the
 * player record and the stage atlases, and then runs a scene holding the recording owner. Tests
 * add their dialog to that owner, drive it through the runner, and ask the helpers for sounds,
 * toasts and tap points. The singletons are process-wide, so they are reset before and after each
 * test.
 */
#include "ResultDialogFixture.h"

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Toast.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace result_dialogs_test {

namespace {
const std::string kSfx = "marble/sfx/mp3/";

std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // A slash, as in the names of parameterised tests, would split the folder name into nested
    // folders.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

void resetSingletons() {
    Util_SoundManager::resetForTests();
    Util_SceneController::resetForTests();
    Entity_UserData::resetForTests();
    Entity_AllAchievement::resetForTests();
    GlobalVariable::resetForTests();
}
}  // namespace

ResultDialogTest::ResultDialogTest() : runner(engine::freshTestFolder(testName())) {
    host.attach(app.hostClass());
    auto silent = std::make_unique<engine::SilentAudio>();
    // The raw pointer is taken before the move, since the director owns the audio afterwards.
    audio = silent.get();
    engine::Director::instance().setAudio(std::move(silent));
    resetSingletons();
    Entity_UserData::getInstance()->loadData();
    GlobalVariable::getInstance();

    auto& frames = engine::Director::instance().spriteFrameCache();
    frames.addSpriteFramesWithFile("marble/terrain/land/stagescene.plist");
    frames.addSpriteFramesWithFile("marble/terrain/land/bgtexture.plist");

    scene = engine::Scene::create();
    owner = std::make_shared<RecordingOwner>();
    scene->addChild(owner);
    engine::Director::instance().runWithScene(scene);
    runner.step();
}

ResultDialogTest::~ResultDialogTest() {
    resetSingletons();
}

std::vector<std::string> ResultDialogTest::takeEffects() {
    std::vector<std::string> names;
    for (const auto& path : audio->playedEffects()) {
        // Cuts off the folder and the four characters of the extension: "marble/sfx/mp3/coin5.mp3"
        // has 24 characters, and 24 - 15 - 4 leaves the five of "coin5".
        names.push_back(path.substr(kSfx.size(), path.size() - kSfx.size() - 4));
    }
    audio->clearRequests();
    return names;
}

std::vector<std::string> ResultDialogTest::toastTexts() const {
    std::vector<std::string> texts;
    engine::Scene* running = engine::Director::instance().getRunningScene();
    if (!running) return texts;
    for (const auto& child : running->getChildren()) {
        if (auto* toast = dynamic_cast<Toast*>(child.get())) texts.push_back(toast->getText());
    }
    return texts;
}

engine::Vec2 ResultDialogTest::centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

void ResultDialogTest::tapAndPulse(const engine::Node& button) {
    runner.tap(centreOf(button));
    // Outlasts the 0.2 s pulse, after which the button acts.
    runner.runFor(0.25f);
}

}  // namespace result_dialogs_test
