/*
 * Turns game events into audio file paths and hands them to the engine, subject to the musicOn and
 * soundOn flags. The main, shop, kostum and stage tracks are tracked in currentMusic_, so asking
 * again for the one already recorded doesn't restart it. One-shot sounds go through playEffect,
 * which checks soundOn. The flags are read from the user settings at construction and written back
 * only by save. The load and unload methods work ahead of playback and ignore both flags.
 */
#include "Util_SoundManager.h"

#include <algorithm>
#include <string_view>

#include "GlobalVariable.h"
#include "bridge/HostApplication.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"

namespace {
std::unique_ptr<Util_SoundManager>& instanceSlot() {
    static std::unique_ptr<Util_SoundManager> instance;
    return instance;
}

engine::Audio& audio() {
    return engine::Director::instance().audio();
}

constexpr float kVibrationSeconds = 0.05f;
constexpr int32_t kCoinClimbWindowMs = 1000;
constexpr int kHighestCoin = 5;
constexpr int kHeaviestImpact = 11;
}  // namespace

Util_SoundManager* Util_SoundManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new Util_SoundManager());
    return slot.get();
}

// The next getInstance builds a new manager that reads the settings again, so flag changes that
// were not saved are lost.
void Util_SoundManager::resetForTests() {
    instanceSlot().reset();
}

Util_SoundManager::Util_SoundManager() {
    auto& settings = engine::Director::instance().userDefault();
    // A key that was never stored counts as on, so a first run has both music and sound.
    musicOn = settings.getBoolForKey("music", true);
    soundOn = settings.getBoolForKey("sound", true);
}

std::string Util_SoundManager::pathFor(const std::string& name) const {
    // Built in place: every bump and coin asks for a path.
    static constexpr std::string_view kFolder = "marble/sfx/";
    std::string path;
    // The final 2 covers the slash and the dot. With a format of "ogg", "win" becomes
    // marble/sfx/ogg/win.ogg: 11 + 3 + 6 + 2 = 22 characters, in a single allocation.
    path.reserve(kFolder.size() + name.size() + 2 * audioFormat_.size() + 2);
    path.append(kFolder)
        .append(audioFormat_)
        .append("/")
        .append(name)
        .append(".")
        .append(audioFormat_);
    return path;
}

void Util_SoundManager::switchBackgroundMusic(int id, const std::string& name) {
    if (currentMusic_ == id) return;
    audio().stopBackgroundMusic(true);
    // Returns before the id is recorded, so the same request made once music is back on starts the
    // track instead of stopping at the first check.
    if (!musicOn) return;
    currentMusic_ = id;
    audio().preloadBackgroundMusic(pathFor(name));
    audio().playBackgroundMusic(pathFor(name), true);
}

void Util_SoundManager::playBackgroundMain() {
    switchBackgroundMusic(kMusicMain, "music_main2");
}

void Util_SoundManager::playBackgroundShop() {
    switchBackgroundMusic(kMusicShop, "music_shop");
}

void Util_SoundManager::playBackgroundKostum() {
    switchBackgroundMusic(kMusicKostum, "music_kostum");
}

// A single id stands for every stage. A new currentStageKey is therefore heard only after
// stopAllMusic or another tracked piece has changed currentMusic_.
void Util_SoundManager::playStageMusic() {
    if (currentMusic_ == kMusicStage || !musicOn) return;
    currentMusic_ = kMusicStage;
    std::string track = pathFor("stage_" + GlobalVariable::getInstance()->currentStageKey);
    audio().preloadBackgroundMusic(track);
    audio().playBackgroundMusic(track, true);
}

void Util_SoundManager::playForestMusic() {
    audio().preloadBackgroundMusic(pathFor("stage_land"));
    audio().playBackgroundMusic(pathFor("stage_land"), true);
}

void Util_SoundManager::stopAllMusic() {
    // Forgetting the id lets a later request for the same track start it again.
    currentMusic_ = kMusicNone;
    audio().stopBackgroundMusic(true);
}

void Util_SoundManager::stopAllSoundAndMusic() {
    audio().stopAllEffects();
    stopAllMusic();
}

void Util_SoundManager::setBackgroundMusicVolume(float volume) {
    audio().setBackgroundMusicVolume(volume);
}

void Util_SoundManager::playEffect(const std::string& name) {
    if (soundOn) audio().playEffect(pathFor(name), false);
}

void Util_SoundManager::playClick() {
    playEffect("button_click");
}
void Util_SoundManager::playMarbleHitMarble() {
    playEffect("marble_marble");
}

void Util_SoundManager::playMarbleHitObstacle(float impulse) {
    // Checking soundOn here as well saves building a name that playEffect would discard.
    if (impulse <= 1 || !soundOn) return;
    // Very large impulses would overflow the int conversion: clamp in float first.
    float tenth = std::clamp(impulse / 10.0f, 1.0f, float(kHeaviestImpact));
    // The cast truncates: impulse 35 gives 3.5 and plays marble_3, 5 is raised from 0.5 to 1, and
    // 500 is capped at 11. The lower bound keeps marble_0 from ever being requested.
    playEffect("marble_" + std::to_string(static_cast<int>(tenth)));
}

void Util_SoundManager::playMarbleFall() {
    playEffect("marble_11");
}
void Util_SoundManager::playWin() {
    playEffect("win");
}
void Util_SoundManager::playLost() {
    playEffect("lost");
}
void Util_SoundManager::playExplosion() {
    playEffect("explosion");
}
void Util_SoundManager::playPowerUp() {
    playEffect("powerup");
}

// With sound off this returns before touching the step or the time, so silent coins don't count
// towards the climb.
void Util_SoundManager::playCoin() {
    if (!soundOn) return;
    playEffect("coin" + std::to_string(coinStep_));
    // The subtraction below is done unsigned because signed overflow is undefined. From 2147483600
    // to a wrapped -2147483600 it gives 96 ms.
    int32_t now = engine::millisecondClock(engine::Director::instance().clock());
    // Wrapping difference, as the millisecond clock itself wraps.
    int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastCoinTime_));
    // The first coin of the run always counts as after a gap: the wrapped clock may be negative,
    // which would otherwise look like a coin moments ago.
    bool afterGap = !coinPlayed_ || elapsed >= kCoinClimbWindowMs;
    // This sets the step for the next coin, as the current one has already sounded. Coins 300 ms
    // apart move it through 1, 2, 3, 4 and 5, where it stays; a gap of exactly 1000 ms already
    // resets it to 1.
    coinStep_ = afterGap ? 1 : std::min(coinStep_ + 1, kHighestCoin);
    lastCoinTime_ = now;
    coinPlayed_ = true;
}

// Leaves the climb of the other overload untouched. n is not checked, and loadGamePlaySoundEffect
// preloads only 1 to 5.
void Util_SoundManager::playCoin(int n) {
    playEffect("coin" + std::to_string(n));
}
void Util_SoundManager::playMarbleArrgh1() {
    playEffect("marble_arrgh_1");
}
void Util_SoundManager::playMarbleArrgh2() {
    playEffect("marble_arrgh_2");
}
void Util_SoundManager::playCrack() {
    playEffect("crack");
}
void Util_SoundManager::playMarbleNana1() {
    playEffect("marble_nana_1");
}
void Util_SoundManager::playMarbleNana2() {
    playEffect("marble_nana_2");
}
void Util_SoundManager::playMarbleNana3() {
    playEffect("marble_nana_3");
}
void Util_SoundManager::playMarbleSad() {
    playEffect("marble_sad");
}
void Util_SoundManager::playMarbleThanks() {
    playEffect("marble_thanks");
}
void Util_SoundManager::playMarbleYipi() {
    playEffect("marble_yipi");
}
void Util_SoundManager::playHeroIdle() {
    playEffect("hero_idle");
}
void Util_SoundManager::playHeroNono() {
    playEffect("hero_nono");
}
void Util_SoundManager::playHeroOhNoo() {
    playEffect("hero_ohnoo");
}

// Vibration has no setting of its own: it follows soundOn, and nothing happens when there is no
// host application.
void Util_SoundManager::vibrate() {
    if (!soundOn) return;
    if (auto* app = HostApplication::shared()) app->vibrate(kVibrationSeconds);
}

// The two keys must stay the same as those the constructor reads, or the choices would not survive
// a restart.
void Util_SoundManager::save() {
    auto& settings = engine::Director::instance().userDefault();
    settings.setBoolForKey("music", musicOn);
    settings.setBoolForKey("sound", soundOn);
    settings.flush();
}

// Names go through pathFor just as in playEffect, so the preloaded path is the one requested
// later.
void Util_SoundManager::loadSplashSoundEffect() {
    for (const char* name :
         {"hero_ohnoo", "crack", "marble_nana_1", "marble_nana_2", "marble_nana_3",
          "marble_arrgh_1", "marble_arrgh_2", "music_main", "win"})
        audio().preloadEffect(pathFor(name));
}

// Call this before loadGamePlaySoundEffect, not after: hero_ohnoo is in both lists and would be
// dropped again. "win" from the splash set stays loaded, as gameplay uses it too.
void Util_SoundManager::unloadUnUsedEffect() {
    for (const char* name : {"hero_ohnoo", "crack", "music_main2", "marble_nana_1", "marble_nana_2",
                             "marble_nana_3", "marble_arrgh_1", "marble_arrgh_2", "music_main"})
        audio().unloadEffect(pathFor(name));
}

void Util_SoundManager::loadGamePlaySoundEffect() {
    for (const char* name :
         {"marble_marble", "win", "lost", "explosion", "powerup", "marble_cry", "marble_sad",
          "marble_thanks", "marble_yipi", "hero_idle", "hero_nono", "hero_ohnoo"})
        audio().preloadEffect(pathFor(name));
    // Covers each name playMarbleHitObstacle can form, plus marble_11 for a fall. Raising
    // kHeaviestImpact or kHighestCoin needs a sound file for each added number.
    for (int k = 1; k <= kHeaviestImpact; ++k)
        audio().preloadEffect(pathFor("marble_" + std::to_string(k)));
    for (int k = 1; k <= kHighestCoin; ++k)
        audio().preloadEffect(pathFor("coin" + std::to_string(k)));
}
