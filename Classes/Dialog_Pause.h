#pragma once
// The pause panel of a level: a tip, the gem count, the stage title, the four power-ups and the
// buttons to resume, retry, quit or visit the shop. Built once with the gameplay screen, hidden,
// and shown again on every pause. It drops in from above and leaves upwards; the owner hears
// the result once the panel has left.
#include <array>
#include <memory>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "Sprite_PowerUpIcon.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Value.h"

class Dialog_Pause : public ParentLayer, public ClickSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kOffScreenY = 1000;
    static constexpr int kResultRetry = 1;
    static constexpr int kResultQuit = 2;
    static constexpr int kResultShop = 3;
    static constexpr int kResultResume = 8;
    static constexpr int kResultUsePowerUp = 9;

    static std::shared_ptr<Dialog_Pause> create(std::weak_ptr<DialogDelegate> delegate);
    explicit Dialog_Pause(ConstructionKey);

    /// `lockedObject` is a bool value: true while power-ups may not be used (marbles rolling).
    void showDialog(std::shared_ptr<engine::Value> lockedObject);
    void hideDialog();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;
    void onEnter() override;

    bool isLocked() const { return locked; }
    bool isBusy() const { return busy; }
    bool isShown() const { return shown; }
    int getResult() const { return result; }

    engine::Sprite* getPanel() const { return panel.get(); }
    engine::LabelBMFont* getTipLabel() const { return tipLabel.get(); }
    engine::LabelBMFont* getGemLabel() const { return gemLabel.get(); }
    engine::LabelTTF* getStageTitle() const { return stageTitle.get(); }
    ClickSprite* getShopButton() const { return shopButton.get(); }
    ClickSprite* getResumeButton() const { return resumeButton.get(); }
    ClickSprite* getRetryButton() const { return retryButton.get(); }
    ClickSprite* getQuitButton() const { return quitButton.get(); }
    /// The icon of a power-up id (1 Invisible, 2 Shadow, 3 Force Energy, 4 Bom).
    Sprite_PowerUpIcon* getPowerUpIcon(int pid) const;

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void build();
    void buildButtons(engine::Size panelSize);
    void buildPowerUpIcons(engine::Size panelSize);
    void wireWidgets();
    void refreshContents();
    void close(int code, std::shared_ptr<engine::Value> object);
    void finishClosing();
    int pidOf(const ClickSprite* sprite) const;

    std::shared_ptr<engine::Sprite> panel;
    std::shared_ptr<engine::LabelBMFont> tipLabel;
    std::shared_ptr<engine::LabelBMFont> gemLabel;
    std::shared_ptr<engine::LabelTTF> stageTitle;
    std::shared_ptr<ClickSprite> shopButton;
    std::shared_ptr<ClickSprite> resumeButton;
    std::shared_ptr<ClickSprite> retryButton;
    std::shared_ptr<ClickSprite> quitButton;
    std::array<std::shared_ptr<Sprite_PowerUpIcon>, 4> powerUpIcons;  // by pid - 1

    bool locked = false;
    bool busy = false;
    bool shown = false;
    int result = kResultResume;
    std::shared_ptr<engine::Value> resultObject;
};
