#pragma once
// The screen a level is played on: the board under a heads-up display. It keeps the level's
// score, reports what happens on the board to the player record and carries out the answers of
// the in-play dialogs (revive, retry, next, quit, resume, use a power-up).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "GameplayDelegate.h"
#include "ParentLayer.h"
#include "Replay.h"
#include "Sprite_PowerUpIcon.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

class Dialog_GameplayFail;
class Dialog_GameplaySuccess;
class Dialog_Pause;
class DialogForceUsePowerUp;
class Physics_VorpelinWorld;

class Scene_Gameplay : public ParentLayer,
                       public GameplayDelegate,
                       public DialogDelegate,
                       public ClickSpriteDelegate {
public:
    static constexpr int kStartScore = 100;
    static constexpr int kShotCost = 10;
    static constexpr int kScoreCountStep = 10;
    static constexpr int kPowerUpCount = 4;
    static constexpr int kFailuresBeforeStuckTutorial = 3;
    static constexpr float kQuickBlinkSeconds = 0.2f;
    static constexpr float kSlowBlinkSeconds = 1.0f;

    // What to do when a tutorial closes.
    static constexpr int kNoFollowUp = 99;
    static constexpr int kTitleAfterPowerUpTutorial = 100;
    static constexpr int kFailDialogAfterTutorial = 101;
    static constexpr int kTitleAfterHowToPlay = 102;

    // Dialog results.
    static constexpr int kResultRevive = 0;
    static constexpr int kResultRetry = 1;
    static constexpr int kResultQuit = 2;
    static constexpr int kResultNext = 7;
    static constexpr int kResultResume = 8;
    static constexpr int kResultUsePowerUp = 9;

    static std::shared_ptr<Scene_Gameplay> create();
    static engine::ScenePtr scene();
    ~Scene_Gameplay() override;

    void onEnter() override;
    void keyBackClicked() override;
    void clickSpriteClicked(ClickSprite* sprite) override;

    // The board's callbacks.
    void gameplaySuccess(void* object) override;
    void gameplayFailed(void* object) override;
    void gameplayShoot() override;
    void gameplayGemCollect(int kind) override;
    void gameplayPowerUpUsed(int powerUp) override;
    void gameplayMarbleOutside(long value, engine::Vec2 position) override;
    void gameplayStartAnimation() override;
    void gameplayEndAnimation() override;
    void gameplayReviveHeroEnd() override;
    void gameplayAllMarbleStop() override;
    void gameplayYippieEnd() override;

    // The dialogs' callbacks.
    void dialogShow(engine::Layer* dialog) override;
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override;

    /// Counts the shown score towards the real one, one step per frame.
    void updateRunningScore(float dt);
    /// Brings every label and icon of the heads-up display up to date.
    void resetData();
    /// The level's title; at its end the hero drops in.
    void startTitle();
    void showPauseDialog();

    // State, for tests.
    Physics_VorpelinWorld* getWorld() const { return world_.get(); }
    int getScore() const { return score_; }
    int getDisplayedScore() const { return displayedScore_; }
    bool isAnimating() const { return animating_; }
    bool isDialogShown() const { return dialogShown_; }
    bool isPauseShown() const { return pauseShown_; }
    int getTutorialFollowUp() const { return tutorialFollowUp_; }
    int getLastDialogResult() const { return lastDialogResult_; }
    int getFailuresInARow() const { return failuresInARow_; }
    int getDropIns() const { return dropIns_; }

    engine::LabelBMFont* getScoreLabel() const { return scoreLabel_.get(); }
    /// The level's title while it is shown, else null.
    engine::LabelBMFont* getTitleLabel() const { return titleLabel_.get(); }
    engine::LabelBMFont* getGemCountLabel() const { return gemCountLabel_.get(); }
    engine::LabelBMFont* getLifeCountLabel() const { return lifeCountLabel_.get(); }
    engine::LabelBMFont* getGuideCountLabel() const { return guideCountLabel_.get(); }
    ClickSprite* getLifeIcon() const { return lifeIcon_.get(); }
    engine::Sprite* getGuideIcon() const { return guideIcon_.get(); }
    ClickSprite* getPauseButton() const { return pauseButton_.get(); }
    ClickSprite* getShopButton() const { return shopButton_.get(); }
    /// Power-up 1 Invisible, 2 Shadow, 3 Force Energy, 4 Bom.
    Sprite_PowerUpIcon* getPowerUpIcon(int powerUp) const;
    engine::ParticleSystem* getGemEffect(int kind) const;
    engine::ParticleSystem* getLifeEffect() const { return lifeEffect_.get(); }
    bool isLifeIconBlinking() const { return lifeBlinking_; }
    bool isGuideIconBlinking() const { return guideBlinking_; }
    bool isPauseButtonBlinking() const { return pauseBlinking_; }

    /// What the board records of the attempt in play.
    const Replay& getRecording() const { return recording_; }
    Dialog_GameplaySuccess* getSuccessDialog() const { return successDialog_.get(); }
    Dialog_GameplayFail* getFailDialog() const { return failDialog_.get(); }
    Dialog_Pause* getPauseDialog() const { return pauseDialog_.get(); }
    DialogForceUsePowerUp* getPowerUpOffer() const { return powerUpOffer_.get(); }

private:
    Scene_Gameplay() = default;
    void init();
    void loadAtlases();
    void buildWorld();
    void buildHud();
    void buildCounters(engine::Size win);
    std::shared_ptr<engine::LabelBMFont> addCountLabel(const std::string& font,
                                                       const engine::Node& icon);
    std::shared_ptr<engine::ParticleSystem> addHiddenEffect(const std::string& file,
                                                            engine::Vec2 position);
    void buildButtons(engine::Size win);
    void buildPowerUpIcons(engine::Size win);
    void buildDialogs();
    void showFirstTutorial();
    void finishTitle();

    void setInputEnabled(bool enabled);
    bool powerUpsLocked() const;
    void setBlinking(engine::Node& node, bool& blinkingNow, bool shouldBlink, float halfPeriod);

    void onSuccess();
    void onFailure();
    void openFailDialog();
    void showPowerUpOffer();
    void carryOut(int result, const std::shared_ptr<engine::Value>& extra);
    void retryLevel();
    void startRecording();
    void storeRecording();
    void quitToPreviousScreen();
    void tapPowerUp(int powerUp);
    void openShop(int shopMode);

    std::shared_ptr<Physics_VorpelinWorld> world_;
    Replay recording_;  // the attempt being played; the world writes into it
    int64_t startTimeMs_ = 0;
    int score_ = kStartScore;
    int displayedScore_ = kStartScore;

    std::shared_ptr<engine::LabelBMFont> scoreLabel_;
    std::shared_ptr<engine::Sprite> gemIcon_;
    std::array<std::shared_ptr<engine::ParticleSystem>, 4> gemEffects_;
    std::shared_ptr<engine::LabelBMFont> gemCountLabel_;
    std::shared_ptr<ClickSprite> lifeIcon_;
    std::shared_ptr<engine::ParticleSystem> lifeEffect_;
    std::shared_ptr<engine::LabelBMFont> lifeCountLabel_;
    std::shared_ptr<engine::Sprite> guideIcon_;
    std::shared_ptr<engine::LabelBMFont> guideCountLabel_;
    std::shared_ptr<ClickSprite> pauseButton_;
    std::shared_ptr<ClickSprite> shopButton_;
    std::array<std::shared_ptr<Sprite_PowerUpIcon>, kPowerUpCount> powerUpIcons_;
    bool lifeBlinking_ = false;
    bool guideBlinking_ = false;
    bool pauseBlinking_ = false;
    // The power-up lock the icons show.
    bool iconsLocked_ = true;

    std::shared_ptr<Dialog_GameplayFail> failDialog_;
    std::shared_ptr<Dialog_GameplaySuccess> successDialog_;
    std::shared_ptr<Dialog_Pause> pauseDialog_;
    std::shared_ptr<DialogForceUsePowerUp> powerUpOffer_;

    std::shared_ptr<engine::Sprite> titleBox_;
    std::shared_ptr<engine::LabelBMFont> titleLabel_;

    bool animating_ = false;
    bool dialogShown_ = false;
    bool pauseShown_ = false;
    int tutorialFollowUp_ = kNoFollowUp;
    // Before any dialog has closed the first drop-in must not look like a revive.
    int lastDialogResult_ = -1;
    int failuresInARow_ = 0;
    int dropIns_ = 0;
};
