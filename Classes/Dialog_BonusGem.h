#pragma once
// Shows the daily gem bonus just granted and where the player stands in the seven-day cycle.
// Built by the main menu each time a bonus is handed out; reports -9999 once it has left.
#include <memory>
#include <vector>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

class Dialog_BonusGem : public ParentLayer, public ClickSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kOffScreenY = 1000;
    static constexpr int kResultClosed = -9999;
    static constexpr int kGemsPerDay = 50;
    static constexpr int kDaysInCycle = 7;

    /// Reads the amount from the catalogue's bonusToShow.
    static std::shared_ptr<Dialog_BonusGem> create(std::weak_ptr<DialogDelegate> delegate);
    explicit Dialog_BonusGem(ConstructionKey);

    void showDialog();
    void hideDialog();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;

    bool isBusy() const { return busy; }
    int getBonus() const { return bonus; }
    /// The step of the cycle just reached (bonus / 50).
    int getReachedDay() const { return bonus / kGemsPerDay; }

    engine::Sprite* getPanel() const { return panel.get(); }
    ClickSprite* getOkButton() const { return okButton.get(); }
    engine::LabelBMFont* getBonusLabel() const { return bonusLabel.get(); }
    /// Day boxes 1 to 7, in order.
    const std::vector<std::shared_ptr<engine::Sprite>>& getDayBoxes() const { return dayBoxes; }

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void build();
    void buildDayBoxes(engine::Size panelSize, float headingY);
    void wireWidgets();
    void finishClosing();

    std::shared_ptr<engine::Sprite> panel;
    std::shared_ptr<ClickSprite> okButton;
    std::shared_ptr<engine::LabelBMFont> bonusLabel;
    std::vector<std::shared_ptr<engine::Sprite>> dayBoxes;
    std::shared_ptr<engine::ParticleSystem> particles;

    bool busy = false;
    bool closing = false;
    int bonus = 0;
};
