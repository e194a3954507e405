/*
 * Sells goods for gems on pages of cards, either under six tabs or, when shopMode is 2, as the
 * elixir alone. init() builds the nodes and then fills the list; later tab changes and purchases
 * go through showList(), which replaces items_, gives the grid the new count and shows page 0. A
 * tap on a card leads to buy(), which checks gems and life before it calls the user record. The
 * gem label is not set there: update() notices the changed balance and moves the shown number
 * towards it frame by frame.
 */
#include "Scene_Shop.h"

#include <algorithm>

#include "Entity_UserData.h"
#include "Util_Dialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace {
const char* const kAtlases[] = {"scene/textureicon.plist", "marble/items/items.plist",
                                "scene/shopscene.plist"};
// One look per tab in the order of the Tab enum, as the position in tabs_ is the tab number. A tab
// added to the enum without a look here would leave a null pointer, which makeTab() cannot turn
// into a string.
const char* const kTabLooks[Scene_Shop::kTabCount] = {"powerup", "other",  "top",
                                                      "eye",     "bottom", "texture"};
// buy() treats the item with this id apart, because it is refused when life is full.
constexpr int kElixirId = 5;
constexpr float kToastSeconds = 1.0f;

engine::Size visibleSize() {
    return engine::Director::instance().getVisibleSize();
}

ToggleSpritePtr makeTab(const std::string& look) {
    auto tab = ToggleSprite::create();
    tab->addChild(ClickSprite::createWithSpriteFrameName("shop_toggle_" + look + "_off.png"));
    tab->addChild(ClickSprite::createWithSpriteFrameName("shop_toggle_" + look + "_on.png"));
    return tab;
}
}  // namespace

std::shared_ptr<Scene_Shop> Scene_Shop::create() {
    auto shop = std::make_shared<Scene_Shop>();
    shop->init();
    return shop;
}

engine::ScenePtr Scene_Shop::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

void Scene_Shop::loadAtlases() {
    // The next screen is built before this one goes, so frames are left for the controller's
    // purge rather than dropped here under the new screen's feet.
    auto& frames = engine::Director::instance().spriteFrameCache();
    for (const char* atlas : kAtlases) {
        if (!frames.isAtlasLoaded(atlas)) frames.addSpriteFramesWithFile(atlas);
    }
}

// The order matters: frames are loaded before sprites are made by name, tabs_ is filled before its
// first entry is lit, and the grid exists before a list is shown.
void Scene_Shop::init() {
    loadAtlases();
    buildBackground();
    buildGemBar();
    buildTabs();

    auto* sound = Util_SoundManager::getInstance();
    sound->playBackgroundShop();
    sound->setBackgroundMusicVolume(1);

    // Lights the switch only; changeActiveTab() loads the list and does not touch the toggles.
    tabs_[kPowerUpTab]->setActiveIndex(1);
    buildCards();

    if (GlobalVariable::getInstance()->shopMode == 2) {
        showElixirOnly();
    } else {
        singleListMode_ = false;
        changeActiveTab(kPowerUpTab);
    }

    // Starts at the real balance, so the label does not count when the shop opens.
    shownGems_ = Entity_UserData::getInstance()->currentGem;
    scheduleUpdate();

    auto& settings = engine::Director::instance().userDefault();
    if (!settings.getBoolForKey("tutorshop", false)) {
        settings.setBoolForKey("tutorshop", true);
        settings.flush();
        Util_Dialog::showShopDialog(this, asReceiver<DialogDelegate>());
    }
    setKeypadEnabled(true);
}

void Scene_Shop::buildBackground() {
    engine::Size visible = visibleSize();
    auto background = engine::Sprite::create("scene/scene_bg.png");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background);

    auto title = engine::LabelBMFont::create("Shop", GlobalVariable::getInstance()->titleFont);
    title->setScale(0.8f);
    title->setPosition(visible.width / 2, visible.height - 50);
    addChild(title);

    backButton_ = ClickSprite::createWithSpriteFrameName("shop_button_back.png");
    backButton_->setPosition(visible.width - backButton_->getContentSize().width - 5, 40);
    backButton_->delegate = asReceiver<ClickSpriteDelegate>();
    addClickedSprite(backButton_);
}

void Scene_Shop::buildGemBar() {
    auto bar = engine::Sprite::createWithSpriteFrameName("shop_bar_gem.png");
    engine::Size barSize = bar->getContentSize();
    bar->setPosition(visibleSize().width / 2, barSize.height / 2);
    addChild(bar);

    auto icon = engine::Sprite::createWithSpriteFrameName("shop_icon_gem.png");
    icon->setPosition(50, barSize.height / 2);
    bar->addChild(icon);

    gemLabel_ = engine::LabelBMFont::create(
        std::to_string(Entity_UserData::getInstance()->currentGem),
        GlobalVariable::getInstance()->gemFont, 0, engine::TextAlignment::Left);
    gemLabel_->setAnchorPoint({0, 0.5f});
    gemLabel_->setPosition(icon->getPositionX() + 50, icon->getPositionY());
    bar->addChild(gemLabel_);
}

void Scene_Shop::buildTabs() {
    engine::Vec2 at(170, visibleSize().height - 110);
    for (const char* look : kTabLooks) {
        auto tab = makeTab(look);
        tab->setPosition(at);
        tab->delegate = asReceiver<ToggleSpriteDelegate>();
        addToggle(tab);
        tabs_.push_back(tab);
        // Moves on by the width of the tab just placed: with looks 130 wide the x values are 170,
        // 300, 430. A tab without a showing sprite adds nothing.
        if (ClickSprite* showing = tab->getActiveSprite()) {
            at.x += showing->getContentSize().width;
        }
    }
}

void Scene_Shop::buildCards() {
    engine::Size visible = visibleSize();
    shopLayer_ = ShopLayer::create();
    addChild(shopLayer_);
    shopLayer_->addItemToClickItems(*this, asReceiver<ClickSpriteDelegate>());

    PagedCardGrid::Layout layout;
    layout.cardsPerPage = kCardsPerPage;
    layout.swipeArea = engine::Rect(0, 150, visible.width, visible.height - 300);
    layout.dotFrame = "shop_page_off.png";
    layout.markerFrame = "shop_page_on.png";
    layout.dotCount = 20;
    layout.dotPosition = [](int dot) { return engine::Vec2(120 + 40.0f * float(dot), 110); };
    // The shop owns the grid, so a shared pointer to the shop kept in the grid's callback would
    // stop both from being freed. With the weak one, the callback does nothing once the shop is
    // gone.
    std::weak_ptr<Node> weakSelf = self();
    grid_ = PagedCardGrid::create(layout, shopLayer_, [weakSelf, this](int page) {
        if (weakSelf.lock()) refreshData(page);
    });
    grid_->createDots(*this);
}

// Returns the list by value, so items_ can be replaced without changing the catalogue's lists. An
// unknown tab gives an empty list.
ShopItemList Scene_Shop::tabList(int tab) {
    auto* catalogue = GlobalVariable::getInstance();
    switch (tab) {
        case kPowerUpTab:
            return catalogue->getPowerUpItems();
        case kOtherTab: {
            // A reference, so erasing shortens the catalogue's own list, and the item of an active
            // mini-game stays out of it in later calls too. Each active game removes one item at
            // most.
            ShopItemList& goods = catalogue->otherGoodsItems;
            for (const auto& game : Entity_UserData::getInstance()->miniGamesScore) {
                if (!game || !game->mgActive) continue;
                auto granting = std::find_if(goods.begin(), goods.end(), [&game](const auto& item) {
                    return item->miniGame == game;
                });
                if (granting != goods.end()) goods.erase(granting);
            }
            return goods;
        }
        case kTopTab:
            return catalogue->getTopItems();
        case kEyeTab:
            return catalogue->getEyeItems();
        case kBottomTab:
            return catalogue->getBottomItems();
        case kTextureTab:
            return catalogue->getTextureItems();
        default:
            return {};
    }
}

void Scene_Shop::changeActiveTab(int tab) {
    currentTab_ = tab;
    showList(tabList(tab));
}

// The tabs are hidden, not removed. With the flag set, toggleSpriteValueChange() ignores them and
// rebuildShownList() asks for the elixir again.
void Scene_Shop::showElixirOnly() {
    singleListMode_ = true;
    for (auto& tab : tabs_) tab->setVisible(false);
    showList(GlobalVariable::getInstance()->getElixir());
}

void Scene_Shop::showList(ShopItemList items) {
    items_ = std::move(items);
    grid_->setItemCount(int(items_.size()));
    refreshData(0);
}

void Scene_Shop::refreshData(int page) {
    // A page below 0 starts at the first item. With four cards a page and 10 items, page 2 starts
    // at index 8 and shows two; past the end the layer gets an empty list.
    size_t first = size_t(std::max(page, 0)) * kCardsPerPage;
    ShopItemList shown;
    for (size_t i = first; i < items_.size() && i < first + kCardsPerPage; ++i) {
        shown.push_back(items_[i]);
    }
    shopLayer_->setShopData(shown);
    grid_->markPage(page);
}

void Scene_Shop::toggleSpriteValueChange(ToggleSprite* toggle, int activeIndex) {
    if (singleListMode_) return;
    auto found = std::find_if(tabs_.begin(), tabs_.end(),
                              [toggle](const auto& tab) { return tab.get() == toggle; });
    if (found == tabs_.end()) return;
    Util_SoundManager::getInstance()->playClick();
    int tab = int(found - tabs_.begin());
    // The tap has already switched the lit tab off, so it is switched on again without reloading
    // the list.
    if (tab == currentTab_) {
        toggle->setActiveIndex(1);
        return;
    }
    if (activeIndex != 1) return;
    for (auto& other : tabs_) {
        if (other.get() != toggle) other->setActiveIndex(0);
    }
    changeActiveTab(tab);
}

void Scene_Shop::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite == backButton_.get()) {
        Util_SoundManager::getInstance()->playClick();
        leave();
        return;
    }
    for (const auto& card : shopLayer_->getCards()) {
        if (card.get() != sprite) continue;
        auto* item = static_cast<ShopItem*>(sprite);
        // A tap buys only if the card holds an item and the touch ended on its buy button;
        // elsewhere on the card it does nothing.
        if (item->getShopData() && item->isOnBuyButton(grid_->getEndPoint())) {
            // Held: the rebuild after the purchase gives the card another item.
            std::shared_ptr<Entity_ShopItem> bought = item->getShopData();
            buy(*bought);
        }
        return;
    }
}

void Scene_Shop::buy(const Entity_ShopItem& item) {
    auto* user = Entity_UserData::getInstance();
    // Having exactly the price is enough: 50 gems buy an item that costs 50.
    if (item.gemPrice > float(user->currentGem)) {
        Util_Dialog::showToast("Not Enough Gem", kToastSeconds);
        return;
    }
    if (item.id != kElixirId) {
        Util_SoundManager::getInstance()->playCoin();
        user->buyItem(item);
    } else if (user->life >= Entity_UserData::kMaxLife) {
        // buyItem() is not called in this case, so a player with full life spends no gems.
        Util_Dialog::showToast("Your life already full", kToastSeconds);
    } else {
        user->buyItem(item);
    }
    // The list is fetched anew, so a change in what is offered shows at once; the view goes back
    // to page 0.
    rebuildShownList();
}

void Scene_Shop::rebuildShownList() {
    if (singleListMode_) {
        showList(GlobalVariable::getInstance()->getElixir());
    } else {
        changeActiveTab(currentTab_);
    }
}

// The shown amount falls by 10 a frame and stops at the balance: from 100 to 75 it reads 90, 80,
// 75. A balance that has risen is reached in one frame, as the lowered number is already below it.
void Scene_Shop::update(float /*dt*/) {
    int gems = Entity_UserData::getInstance()->currentGem;
    if (shownGems_ == gems) return;
    shownGems_ -= kGemCountdownPerFrame;
    if (shownGems_ < gems) shownGems_ = gems;
    gemLabel_->setString(std::to_string(shownGems_));
}

void Scene_Shop::dialogShow(engine::Layer* /*dialog*/) {
    setTouchEnabled(false);
}

void Scene_Shop::dialogClosed(engine::Layer* /*dialog*/, int /*result*/,
                              std::shared_ptr<engine::Value> /*extra*/) {
    setTouchEnabled(true);
}

void Scene_Shop::onTouchesBegan(const engine::Touches& touches) {
    grid_->touchBegan(touches, [&] { ParentLayer::onTouchesBegan(touches); });
}

void Scene_Shop::onTouchesMoved(const engine::Touches& touches) {
    grid_->touchMoved(touches, [&] { ParentLayer::onTouchesMoved(touches); });
}

void Scene_Shop::onTouchesEnded(const engine::Touches& touches) {
    grid_->touchEnded(touches, [&] { ParentLayer::onTouchesEnded(touches); });
}

void Scene_Shop::keyBackClicked() {
    leave();
}

// Serves both the back button and the back key. Clearing shopMode lets the next shop open with its
// tabs, unless it is set to 2 again before then.
void Scene_Shop::leave() {
    GlobalVariable::getInstance()->shopMode = 0;
    Util_SceneController::getInstance()->back();
}
