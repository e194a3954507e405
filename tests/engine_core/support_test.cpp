#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/SilentAudio.h"

namespace {

struct CapturedLine {
    engine::LogLevel level;
    std::string text;
};

// Collects log lines for as long as it lives. The sink keeps `this`, so the object must stay where
// it was built, and nested captures have to end in reverse order for the right sink to return.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& text) {
            lines.push_back({level, text});
        });
    }
    // Done in the destructor so that the former sink also comes back when an ASSERT leaves the
    // test early.
    ~LogCapture() { engine::setLogSink(previous_); }
    std::vector<CapturedLine> lines;

private:
    engine::LogSink previous_;
};

TEST(Log, FormatsLikePrintfAndTagsTheLevel) {
    LogCapture capture;
    engine::log("i : %i, star 3 : %li, star 2 : %li", 4, 120L, 90L);
    engine::logWarning("missing %s", "frame.png");
    engine::logError("%.2f", 1.5);
    // A text of 5000 characters would show a formatter that writes into a smaller buffer of fixed
    // size.
    engine::logAt(engine::LogLevel::Debug, "%s", std::string(5000, 'x').c_str());
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(capture.lines.size(), 4u);
    EXPECT_EQ(capture.lines[0].text, "i : 4, star 3 : 120, star 2 : 90");
    EXPECT_EQ(capture.lines[0].level, engine::LogLevel::Info);
    EXPECT_EQ(capture.lines[1].text, "missing frame.png");
    EXPECT_EQ(capture.lines[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(capture.lines[2].text, "1.50");
    EXPECT_EQ(capture.lines[2].level, engine::LogLevel::Error);
    EXPECT_EQ(capture.lines[3].text.size(), 5000u) << "long lines are not cut";
}

TEST(Log, ReplacingTheSinkHandsBackThePreviousOne) {
    std::vector<std::string> outer, inner;
    engine::LogSink original =
        engine::setLogSink([&](engine::LogLevel, const std::string& t) { outer.push_back(t); });
    // `mine` receives the sink that writes to `outer`. So "one" goes to `inner`, and once `mine`
    // is installed again, "two" goes to `outer`.
    engine::LogSink mine =
        engine::setLogSink([&](engine::LogLevel, const std::string& t) { inner.push_back(t); });
    engine::log("one");
    engine::setLogSink(mine);
    engine::log("two");
    // Both lambdas refer to vectors of this test, so neither may stay installed after it returns.
    engine::setLogSink(original);
    EXPECT_EQ(inner, (std::vector<std::string>{"one"}));
    EXPECT_EQ(outer, (std::vector<std::string>{"two"}));
}

TEST(Clock, VirtualClockKeepsMicrosecondsInRangeBothWays) {
    engine::VirtualClock clock({100, 999'000});
    // 999,000 + 2,500 is 1,001,500 microseconds, which carries into second 101 and leaves 1,500.
    // Going back 3,000 gives -1,500, so a second is borrowed: 100 s and 998,500.
    clock.advanceMicroseconds(2'500);
    EXPECT_EQ(clock.now().seconds, 101);
    EXPECT_EQ(clock.now().microseconds, 1'500);
    clock.advanceMicroseconds(-3'000);
    EXPECT_EQ(clock.now().seconds, 100);
    EXPECT_EQ(clock.now().microseconds, 998'500);
    // 1.5 microseconds are rounded to 2 and not cut to 1, hence 998,502.
    clock.advanceSeconds(0.0000015);
    EXPECT_EQ(clock.now().microseconds, 998'502);
}

TEST(Clock, SystemClockReadsTheWallClock) {
    engine::SystemClock clock;
    // std::time reads the coarse clock, which may still show the last second: read the fine one
    auto wallSeconds = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    // The reading is taken between two others of the same clock, so it has to fall within them
    // even if the second turns over during the test.
    std::time_t before = wallSeconds();
    engine::WallTime now = clock.now();
    std::time_t after = wallSeconds();
    EXPECT_GE(now.seconds, before);
    EXPECT_LE(now.seconds, after);
    EXPECT_GE(now.microseconds, 0);
    EXPECT_LT(now.microseconds, 1'000'000);
}

TEST(SilentAudio, MusicFollowsADevicesStateMachine) {
    engine::SilentAudio audio;
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resuming nothing plays nothing";

    audio.playBackgroundMusic("music/menu.ogg", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "music/menu.ogg");
    EXPECT_TRUE(audio.isMusicLooping());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.isMusicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.stopBackgroundMusic(false);
    // Pausing after a stop must not mark the track as paused, or the resume that follows would
    // bring it back.
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "a stopped track stays stopped";
    EXPECT_FALSE(audio.isMusicPaused());

    // Volumes are clamped to the range 0 to 1: 1.7 becomes 1 and -1 becomes 0.
    audio.setBackgroundMusicVolume(1.7f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1);
    audio.setBackgroundMusicVolume(-1);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0);
}

TEST(SilentAudio, EffectsGetDistinctIdsAndLoopsStopByIdOrAll) {
    engine::SilentAudio audio;
    audio.preloadEffect("sfx/coin.wav");
    unsigned coin = audio.playEffect("sfx/coin.wav", false);
    unsigned hum = audio.playEffect("sfx/hum.wav", true);
    unsigned buzz = audio.playEffect("sfx/buzz.wav", true);
    EXPECT_NE(coin, 0u);
    EXPECT_NE(coin, hum);
    EXPECT_NE(hum, buzz);
    EXPECT_EQ(audio.playedEffects(),
              (std::vector<std::string>{"sfx/coin.wav", "sfx/hum.wav", "sfx/buzz.wav"}));
    // The coin was played once without looping, so just the hum and the buzz are kept here, each
    // under the id that playEffect returned.
    EXPECT_EQ(audio.loopingEffects().size(), 2u);
    audio.stopEffect(hum);
    ASSERT_EQ(audio.loopingEffects().size(), 1u);
    EXPECT_EQ(audio.loopingEffects().begin()->second, "sfx/buzz.wav");
    audio.stopAllEffects();
    EXPECT_TRUE(audio.loopingEffects().empty());
    // Stopping sounds leaves preloaded effects alone; they go by unloadEffect.
    EXPECT_EQ(audio.preloadedEffects().count("sfx/coin.wav"), 1u);
    audio.unloadEffect("sfx/coin.wav");
    EXPECT_TRUE(audio.preloadedEffects().empty());

    ASSERT_FALSE(audio.requests().empty());
    // Entry 0 is the preload request, so the first playEffect stands at index 1. A looping effect
    // gets " loop" at the end.
    EXPECT_EQ(audio.requests()[1], "playEffect sfx/coin.wav");
    EXPECT_EQ(audio.requests()[2], "playEffect sfx/hum.wav loop");
    // Clearing the requests also empties the list of played effects.
    audio.clearRequests();
    EXPECT_TRUE(audio.requests().empty());
    EXPECT_TRUE(audio.playedEffects().empty());
}

}  // namespace
