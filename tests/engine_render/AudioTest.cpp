// SDL2_mixer audio on SDL's dummy driver: the music state machine and effect ids.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixtures.h"
#include "engine/Headless.h"
#include "engine/sdl/SdlAudio.h"

namespace {

namespace fs = std::filesystem;
using engine::sdl::SdlAudio;

// Drives a real SdlAudio through its public calls and checks the state it reports back, with the
// mixer's own volume as a second witness. SetUp writes two generated tones below the folder's
// assets, builds the headless runner on that folder and then opens the audio, so the tests name
// sounds by bare file name. Music is one track with playing and paused states, while effects are
// known by the number that playEffect returns, 0 meaning that nothing was started.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = engine::freshTestFolder("audio");
        fixtures::writeWav(folder_ / "assets/music.wav", 2.0);
        // At 1.5 seconds the beep far outlasts the calls of a test, so an effect that reads as
        // silent was stopped and did not simply run out.
        fixtures::writeWav(folder_ / "assets/beep.wav", 1.5, 880);
        runner_ = std::make_unique<engine::HeadlessRunner>(folder_ / "data", folder_ / "assets");
        std::string error;
        audio_ = SdlAudio::open(&error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use audio_
        // without checking it.
        ASSERT_TRUE(audio_) << error;
    }
    void TearDown() override { audio_.reset(); }

    fs::path folder_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    std::unique_ptr<SdlAudio> audio_;
};

TEST_F(AudioTest, MusicGoesThroughPlayPauseResumeStop) {
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();  // nothing paused: no effect
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());

    // Preloading must not start the track; playback begins with the play call.
    audio_->preloadBackgroundMusic("music.wav");
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());

    // A paused track counts as not playing. The separate paused query is what tells it from a
    // stopped one.
    audio_->pauseBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());

    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio_->isBackgroundMusicPaused());

    audio_->stopBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->pauseBackgroundMusic();
    audio_->resumeBackgroundMusic();  // a stopped track does not come back
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());

    audio_->playBackgroundMusic("music.wav", true);
    // Stopping with the argument true must end playback just as the plain stop does.
    audio_->stopBackgroundMusic(true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, MusicVolumeIsClampedAndReachesTheMixer) {
    const struct {
        float asked;
        float kept;
        // The mixer counts volume in whole steps from 0 to MIX_MAX_VOLUME, which is 128, so 0.25
        // becomes 32. Requests outside 0 to 1 are clamped before they are stored: -1 reads back as
        // 0 and 3 as 1.
        int mixer;
    } cases[] = {
        {0.25f, 0.25f, 32}, {1.0f, 1.0f, MIX_MAX_VOLUME}, {-1, 0, 0}, {3, 1, MIX_MAX_VOLUME}};
    for (const auto& c : cases) {
        audio_->setBackgroundMusicVolume(c.asked);
        EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), c.kept) << c.asked;
        // Passing -1 asks SDL_mixer for the current music volume without changing it.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.asked;
    }
    audio_->setBackgroundMusicVolume(0.5f);
    audio_->playBackgroundMusic("music.wav", true);  // a new track keeps the volume
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
}

TEST_F(AudioTest, EffectIdsStopTheirOwnSoundOnly) {
    const unsigned first = audio_->playEffect("beep.wav", true);
    const unsigned second = audio_->playEffect("beep.wav", true);
    const unsigned once = audio_->playEffect("beep.wav");
    // 0 is the answer for a failed start, so this check comes first: two failures would otherwise
    // give equal ids and a confusing message.
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, once);
    EXPECT_TRUE(audio_->isEffectPlaying(first));
    EXPECT_TRUE(audio_->isEffectPlaying(second));

    audio_->stopEffect(first);
    EXPECT_FALSE(audio_->isEffectPlaying(first));
    EXPECT_TRUE(audio_->isEffectPlaying(second));
    audio_->stopEffect(first);  // twice, and an id never given: harmless
    audio_->stopEffect(9999);
    EXPECT_TRUE(audio_->isEffectPlaying(second));

    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(second));
    EXPECT_FALSE(audio_->isEffectPlaying(once));
}

// SDL_mixer starts with 8 channels by default, so 40 looping effects need more to be allocated.
TEST_F(AudioTest, ManyEffectsAtOnceAllGetChannels) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(audio_->playEffect("beep.wav", true));
    // The check waits until all 40 have started, so an effect that lost its channel to a later one
    // would show up here.
    for (unsigned id : ids) EXPECT_TRUE(audio_->isEffectPlaying(id)) << id;
    audio_->stopAllEffects();
}

TEST_F(AudioTest, UnloadingAPlayingEffectStopsItFirst) {
    const unsigned id = audio_->playEffect("beep.wav", true);
    ASSERT_TRUE(audio_->isEffectPlaying(id));
    // The looping beep would never end by itself, so a silent id afterwards is the work of the
    // unload.
    audio_->unloadEffect("beep.wav");
    EXPECT_FALSE(audio_->isEffectPlaying(id));
    EXPECT_NE(audio_->playEffect("beep.wav"), 0u);  // loads again on demand
}

TEST_F(AudioTest, MissingOrBrokenFilesPlayNothing) {
    // The file exists and has an audio extension, so the failure comes from its contents and not
    // from the lookup.
    fixtures::writeFile(folder_ / "assets/broken.mp3", "this is not audio");
    EXPECT_EQ(audio_->playEffect("nothing-here.wav"), 0u);
    EXPECT_EQ(audio_->playEffect("broken.mp3"), 0u);
    audio_->playBackgroundMusic("broken.mp3", true);
    // No music was started earlier in this test, so false means that the broken file started
    // nothing.
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("nothing-here.mp3", false);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, Mp3MusicAndEffectsPlay) {
    // The encoder is one of the project's build tools (scripts/deps.txt).
    const fs::path wav = folder_ / "assets/music.wav";
    const fs::path mp3 = folder_ / "assets/music.mp3";
    // The quotes keep a path with spaces as one shell word.
    const std::string command = "lame --quiet -b 64 '" + wav.string() + "' '" + mp3.string() + "'";
    // A missing or failing encoder fails the test here, before any playback is judged.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    audio_->playBackgroundMusic("music.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    // The same file now plays as an effect while it is still the music, so both decoding paths are
    // used at once.
    const unsigned id = audio_->playEffect("music.mp3", true);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(audio_->isEffectPlaying(id));
}

}  // namespace
