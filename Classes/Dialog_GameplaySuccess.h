/*
 * Keeps the widgets, state flags and result code of the win dialog in one layer, which also
 * receives the clicks of its own buttons and the replies of the social bridge. Instances come from
 * create(), and showDialog() then takes the data of the level just won. The shared pointers to the
 * widgets stay private, and other code looks at them through getters that return raw pointers. The
 * owner is held weakly, so the dialog does not keep it alive.
 */
#pragma once
// The win dialog: the box zooms in, the title lands, the score counts up and the stars drop one
// by one. It offers sharing (5 green gems per network, once per opening), the shop, quit, retry
// and next. Built once by the gameplay scene and shown after every win.
#include <array>
#include <memory>
#include <string>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "Entity_UserLevel.h"
#include "ParentLayer.h"
#include "bridge/ZBMLib_Delegate.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

class Dialog_GameplaySuccess : public ParentLayer,
                               public ClickSpriteDelegate,
                               public SocialDelegate {
    // The constructor has to be public for std::make_shared to reach it, but this key type is
    // private, so code outside the class cannot name it. The explicit constructor also stops
    // callers from passing a bare {} instead.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Codes 1 to 3 have the same values as the retry, quit and shop codes of Dialog_Pause. Code 4
    // means Facebook here, and 6 is not used in this list, so a new code should not reuse a number
    // by accident.
    static constexpr int kResultRetry = 1;
    static constexpr int kResultQuit = 2;
    static constexpr int kResultShop = 3;
    static constexpr int kResultFacebook = 4;
    static constexpr int kResultTwitter = 5;
    static constexpr int kResultNext = 7;
    static constexpr int kScoreStep = 20;
    static constexpr int kShareRewardGems = 5;

    static std::shared_ptr<Dialog_GameplaySuccess> create(std::weak_ptr<DialogDelegate> delegate);
    explicit Dialog_GameplaySuccess(ConstructionKey);

    /// `level`: "n" the 0-based index of the level just won, "s" its stars, "sc" its score.
    void showDialog(const Entity_UserLevel& level);

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;
    void socialSuccessed(const std::string& message, int number) override;
    void socialFailed(const std::string& message, int number) override;

    /// The share texts for the remembered level and stars.
    std::string shareMessage() const;
    std::string sharePicture() const;
    std::string twitterText() const;

    bool isBusy() const { return busy; }
    bool isShown() const { return shown; }
    int getResult() const { return result; }
    // The running and target scores are separate values because the score counts up on screen;
    // code that wants the final score should read the target.
    int getRunningScore() const { return runningScore; }
    int getTargetScore() const { return targetScore; }
    int getStarsDropped() const { return starsDropped; }
    engine::Sprite* getBox() const { return box.get(); }
    engine::Sprite* getTitle() const { return title.get(); }
    // Valid indexes are 0 to 2. at() throws std::out_of_range for anything else, so index 3 does
    // not quietly read past the array.
    engine::Sprite* getStar(int index) const { return stars.at(index).get(); }
    engine::ParticleSystem* getStarParticle(int index) const {
        return starParticles.at(index).get();
    }
    engine::ParticleSystem* getWinParticle() const { return winParticle.get(); }
    // The raw pointers stay owned by this dialog. They are null until the matching widget has been
    // assigned, and a caller must not delete them or keep them longer than the dialog.
    engine::LabelBMFont* getScoreLabel() const { return scoreLabel.get(); }
    engine::LayerColor* getLoadingCover() const { return loadingCover.get(); }
    ClickSprite* getFacebookButton() const { return facebookButton.get(); }
    ClickSprite* getTwitterButton() const { return twitterButton.get(); }
    ClickSprite* getShopButton() const { return shopButton.get(); }
    ClickSprite* getQuitButton() const { return quitButton.get(); }
    ClickSprite* getRetryButton() const { return retryButton.get(); }
    ClickSprite* getNextButton() const { return nextButton.get(); }

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void buildBox();
    void buildStars();
    void buildLoadingCover();
    void wireWidgets();
    std::shared_ptr<ClickSprite> addButton(const std::string& frame, engine::Vec2 position);

    void showTitle();
    void dropStar(int dropped);
    void updateRunningScore();
    void closeDialog();
    void finishClosing();
    void shareToFacebook();
    void shareToTwitter();
    void setLoadingCoverShown(bool coverShown);

    std::shared_ptr<engine::ParticleSystem> winParticle;
    std::shared_ptr<engine::Sprite> box;
    std::shared_ptr<engine::Sprite> title;
    std::shared_ptr<engine::Sprite> starFrame;
    std::shared_ptr<engine::LabelBMFont> scoreLabel;
    // This array and the next have the same length, so the index range 0 to 2 fits both.
    std::array<std::shared_ptr<engine::Sprite>, 3> stars;
    std::array<std::shared_ptr<engine::ParticleSystem>, 3> starParticles;
    std::shared_ptr<engine::LayerColor> loadingCover;
    std::shared_ptr<ClickSprite> facebookButton;
    std::shared_ptr<ClickSprite> twitterButton;
    std::shared_ptr<ClickSprite> shopButton;
    std::shared_ptr<ClickSprite> quitButton;
    std::shared_ptr<ClickSprite> retryButton;
    std::shared_ptr<ClickSprite> nextButton;

    int levelIndex = 0;
    int starsToShow = 0;
    int targetScore = 0;
    int runningScore = 0;
    int starsDropped = 0;
    // getResult() therefore returns 2 as long as nothing else has been stored.
    int result = kResultQuit;
    bool busy = false;
    bool shown = false;
};
