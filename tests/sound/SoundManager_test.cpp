/*
 * Checks which music, effects and vibrations the sound manager asks for, without playing anything.
 * Tests call the manager singleton and then read what the silent audio backend and the scripted
 * host recorded. The singleton is reset around each test, so switches and the current track do not
 * leak from one to the next. Time comes from the runner's clock, which tests move forward by hand.
 */
#include <gtest/gtest.h>

#include "../bridge/TestApplication.h"
#include "GlobalVariable.h"
#include "Util_SoundManager.h"
#include "bridge/ScriptedHost.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/SilentAudio.h"
#include "engine/UserDefault.h"

namespace {

const std::string kSfx = "marble/sfx/mp3/";

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() : runner(engine::freshTestFolder("sound")) {
        // The runner is already built at this point, so the next manager instance reads its
        // switches from the fresh test folder. The host is attached last because it needs the
        // application's host class.
        Util_SoundManager::resetForTests();
        host.attach(app.hostClass());
    }
    // The destructor body runs before the members are destroyed, so the manager is reset while the
    // runner still exists.
    ~SoundManagerTest() override { Util_SoundManager::resetForTests(); }

    engine::SilentAudio& audio() {
        // The cast is to a reference, so any other audio backend throws std::bad_cast instead of
        // giving a null pointer.
        return dynamic_cast<engine::SilentAudio&>(engine::Director::instance().audio());
    }
    Util_SoundManager& sound() { return *Util_SoundManager::getInstance(); }
    // Reduces each path to its bare name by cutting the folder in front and the four characters of
    // the extension: marble/sfx/mp3/coin1.mp3 becomes coin1.
    std::vector<std::string> effects() {
        std::vector<std::string> names;
        for (const auto& path : audio().playedEffects())
            names.push_back(path.substr(kSfx.size(), path.size() - kSfx.size() - 4));
        return names;
    }

    engine::HeadlessRunner runner;
    TestApplication app;
    bridge::ScriptedHost host;
};

TEST_F(SoundManagerTest, MainMusicStartsOnceAndRestartsAfterTheShop) {
    sound().playBackgroundMain();
    sound().playBackgroundMain();
    EXPECT_EQ(audio().currentMusic(), kSfx + "music_main2.mp3");
    EXPECT_TRUE(audio().isMusicLooping());
    sound().playBackgroundShop();
    EXPECT_EQ(audio().currentMusic(), kSfx + "music_shop.mp3");
    sound().playBackgroundMain();
    // A search limited to position 0 matches only lines that begin with the request. The repeated
    // first call adds no start, so the two are the first call and the return from the shop.
    int starts = 0;
    for (const auto& line : audio().requests())
        if (line.rfind("playBackgroundMusic " + kSfx + "music_main2.mp3", 0) == 0) ++starts;
    EXPECT_EQ(starts, 2);
}

TEST_F(SoundManagerTest, MusicSwitchOffStopsAndStartsNothingUntilSwitchedOn) {
    sound().playBackgroundMain();
    sound().musicOn = false;
    sound().playBackgroundShop();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // The shop request made while music is off does not become the current track. If it did, the
    // same request after switching on could pass for a repeat and start nothing.
    EXPECT_EQ(sound().getCurrentMusic(), Util_SoundManager::kMusicMain);
    sound().musicOn = true;
    sound().playBackgroundShop();
    EXPECT_EQ(audio().currentMusic(), kSfx + "music_shop.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(SoundManagerTest, StageMusicFollowsTheCurrentStageWithoutStoppingFirst) {
    GlobalVariable::getInstance()->currentStageKey = "ice";
    sound().playBackgroundMain();
    // Drops what the main music logged, so a stop found below can only come from the stage music.
    audio().clearRequests();
    sound().playStageMusic();
    sound().playStageMusic();
    EXPECT_EQ(audio().currentMusic(), kSfx + "stage_ice.mp3");
    for (const auto& line : audio().requests())
        EXPECT_EQ(line.find("stopBackgroundMusic"), std::string::npos);
    // The key lives in a singleton that this fixture does not reset, so it is set again for the
    // tests that follow.
    GlobalVariable::getInstance()->currentStageKey = "land";
}

TEST_F(SoundManagerTest, ImpactStrengthPicksTheImpactSound) {
    struct Case {
        float impulse;
        std::vector<std::string> played;
    };
    // The cases fit a tenth of the impulse, rounded down and kept within 1 to 11: 57 gives 5, 1.01
    // is raised to 1 and 500 is cut to 11. An impulse of 1.0 is still silent. 3.0e38 is far beyond
    // an int, so the cap has to come before any conversion to one.
    for (const Case& c : std::vector<Case>{{1.0f, {}},
                                           {1.01f, {"marble_1"}},
                                           {15.5f, {"marble_1"}},
                                           {20.0f, {"marble_2"}},
                                           {57.0f, {"marble_5"}},
                                           {109.9f, {"marble_10"}},
                                           {500.0f, {"marble_11"}},
                                           {3.0e38f, {"marble_11"}}}) {
        audio().clearRequests();
        sound().playMarbleHitObstacle(c.impulse);
        EXPECT_EQ(effects(), c.played) << c.impulse;
    }
}

TEST_F(SoundManagerTest, QuickCoinsRiseAndAGapStartsAgain) {
    for (int i = 0; i < 7; ++i) {
        sound().playCoin();
        runner.clock().advanceSeconds(0.4);
    }
    // Together with the 0.4 s after the seventh coin this makes a gap of 1.4 s. The coin after the
    // gap still plays coin5, and only the one following it starts again at coin1.
    runner.clock().advanceSeconds(1.0);
    sound().playCoin();  // sets the step back for the next coin
    sound().playCoin();
    EXPECT_EQ(effects(), (std::vector<std::string>{"coin1", "coin1", "coin2", "coin3", "coin4",
                                                   "coin5", "coin5", "coin5", "coin1"}));
}

TEST_F(SoundManagerTest, SoundOffSilencesEffectsAndVibrationButNotMusic) {
    sound().soundOn = false;
    sound().playClick();
    sound().playCoin();
    sound().playMarbleHitObstacle(500);
    sound().vibrate();
    sound().playBackgroundMain();
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(host.requests().empty());
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    sound().soundOn = true;
    sound().vibrate();
    // Asserted because the next lines index the first request. The call made while sound was off
    // left none, so this one belongs to the second call.
    ASSERT_EQ(host.requests().size(), 1u);
    EXPECT_EQ(host.requests()[0].method, "vibrate");
    EXPECT_EQ(host.requests()[0].arguments[0], bridge::HostArgument(0.05f));
}

TEST_F(SoundManagerTest, SwitchesAreStoredAndReadBack) {
    sound().musicOn = false;
    sound().soundOn = false;
    sound().save();
    // A second reader on the same file proves that the values reached the disk. Its defaults are
    // true, so a false can only come from the file.
    engine::UserDefault reread(engine::Director::instance().userDefault().file());
    EXPECT_FALSE(reread.getBoolForKey("music", true));
    EXPECT_FALSE(reread.getBoolForKey("sound", true));
    Util_SoundManager::resetForTests();
    EXPECT_FALSE(sound().musicOn);
    EXPECT_FALSE(sound().soundOn);
}

TEST_F(SoundManagerTest, GameplaySetPreloadsImpactsAndCoins) {
    sound().loadGamePlaySoundEffect();
    const auto& loaded = audio().preloadedEffects();
    // Eleven impacts and five coins plus twelve other effects make 28. The last name of each
    // series is checked so that a loop ending one short would show.
    EXPECT_EQ(loaded.size(), 12u + 11u + 5u);
    EXPECT_TRUE(loaded.count(kSfx + "marble_11.mp3"));
    EXPECT_TRUE(loaded.count(kSfx + "coin5.mp3"));
}

}  // namespace
