#pragma once
// The loss dialog. While lives remain it first offers the revive challenge; a won challenge
// spends a life and reports result 0 so the level goes on. Otherwise, or after a lost
// challenge, the fail panel shows the lives with the countdown to the next one.
#include <memory>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "PatternDelegate.h"
#include "ReviveReflex.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

class Dialog_GameplayFail : public ParentLayer, public ClickSpriteDelegate, public PatternDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr int kResultRevive = 0;
    static constexpr int kResultRetry = 1;
    static constexpr int kResultQuit = 2;
    static constexpr int kResultShop = 3;
    static constexpr int kResultChallengeLost = 100;

    static std::shared_ptr<Dialog_GameplayFail> create(std::weak_ptr<DialogDelegate> delegate);
    explicit Dialog_GameplayFail(ConstructionKey);

    void showDialog();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;
    void patternFinish() override;
    void patternCanceled() override;

    /// The lives label and the countdown from the player record.
    void refreshLivesTexts();

    bool isBusy() const { return busy; }
    bool isFailPanelOnScreen() const { return failPanelOnScreen; }
    int getResult() const { return result; }
    bool isLivesUpdateScheduled() const;
    ReviveReflex* getReviveReflex() const { return reviveReflex.get(); }
    engine::Sprite* getBox() const { return box.get(); }
    engine::Sprite* getTitle() const { return title.get(); }
    engine::LabelBMFont* getLivesLabel() const { return livesLabel.get(); }
    engine::LabelBMFont* getCountdownLabel() const { return countdownLabel.get(); }
    ClickSprite* getRetryButton() const { return retryButton.get(); }
    ClickSprite* getQuitButton() const { return quitButton.get(); }
    ClickSprite* getShopButton() const { return shopButton.get(); }

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void buildBox();
    void wireWidgets();
    std::shared_ptr<ClickSprite> addButton(const std::string& frame, engine::Vec2 position);

    void scheduleLivesUpdate();
    void updateLives();
    void showReviveChallenge();
    void hideReviveChallenge();
    void showFailPanel();
    void closeDialog();
    void closeFinish();

    std::shared_ptr<ReviveReflex> reviveReflex;
    std::shared_ptr<engine::Sprite> box;
    std::shared_ptr<engine::Sprite> title;
    std::shared_ptr<engine::LabelBMFont> livesLabel;
    std::shared_ptr<engine::LabelBMFont> countdownLabel;
    std::shared_ptr<ClickSprite> retryButton;
    std::shared_ptr<ClickSprite> quitButton;
    std::shared_ptr<ClickSprite> shopButton;

    int result = kResultQuit;
    bool busy = false;
    bool failPanelOnScreen = false;
};
