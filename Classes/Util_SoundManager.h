#pragma once
// The one place that plays music and effects. Knows the player's music and sound switches, keeps
// the background music idempotent (asking again for the playing music leaves it running), and
// turns impact strength into one of eleven impact sounds.
#include <cstdint>
#include <memory>
#include <string>

class Util_SoundManager {
public:
    /// Which background music was last started.
    enum Music {
        kMusicNone = -1,
        kMusicMain = 0,
        kMusicShop = 1,
        kMusicKostum = 2,
        kMusicStage = 3
    };

    static Util_SoundManager* getInstance();
    /// Drops the instance so the next getInstance() reads the stored switches again (tests).
    static void resetForTests();

    /// Music allowed ("music" in stored settings). Screens change it directly, then call save().
    bool musicOn;
    /// Effects and vibration allowed ("sound" in stored settings).
    bool soundOn;

    /// The asset path of a sound: "marble/sfx/mp3/<name>.mp3".
    std::string pathFor(const std::string& name) const;
    int getCurrentMusic() const { return currentMusic_; }

    void playBackgroundMain();
    void playBackgroundShop();
    void playBackgroundKostum();
    void playStageMusic();
    /// The splash story's music: ignores the switch and leaves the current-music id alone.
    void playForestMusic();
    void stopAllMusic();
    void stopAllSoundAndMusic();
    void setBackgroundMusicVolume(float volume);

    void playClick();
    void playMarbleHitMarble();
    /// Impulses above 1 pick marble_1 (up to 20) ... marble_11 (110 and more).
    void playMarbleHitObstacle(float impulse);
    void playMarbleFall();
    void playWin();
    void playLost();
    void playExplosion();
    void playPowerUp();
    /// The rising coin: coins less than a second apart climb coin1 ... coin5.
    void playCoin();
    void playCoin(int n);
    void playMarbleArrgh1();
    void playMarbleArrgh2();
    void playCrack();
    void playMarbleNana1();
    void playMarbleNana2();
    void playMarbleNana3();
    void playMarbleSad();
    void playMarbleThanks();
    void playMarbleYipi();
    void playHeroIdle();
    void playHeroNono();
    void playHeroOhNoo();

    /// Asks the host for a 0.05 s vibration when sound is on.
    void vibrate();
    /// Stores both switches and flushes the stored settings.
    void save();

    void loadSplashSoundEffect();
    void unloadUnUsedEffect();
    void loadGamePlaySoundEffect();

private:
    Util_SoundManager();
    void playEffect(const std::string& name);
    void switchBackgroundMusic(int id, const std::string& name);

    int currentMusic_ = kMusicNone;
    const std::string audioFormat_ = "mp3";
    int coinStep_ = 1;
    int32_t lastCoinTime_ = 0;
    bool coinPlayed_ = false;
};
