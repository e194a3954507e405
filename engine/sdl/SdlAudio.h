#pragma once
// Music and sound effects through SDL2_mixer (MP3, OGG, WAV). Paths are asset names resolved
// through the director's files when they are first used.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/sdl/SdlHandles.h"

namespace engine::sdl {

class SdlAudio final : public Audio {
public:
    /// Opens the default sound device; null (with the reason in `error`) when none opens.
    static std::unique_ptr<SdlAudio> open(std::string* error = nullptr);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;

    /// True while the effect started under `id` still sounds.
    bool isEffectPlaying(unsigned id) const;
    bool isBackgroundMusicPaused() const;

private:
    SdlAudio() = default;
    Mix_Music* loadMusic(const std::string& path);
    Mix_Chunk* loadEffect(const std::string& path);
    int channelOf(unsigned id) const;

    std::string musicPath_;
    MusicHandle music_;
    float musicVolume_ = 1;
    std::map<std::string, ChunkHandle> effects_;
    std::vector<unsigned> channelOwners_;  // effect id last started on each channel
    unsigned nextEffectId_ = 1;
};

/// SdlAudio when a sound device opens, otherwise silent audio and one log line saying so.
std::unique_ptr<Audio> openAudioOrSilence();

}  // namespace engine::sdl
