#pragma once
// The costume room: the player dresses one character of the collection with the accessories
// bought in the shop, a tab per kind and pages of six cards, and may make it the hero of play
// or share a picture of it for a few gems.
#include <memory>
#include <string>
#include <vector>

#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "Entity_Accessories.h"
#include "Entity_MarbleCharacter.h"
#include "PagedCardGrid.h"
#include "ParentLayer.h"
#include "ToggleSpriteDelegate.h"
#include "bridge/ZBMLib_Delegate.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class PagedCardGrid;
class SaloonItem;
class SaloonLayer;
class VorpelinHeroWithoutBody;

class Scene_Saloon : public ParentLayer,
                     public ClickSpriteDelegate,
                     public ToggleSpriteDelegate,
                     public DialogDelegate,
                     public SocialDelegate {
public:
    enum Tab { kTabTop = 2, kTabEye = 3, kTabBottom = 4, kTabTexture = 5 };
    static constexpr int kCardsPerPage = 6;
    static constexpr int kShareGems = 5;

    static std::shared_ptr<Scene_Saloon> create();
    static engine::ScenePtr scene();
    ~Scene_Saloon() override;

    /// Shows the owned accessories of `tab` from page 0.
    void changeActiveTab(int tab);
    /// Fills the six cards from `page` of the list shown.
    void refreshData(int page);
    /// Brings the preview in line with the edited character's slots.
    void createMarbleSprite();

    void clickSpriteClicked(ClickSprite* sprite) override;
    void toggleSpriteValueChange(ToggleSprite* toggle, int activeIndex) override;

    /// The waiting cover while the host shares; input stays off until it is hidden.
    void showLoading();
    void hideLoading();

    void socialSuccessed(const std::string& message, int number) override;
    void socialFailed(const std::string& message, int number) override;

    void dialogShow(engine::Layer* dialog) override;
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override;

    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    /// The keyboard or a pad moved past the last card: the next or previous page.
    bool turnPage(int direction) override { return grid_ && grid_->turnPage(direction); }
    void keyBackClicked() override;

    /// The picture address shared for `character`: the picture service and its pattern.
    static std::string pictureAddress(const Entity_MarbleCharacter& character);

    int getActiveTab() const { return activeTab_; }
    int getPage() const { return page_; }
    const std::vector<Entity_Accessories>& getShownList() const { return shownList_; }
    Entity_MarbleCharacter* getEditedCharacter() const { return edited_.get(); }
    PagedCardGrid* getGrid() const { return grid_.get(); }
    SaloonLayer* getCardRow() const { return cardRow_.get(); }
    VorpelinHeroWithoutBody* getPreview() const { return preview_.get(); }
    ToggleSprite* getTabSwitch(int tab) const;
    ToggleSprite* getActivationSwitch() const { return activationSwitch_.get(); }
    ClickSprite* getBackButton() const { return backButton_.get(); }
    ClickSprite* getShopButton() const { return shopButton_.get(); }
    ClickSprite* getShareButton() const { return shareButton_.get(); }
    engine::LayerColor* getLoadingCover() const { return loadingCover_.get(); }

private:
    Scene_Saloon() = default;
    void init();
    void buildLayout();
    void buildButtons(engine::Size visible);
    void buildTabSwitches(engine::Size visible);
    void buildCardGrid(engine::Size visible);
    void buildLoadingCover(engine::Size visible);
    void createPreview();
    void showTutorialOnFirstVisit();
    void wearOrTakeOff(const Entity_Accessories& accessory);
    void activate(bool editedIsActive);
    void share();
    void setInputEnabled(bool enabled);
    int tabOf(const ToggleSprite* toggle) const;
    SaloonItem* cardOf(const ClickSprite* sprite) const;

    std::shared_ptr<Entity_MarbleCharacter> edited_;
    std::vector<Entity_Accessories> shownList_;
    int activeTab_ = kTabTop;
    int page_ = 0;
    // Replies are only taken while a share of this visit waits for one.
    bool sharePending_ = false;

    std::shared_ptr<SaloonLayer> cardRow_;
    std::shared_ptr<PagedCardGrid> grid_;
    engine::SpritePtr marbleBox_;
    std::shared_ptr<VorpelinHeroWithoutBody> preview_;
    std::vector<ToggleSpritePtr> tabSwitches_;
    ToggleSpritePtr activationSwitch_;
    ClickSpritePtr backButton_;
    ClickSpritePtr shopButton_;
    ClickSpritePtr shareButton_;
    std::shared_ptr<engine::LayerColor> loadingCover_;
};
