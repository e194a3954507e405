#pragma once
// Audio without a device: keeps the music and effect state exactly as a real device would
// (so the game behaves the same) and records every request. Used when no sound device opens,
// and by tests to see what the game asked to play.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace engine {

class SilentAudio : public Audio {
public:
    /// One line per request, e.g. "playEffect marble/sfx/mp3/coin1.mp3".
    const std::vector<std::string>& requests() const { return requests_; }
    /// Forgets the recorded requests and played effects (the audio state stays).
    void clearRequests() {
        requests_.clear();
        played_.clear();
    }
    /// The effects started since the last clearRequests (paths), in order.
    const std::vector<std::string>& playedEffects() const { return played_; }
    /// Looping effects still playing, by id.
    const std::map<unsigned, std::string>& loopingEffects() const { return looping_; }
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return paused_; }
    bool isMusicLooping() const { return loop_; }
    const std::set<std::string>& preloadedEffects() const { return preloaded_; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return volume_; }

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;

private:
    void record(std::string line) { requests_.push_back(std::move(line)); }

    std::vector<std::string> requests_;
    std::vector<std::string> played_;
    std::string music_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    float volume_ = 1;
    std::set<std::string> preloaded_;
    std::map<unsigned, std::string> looping_;
    unsigned nextId_ = 1;
};

}  // namespace engine
