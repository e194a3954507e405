/*
 * Drives the application delegate through launch, background and foreground on a headless runner,
 * with a scene holding one bare node in place of the game's own. Each test launches `app` itself,
 * then steps time through `runner` and reads the results from the director, the silent audio or
 * the user record. The record and the sound manager are singletons shared by the whole process, so
 * the fixture resets both before and after each test.
 */
#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "Entity_UserData.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/SilentAudio.h"

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() : runner(engine::freshTestFolder("app")) {
        Entity_UserData::resetForTests();
        Util_SoundManager::resetForTests();
    }
    ~AppDelegateTest() override {
        Util_SoundManager::resetForTests();
        Entity_UserData::resetForTests();
    }

    engine::SilentAudio& audio() {
        // The cast is to a reference, so a different audio backend throws std::bad_cast instead of
        // yielding null.
        return dynamic_cast<engine::SilentAudio&>(engine::Director::instance().audio());
    }

    // Declared first, so it is built before `mover` and `app` and destroyed after them.
    engine::HeadlessRunner runner;
    std::shared_ptr<engine::Node> mover = engine::Node::create();
    AppDelegate app{[this] {
        auto scene = engine::Scene::create();
        scene->addChild(mover);
        return scene;
    }};
};

TEST_F(AppDelegateTest, FirstStartCreatesTheRecordAndInstallsAMarkForEveryLevel) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const auto& levels = Entity_UserData::getInstance()->levels;
    ASSERT_EQ(levels.size(), 80u);
    EXPECT_EQ(levels[0].position, engine::Vec2(103, 170));
    EXPECT_EQ(levels[9].position, engine::Vec2(451, 129));
    EXPECT_EQ(levels[19].position, engine::Vec2(669, 236));
    // Compares each pair of marks once, since j stays below i; a mark at (0, 0) counts as not
    // placed.
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_NE(levels[i].position, engine::Vec2(0, 0)) << "level " << i + 1;
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(levels[i].position.distance(levels[j].position), 30.0f)
                << "the marks of levels " << j + 1 << " and " << i + 1 << " overlap";
    }
    EXPECT_EQ(engine::Director::instance().getWinSize(), engine::Size(1024, 600));
    EXPECT_DOUBLE_EQ(engine::Director::instance().getAnimationInterval(), 1.0 / 60);
}

TEST_F(AppDelegateTest, BackgroundFreezesTheGameAndForegroundResumesIt) {
    app.applicationDidFinishLaunching();
    audio().playBackgroundMusic("marble/sfx/mp3/music_main2.mp3", true);
    mover->runAction(engine::moveBy(1.0f, {100, 0}));
    runner.runFor(0.5f);
    float before = mover->getPositionX();

    app.applicationDidEnterBackground();
    EXPECT_TRUE(audio().isMusicPaused());
    runner.runFor(2.0f);
    EXPECT_EQ(mover->getPositionX(), before);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // 0.5 s before the pause plus 0.6 s now passes the one-second move, which stops at 100. Had
    // the 2 s in the background counted, `mover` would have left its halfway point earlier.
    runner.runFor(0.6f);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 100);
}

TEST_F(AppDelegateTest, ForegroundLeavesSwitchedOffMusicOff) {
    app.applicationDidFinishLaunching();
    Util_SoundManager* sound = Util_SoundManager::getInstance();
    sound->musicOn = true;
    sound->playBackgroundMain();
    ASSERT_TRUE(audio().isBackgroundMusicPlaying());
    // Switched off as the main menu's music switch does it.
    sound->stopAllMusic();
    // Cleared before the background round trip, because this flag is what must keep the foreground
    // call from starting music again.
    sound->musicOn = false;
    ASSERT_FALSE(audio().isBackgroundMusicPlaying());
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

}  // namespace
