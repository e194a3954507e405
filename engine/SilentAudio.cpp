/*
 * Keeps a small model of music and effect state and makes no sound. Calls that change the state
 * update plain fields and then append one text line through record, so the request list follows
 * call order. Music counts as audible when playing_ is set and paused_ is not; stopping clears
 * both.
 */
#include "engine/SilentAudio.h"

#include <algorithm>

namespace engine {

void SilentAudio::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic " + path);
}

void SilentAudio::playBackgroundMusic(const std::string& path, bool loop) {
    music_ = path;
    playing_ = true;
    paused_ = false;
    loop_ = loop;
    record("playBackgroundMusic " + path + (loop ? " loop" : ""));
}

void SilentAudio::stopBackgroundMusic(bool releaseData) {
    music_.clear();
    playing_ = false;
    paused_ = false;
    record(releaseData ? "stopBackgroundMusic release" : "stopBackgroundMusic");
}

void SilentAudio::pauseBackgroundMusic() {
    if (playing_) paused_ = true;
    record("pauseBackgroundMusic");
}

void SilentAudio::resumeBackgroundMusic() {
    // Like a device: resuming music that was never started (or was stopped) does nothing.
    if (playing_) paused_ = false;
    record("resumeBackgroundMusic");
}

bool SilentAudio::isBackgroundMusicPlaying() const {
    return playing_ && !paused_;
}

void SilentAudio::setBackgroundMusicVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // The clamped value is recorded, so asking for 1.5 logs 1.000000.
    record("setBackgroundMusicVolume " + std::to_string(volume_));
}

void SilentAudio::preloadEffect(const std::string& path) {
    preloaded_.insert(path);
    record("preloadEffect " + path);
}

unsigned SilentAudio::playEffect(const std::string& path, bool loop) {
    // One-shot effects get a fresh id too but are not kept, so stopEffect with such an id erases
    // nothing and just records.
    unsigned id = nextId_++;
    if (loop) looping_[id] = path;
    played_.push_back(path);
    record("playEffect " + path + (loop ? " loop" : ""));
    return id;
}

void SilentAudio::stopEffect(unsigned id) {
    looping_.erase(id);
    record("stopEffect " + std::to_string(id));
}

void SilentAudio::stopAllEffects() {
    looping_.clear();
    record("stopAllEffects");
}

void SilentAudio::unloadEffect(const std::string& path) {
    // Loops of this path stay in looping_; only the preload mark goes.
    preloaded_.erase(path);
    record("unloadEffect " + path);
}

}  // namespace engine
