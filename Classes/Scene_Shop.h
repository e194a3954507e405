/*
 * Declares the shop screen as one layer that also receives its own clicks, toggle changes and
 * dialog events. items_ is the list on show, whether it came from a tab or is the elixir alone,
 * and the grid and the card layer page through it. The getters give out raw pointers to nodes that
 * the shop keeps owning.
 */
#pragma once
// The shop: gems buy power-ups, the elixir, mini-games and accessories. Six tabs of pages of four
// cards; opened from the game for refilling lives it shows the elixir alone, without tabs.
#include <memory>
#include <string>
#include <vector>

#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "ParentLayer.h"
#include "ShopLayer.h"
#include "ToggleSpriteDelegate.h"
#include "engine/Label.h"

class Scene_Shop : public ParentLayer,
                   public ClickSpriteDelegate,
                   public ToggleSpriteDelegate,
                   public DialogDelegate {
public:
    // The values index tabs_ and the tab looks, so kTabCount must stay last.
    enum Tab { kPowerUpTab = 0, kOtherTab, kTopTab, kEyeTab, kBottomTab, kTextureTab, kTabCount };
    static constexpr int kCardsPerPage = ShopLayer::kCardCount;
    // Gems taken off the shown amount per frame while it falls to the real balance.
    static constexpr int kGemCountdownPerFrame = 10;

    static std::shared_ptr<Scene_Shop> create();
    static engine::ScenePtr scene();

    // Loads the list only; the caller sees to which toggle is lit.
    void changeActiveTab(int tab);
    void refreshData(int page);
    void showElixirOnly();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void toggleSpriteValueChange(ToggleSprite* toggle, int activeIndex) override;
    void dialogShow(engine::Layer* dialog) override;
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override;
    void update(float dt) override;

    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    /// The keyboard or a pad moved past the last card: the next or previous page.
    bool turnPage(int direction) override { return grid_ && grid_->turnPage(direction); }
    void keyBackClicked() override;

    int getCurrentTab() const { return currentTab_; }
    bool isSingleListMode() const { return singleListMode_; }
    const ShopItemList& getItems() const { return items_; }
    int getShownGems() const { return shownGems_; }
    engine::LabelBMFont* getGemLabel() const { return gemLabel_.get(); }
    ShopLayer* getShopLayer() const { return shopLayer_.get(); }
    PagedCardGrid* getGrid() const { return grid_.get(); }
    ClickSprite* getBackButton() const { return backButton_.get(); }
    // Uses at(), so a number outside 0 to 5 throws std::out_of_range.
    ToggleSprite* getTab(int tab) const { return tabs_.at(size_t(tab)).get(); }

private:
    void init();
    void loadAtlases();
    void buildBackground();
    void buildGemBar();
    void buildTabs();
    void buildCards();
    ShopItemList tabList(int tab);
    void showList(ShopItemList items);
    void buy(const Entity_ShopItem& item);
    void rebuildShownList();
    void leave();

    int currentTab_ = kPowerUpTab;
    // While true, toggle changes are ignored and a rebuild fetches the elixir instead of
    // currentTab_.
    bool singleListMode_ = false;
    ShopItemList items_;
    // The amount on the label, which may lag behind the user's currentGem; buy() checks the
    // latter.
    int shownGems_ = 0;
    std::shared_ptr<engine::LabelBMFont> gemLabel_;
    ClickSpritePtr backButton_;
    std::vector<ToggleSpritePtr> tabs_;
    std::shared_ptr<ShopLayer> shopLayer_;
    std::shared_ptr<PagedCardGrid> grid_;
};
