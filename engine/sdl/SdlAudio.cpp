/*
 * Plays music and sound effects through SDL_mixer, keeping one music piece and a cache of decoded
 * effects keyed by asset path. Play calls load what is missing, so preloading only moves that cost
 * earlier. Each started effect gets a number, recorded in channelOwners_ under its mixer channel;
 * later queries and stops look the channel up from it. Loaded data must stay alive while the mixer
 * uses it, so playback is halted before anything is freed.
 */
#include "engine/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SilentAudio.h"

namespace engine::sdl {
namespace {

constexpr int kInitialChannels = 16;

// An empty result means the asset was not found; both loaders test for that.
std::string resolve(const std::string& asset) {
    auto path = Director::instance().fileUtils().fullPathFor(asset);
    return path ? path->string() : std::string();
}

// Half volume becomes 64, as MIX_MAX_VOLUME is 128. Values outside 0..1 are clamped first.
int toMixerVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<SdlAudio> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("no audio subsystem");
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The message is built before the subsystem is shut down, while SDL's error text still
        // describes the device failure.
        auto result = fail("no sound device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return result;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    // Sized by the number of channels the mixer reports, with 0 marking a channel that has not
    // played an effect.
    audio->channelOwners_.assign(size_t(Mix_AllocateChannels(kInitialChannels)), 0);
    return audio;
}

// Music and chunks are freed here by hand because members are destroyed only after this body, when
// the mixer would already be closed.
SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    music_.reset();
    effects_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Asking for another piece, even just to preload it, stops the current music. The path is stored
// only after a successful load, so a failed piece is tried again next time.
Mix_Music* SdlAudio::loadMusic(const std::string& path) {
    if (music_ && musicPath_ == path) return music_.get();
    Mix_HaltMusic();
    music_.reset();
    musicPath_.clear();
    const std::string file = resolve(path);
    if (file.empty()) {
        logError("music '%s' not found", path.c_str());
        return nullptr;
    }
    music_.reset(Mix_LoadMUS(file.c_str()));
    if (!music_) {
        logError("music '%s' cannot be decoded: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    musicPath_ = path;
    return music_.get();
}

void SdlAudio::preloadBackgroundMusic(const std::string& path) {
    loadMusic(path);
}

void SdlAudio::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_Music* music = loadMusic(path);
    if (!music) return;
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        logError("music '%s' cannot play: %s", path.c_str(), Mix_GetError());
    }
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData) {
        music_.reset();
        musicPath_.clear();
    }
}

void SdlAudio::pauseBackgroundMusic() {
    // The mixer counts paused music as playing, which is why the two state queries below also
    // check for a pause.
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic() {
    if (Mix_PausedMusic()) Mix_ResumeMusic();
}

bool SdlAudio::isBackgroundMusicPlaying() const {
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool SdlAudio::isBackgroundMusicPaused() const {
    return Mix_PlayingMusic() && Mix_PausedMusic();
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    // Kept so that playBackgroundMusic() can apply it again to the next piece.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
}

// The cache owns the chunk, so the returned pointer is good until unloadEffect() or destruction.
// Failures are not cached.
Mix_Chunk* SdlAudio::loadEffect(const std::string& path) {
    if (auto it = effects_.find(path); it != effects_.end()) return it->second.get();
    const std::string file = resolve(path);
    if (file.empty()) {
        logError("sound effect '%s' not found", path.c_str());
        return nullptr;
    }
    ChunkHandle chunk(Mix_LoadWAV(file.c_str()));
    if (!chunk) {
        logError("sound effect '%s' cannot be decoded: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    return effects_.emplace(path, std::move(chunk)).first->second.get();
}

void SdlAudio::preloadEffect(const std::string& path) {
    loadEffect(path);
}

unsigned SdlAudio::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* chunk = loadEffect(path);
    if (!chunk) return 0;
    // Here the last argument counts extra repeats, so 0 plays the sound once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: make room rather than drop the sound.
        channelOwners_.resize(size_t(Mix_AllocateChannels(int(channelOwners_.size()) * 2)), 0);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        logWarning("sound effect '%s' cannot play: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    if (size_t(channel) >= channelOwners_.size()) channelOwners_.resize(size_t(channel) + 1, 0);
    const unsigned id = nextEffectId_++;
    // When the counter wraps round it skips 0, which callers receive for an effect that did not
    // start.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    // Replaces the id of the sound that used this channel before, so an old id can no longer stop
    // or query the new sound.
    channelOwners_[size_t(channel)] = id;
    return id;
}

int SdlAudio::channelOf(unsigned id) const {
    // Without this test, 0 would match the first channel that has not been used.
    if (id == 0) return -1;
    auto it = std::find(channelOwners_.begin(), channelOwners_.end(), id);
    return it == channelOwners_.end() ? -1 : int(it - channelOwners_.begin());
}

bool SdlAudio::isEffectPlaying(unsigned id) const {
    const int channel = channelOf(id);
    // An id stays recorded after its sound ends, so finding the channel is not enough; it must
    // still be playing.
    return channel >= 0 && Mix_Playing(channel);
}

void SdlAudio::stopEffect(unsigned id) {
    const int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
}

void SdlAudio::unloadEffect(const std::string& path) {
    auto it = effects_.find(path);
    if (it == effects_.end()) return;
    // A chunk must not be freed while a channel still mixes it.
    for (int channel = 0; channel < int(channelOwners_.size()); ++channel) {
        // The mixer can still name a channel's last chunk after it has finished, so the playing
        // test comes first. Every channel using this chunk is stopped, whichever call started it.
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.get()) {
            Mix_HaltChannel(channel);
        }
    }
    effects_.erase(it);
}

// Gives the caller a usable Audio object in either case, so a machine without sound needs no
// special handling.
std::unique_ptr<Audio> openAudioOrSilence() {
    std::string error;
    if (auto audio = SdlAudio::open(&error)) return audio;
    logWarning("no sound device (%s); the game runs silently", error.c_str());
    return std::make_unique<SilentAudio>();
}

}  // namespace engine::sdl
