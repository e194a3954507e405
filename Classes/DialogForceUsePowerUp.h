#pragma once
// A prompt that suggests one power-up picked at random: use it, or visit the shop when none is
// owned, or say no thanks. Built once with the gameplay screen, hidden, and shown again each time.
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

class DialogForceUsePowerUp : public ParentLayer, public ClickSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kOffScreenY = 1000;
    static constexpr int kResultShop = 3;
    static constexpr int kResultNoThanks = 8;
    static constexpr int kResultUsePowerUp = 9;

    static std::shared_ptr<DialogForceUsePowerUp> create(std::weak_ptr<DialogDelegate> delegate);
    explicit DialogForceUsePowerUp(ConstructionKey);

    void showDialog();
    void hideDialog();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;
    void onEnter() override;

    /// The power-up id the last showDialog offered (1 to 4).
    int getOfferedPid() const { return offeredPid; }
    bool isBusy() const { return busy; }
    int getResult() const { return result; }

    engine::Sprite* getBox() const { return box.get(); }
    ClickSprite* getUseButton() const { return useButton.get(); }
    ClickSprite* getNoThanksButton() const { return noThanksButton.get(); }
    ClickSprite* getShopButton() const { return shopButton.get(); }
    engine::LabelBMFont* getNameLabel() const { return nameLabel.get(); }
    engine::LabelBMFont* getDescriptionLabel() const { return descriptionLabel.get(); }
    Sprite_PowerUpIcon* getPowerUpIcon(int pid) const;

    /// The offer drawn from two values of the game's random generator, the first thrown away.
    static int pickOfferedPid();

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void build();
    void wireWidgets();
    void refreshCounts();
    void presentOffer();
    void close(int code, std::shared_ptr<engine::Value> object);
    void finishClosing();
    int pidOf(const ClickSprite* sprite) const;

    std::shared_ptr<engine::Sprite> box;
    std::shared_ptr<ClickSprite> useButton;
    std::shared_ptr<ClickSprite> noThanksButton;
    std::shared_ptr<ClickSprite> shopButton;
    std::shared_ptr<engine::LabelBMFont> nameLabel;
    std::shared_ptr<engine::LabelBMFont> descriptionLabel;
    std::array<std::shared_ptr<Sprite_PowerUpIcon>, 4> powerUpIcons;  // by pid - 1

    bool busy = false;
    bool closing = false;
    int result = kResultNoThanks;
    std::shared_ptr<engine::Value> resultObject;
    int offeredPid = 1;
};
