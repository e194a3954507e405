#pragma once
// All achievements, five to a page (one kind per page) with the player's progress for that
// kind. On arrival the screen walks through the newly unlocked ones: it turns to each one's
// page and bursts a star on its card.
#include <memory>

#include "AchievementLayer.h"
#include "ClickSpriteDelegate.h"
#include "PagedCardGrid.h"
#include "ParentLayer.h"
#include "engine/Label.h"
#include "engine/Layer.h"

class PagedCardGrid;

class Scene_Achievement : public ParentLayer, public ClickSpriteDelegate {
public:
    static constexpr int kWalkRunning = 99;
    static constexpr float kStarFrameSeconds = 0.1f;

    static std::shared_ptr<Scene_Achievement> create();
    static engine::ScenePtr scene();
    ~Scene_Achievement() override;

    /// Fills the cards from `page`, moves the marker there and shows the page kind's progress.
    void refreshData(int page);
    /// Takes the next waiting achievement and turns to its page; ends the walk when none waits.
    void animatedNewAchievement();
    void starAnimation(engine::Vec2 point);
    void starAnimationFinish(engine::Node* star);

    void clickSpriteClicked(ClickSprite* sprite) override;
    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    /// The keyboard or a pad moved past the last card: the next or previous page.
    bool turnPage(int direction) override { return grid_ && grid_->turnPage(direction); }
    void keyBackClicked() override;

    int getMode() const { return mode_; }
    const Entity_Achievement* getCelebrated() const { return celebrated_.get(); }
    AchievementLayer* getCards() const { return cards_.get(); }
    PagedCardGrid* getGrid() const { return grid_.get(); }
    engine::LabelBMFont* getProgressLabel() const { return progress_.get(); }
    ClickSprite* getBackButton() const { return backButton_.get(); }
    /// The player-record counter shown on `page`, or none for a page without a kind.
    static std::optional<int> progressOfPage(int page);

private:
    void init();
    void buildLayout();
    void cardsSettled();

    int mode_ = 0;
    std::shared_ptr<Entity_Achievement> celebrated_;
    std::shared_ptr<AchievementLayer> cards_;
    std::shared_ptr<PagedCardGrid> grid_;
    std::shared_ptr<engine::LabelBMFont> progress_;
    ClickSpritePtr backButton_;
};
