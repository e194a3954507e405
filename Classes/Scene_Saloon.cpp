/*
 * Runs the costume screen, where a tap on an accessory card puts the item on one character or
 * takes it off. init() picks the character, builds the nodes and opens the first tab; after that,
 * taps arrive through the click and toggle callbacks. A tab change copies the owned accessories of
 * that kind into shownList_, and refreshData() cuts one page out of it for the card row. Dressing
 * writes straight into edited_, then updates the preview, saves and refills the cards. Sharing
 * hands over to the host application and keeps input off until a social callback answers.
 */
#include "Scene_Saloon.h"

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "SaloonLayer.h"
#include "Util_Dialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHeroWithoutBody.h"
#include "bridge/Endpoints.h"
#include "bridge/HostApplication.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kTutorialKey = "tutorkostum";
constexpr const char* kAtlases[] = {"scene/textureicon.plist", "marble/items/items.plist",
                                    "scene/kostumscene.plist", "marble/polos/marbles.plist",
                                    "marble/tattoo/tattoo.plist"};
// Rows follow the order of the Tab enum, because tabOf() and getTabSwitch() convert between row
// index and tab with kTabTop alone.
constexpr const char* kTabLooks[][2] = {
    {"kostum_toggle_top_off.png", "kostum_toggle_top_on.png"},
    {"kostum_toggle_eye_off.png", "kostum_toggle_eye_on.png"},
    {"kostum_toggle_bottom_off.png", "kostum_toggle_bottom_on.png"},
    {"kostum_toggle_texture_off.png", "kostum_toggle_texture_on.png"}};

// The tabs count from 2, so kTabTop gives type 0 and kTabTexture (5) gives type 3. This holds only
// while the accessory types keep the order of the tabs.
int accessoryTypeOf(int tab) {
    return tab - Scene_Saloon::kTabTop;
}

// Returns a reference into the character, so the caller fills or empties the slot in place. A type
// without a case of its own lands in the top slot.
std::optional<Entity_Accessories>& slotOf(Entity_MarbleCharacter& character, int type) {
    switch (type) {
        case Entity_Accessories::Eye:
            return character.eye;
        case Entity_Accessories::Mouth:
            return character.mouth;
        case Entity_Accessories::Texture:
            return character.texture;
        default:
            return character.top;
    }
}

// The order of the children matters: index 0 is the off look and index 1 the on look, as the
// toggle handlers expect.
ToggleSpritePtr makeToggle(const char* off, const char* on) {
    auto toggle = ToggleSprite::create();
    toggle->addChild(ClickSprite::createWithSpriteFrameName(off));
    toggle->addChild(ClickSprite::createWithSpriteFrameName(on));
    return toggle;
}

// The character the collection chose; without one the active hero is dressed.
std::shared_ptr<Entity_MarbleCharacter> characterToEdit() {
    if (auto chosen = GlobalVariable::getInstance()->editedCharacter) return chosen;
    engine::logWarning("costume room: no character chosen, dressing the active one");
    auto* user = Entity_UserData::getInstance();
    // Stored in the user record and not just returned, so that init() finds the same object there
    // and shows it as active.
    if (!user->activeCharacter) user->activeCharacter = std::make_shared<Entity_MarbleCharacter>();
    return user->activeCharacter;
}

}  // namespace

// The constructor is private, so make_shared cannot reach it. init() runs once the shared_ptr owns
// the layer, because it hands the layer out as a receiver.
std::shared_ptr<Scene_Saloon> Scene_Saloon::create() {
    std::shared_ptr<Scene_Saloon> layer(new Scene_Saloon());
    layer->init();
    return layer;
}

engine::ScenePtr Scene_Saloon::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

Scene_Saloon::~Scene_Saloon() = default;

// The order matters: the card row and the preview need edited_, the preview is hung into the
// marble box from buildLayout(), and changeActiveTab() needs the grid. The keypad is enabled
// before the tutorial, so that this call cannot undo the input lock of dialogShow().
void Scene_Saloon::init() {
    edited_ = characterToEdit();
    buildLayout();
    Util_SoundManager::getInstance()->playBackgroundKostum();
    createPreview();
    changeActiveTab(kTabTop);
    auto* user = Entity_UserData::getInstance();
    // Compares the objects, not their contents: the switch is on only if the edited character is
    // the very one in play.
    activationSwitch_->setActiveIndex(user->activeCharacter == edited_ ? 1 : 0);
    setKeypadEnabled(true);
    showTutorialOnFirstVisit();
}

void Scene_Saloon::buildLayout() {
    auto& frames = engine::Director::instance().spriteFrameCache();
    for (const char* atlas : kAtlases) frames.addSpriteFramesWithFile(atlas);
    const engine::Size visible = engine::Director::instance().getVisibleSize();

    auto background = engine::Sprite::create("scene/scene_bg.png");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background);
    auto title = engine::LabelBMFont::create("kostum", GlobalVariable::getInstance()->titleFont);
    title->setScale(0.8f);
    title->setPosition(visible.width / 2, visible.height - 50);
    addChild(title);

    buildButtons(visible);
    buildTabSwitches(visible);
    buildCardGrid(visible);
    buildLoadingCover(visible);
}

void Scene_Saloon::buildButtons(engine::Size visible) {
    const auto asClickReceiver = asReceiver<ClickSpriteDelegate>();
    const auto asToggleReceiver = asReceiver<ToggleSpriteDelegate>();

    backButton_ = ClickSprite::createWithSpriteFrameName("kostum_button_back.png");
    backButton_->setPosition(visible.width - backButton_->getContentSize().width - 5, 40);
    shopButton_ = ClickSprite::createWithSpriteFrameName("kostum_button_shop.png");
    shopButton_->setPosition(visible.width / 2 + 250, visible.height / 2);

    marbleBox_ = engine::Sprite::createWithSpriteFrameName("kostum_box_marble.png");
    marbleBox_->setPosition(visible.width / 2, visible.height / 2 + 80);
    addChild(marbleBox_);

    shareButton_ = ClickSprite::createWithSpriteFrameName("kostum_button_facebook.png");
    shareButton_->setPosition(shopButton_->getPositionX(), marbleBox_->getPositionY() + 80);
    for (const auto& button : {backButton_, shopButton_, shareButton_}) {
        button->delegate = asClickReceiver;
        addClickedSprite(button);
    }

    activationSwitch_ =
        makeToggle("kostum_toggle_activate_off.png", "kostum_toggle_activate_on.png");
    activationSwitch_->setPosition(shopButton_->getPositionX(), marbleBox_->getPositionY());
    activationSwitch_->delegate = asToggleReceiver;
    addToggle(activationSwitch_);
}

void Scene_Saloon::buildTabSwitches(engine::Size visible) {
    engine::Vec2 place(250, visible.height - 150);
    for (const auto& looks : kTabLooks) {
        auto toggle = makeToggle(looks[0], looks[1]);
        if (tabSwitches_.empty()) toggle->setActiveIndex(1);
        toggle->setPosition(place);
        toggle->delegate = asReceiver<ToggleSpriteDelegate>();
        addToggle(toggle);
        // Moves down by the height of the look just placed, so with looks 100 high the second
        // switch sits at visible.height - 250.
        place.y -= toggle->getActiveSprite()->getContentSize().height;
        tabSwitches_.push_back(std::move(toggle));
    }
}

void Scene_Saloon::buildCardGrid(engine::Size visible) {
    cardRow_ = SaloonLayer::create(edited_);
    addChild(cardRow_);
    cardRow_->addItemToClickItems(*this, asReceiver<ClickSpriteDelegate>());

    PagedCardGrid::Layout layout;
    layout.cardsPerPage = kCardsPerPage;
    layout.swipeArea = engine::Rect(0, 50, visible.width, 200);
    layout.dotFrame = "kostum_page_off.png";
    layout.markerFrame = "kostum_page_on.png";
    layout.dotCount = 20;
    // Dots run to the right 40 apart: dot 0 at x 120, dot 3 at 240, dot 19 at 880.
    layout.dotPosition = [](int dot) { return engine::Vec2(120.0f + 40.0f * float(dot), 110); };
    // The grid lives exactly as long as this screen, so the fill may call back into it.
    grid_ = PagedCardGrid::create(layout, cardRow_, [this](int page) { refreshData(page); });
    grid_->createDots(*this);
}

void Scene_Saloon::buildLoadingCover(engine::Size visible) {
    loadingCover_ = engine::LayerColor::create(engine::Color4B{0, 0, 0, 200});
    auto label = engine::LabelBMFont::create("loading", GlobalVariable::getInstance()->newsFont);
    label->setPosition(visible.width / 2, 50);
    loadingCover_->addChild(label);
    loadingCover_->setVisible(false);
    addChild(loadingCover_, 1);
}

// As a child of the marble box the preview is placed in the box's own coordinates, so half the box
// size centres it. It gets a raw pointer, which edited_ keeps valid while this screen lives.
void Scene_Saloon::createPreview() {
    preview_ = VorpelinHeroWithoutBody::create(edited_.get());
    const engine::Size box = marbleBox_->getContentSize();
    preview_->setPosition(box.width / 2, box.height / 2);
    marbleBox_->addChild(preview_);
}

void Scene_Saloon::showTutorialOnFirstVisit() {
    auto& settings = engine::Director::instance().userDefault();
    if (settings.getBoolForKey(kTutorialKey, false)) return;
    // Stored and flushed before the dialog opens, so the tutorial does not come back if the game
    // is closed while it is up.
    settings.setBoolForKey(kTutorialKey, true);
    settings.flush();
    Util_Dialog::showKostumDialog(this, asReceiver<DialogDelegate>());
}

// Leaves the tab switches as they are; toggleSpriteValueChange() sees to which one is lit. A tab
// outside 2 to 5 is logged and changes nothing.
void Scene_Saloon::changeActiveTab(int tab) {
    if (tab < kTabTop || tab > kTabTexture) {
        engine::logError("costume room: no tab %d", tab);
        return;
    }
    activeTab_ = tab;
    shownList_ = Entity_UserData::getInstance()->accessoriesOfType(accessoryTypeOf(tab));
    grid_->setItemCount(int(shownList_.size()));
    refreshData(0);
}

// Pages count from 0. With 8 items, page 1 starts at index 6 and passes on items 6 and 7; a page
// past the end or an empty list gives an empty vector. page_ is kept so that wearOrTakeOff() can
// refill the same page.
void Scene_Saloon::refreshData(int page) {
    page_ = page;
    const size_t first = size_t(page) * kCardsPerPage;
    std::vector<Entity_Accessories> pageItems;
    for (size_t i = first; i < shownList_.size() && i < first + kCardsPerPage; ++i)
        pageItems.push_back(shownList_[i]);
    cardRow_->setAccessoriesData(pageItems);
    grid_->markPage(page);
}

void Scene_Saloon::createMarbleSprite() {
    preview_->dressAs(*edited_);
}

void Scene_Saloon::clickSpriteClicked(ClickSprite* sprite) {
    auto* sound = Util_SoundManager::getInstance();
    sound->playClick();
    if (sprite == backButton_.get()) {
        sound->playClick();
        Util_SceneController::getInstance()->back();
    } else if (sprite == shopButton_.get()) {
        Util_SceneController::getInstance()->showShopScene();
    } else if (sprite == shareButton_.get()) {
        share();
    } else if (SaloonItem* card = cardOf(sprite)) {
        // A card emptied while its press pulse ran holds nothing any more.
        if (card->isVisible() && card->getAccessory()) wearOrTakeOff(*card->getAccessory());
    }
}

// Tapping the worn item takes it off, and another item replaces what the slot held. An empty slot
// never equals an accessory, so the first tap fills it. The cards are refilled last, since the
// accessory passed in may belong to one of them.
void Scene_Saloon::wearOrTakeOff(const Entity_Accessories& accessory) {
    std::optional<Entity_Accessories>& slot = slotOf(*edited_, accessory.at);
    if (slot == accessory)
        slot.reset();
    else
        slot = accessory;
    createMarbleSprite();
    Entity_UserData::getInstance()->saveData();
    refreshData(page_);
}

void Scene_Saloon::toggleSpriteValueChange(ToggleSprite* toggle, int activeIndex) {
    Util_SoundManager::getInstance()->playClick();
    if (toggle == activationSwitch_.get()) {
        activate(activeIndex == 1);
        return;
    }
    const int tab = tabOf(toggle);
    if (tab < 0) return;
    // A tap on the lit tab has just switched it off, so it is lit again and the list stays on its
    // page.
    if (tab == activeTab_) {
        toggle->setActiveIndex(1);
        return;
    }
    if (activeIndex != 1) return;
    // Keeps a single tab lit: when Eye is tapped while Top is lit, Top goes to 0 before the Eye
    // list is loaded.
    for (const auto& other : tabSwitches_) {
        if (other.get() != toggle) other->setActiveIndex(0);
    }
    changeActiveTab(tab);
}

// Switching off still leaves a hero in play: a new character with cid 0 takes the place. edited_
// remains the one being dressed, and switching on passes that same object back.
void Scene_Saloon::activate(bool editedIsActive) {
    auto* user = Entity_UserData::getInstance();
    if (editedIsActive) {
        user->setActiveCharacter(edited_);
        return;
    }
    auto undressed = std::make_shared<Entity_MarbleCharacter>();
    undressed->cid = 0;
    undressed->cn = "vorpelin";
    user->setActiveCharacter(undressed);
}

void Scene_Saloon::share() {
    auto* host = HostApplication::shared();
    if (!host) {
        engine::logError("costume room: no host to share with");
        Util_Dialog::showToast("Sharing failed", 2.0f);
        return;
    }
    // Cover and flag are set before the call, so a reply that comes while shareToFacebook() is
    // still running is accepted and can lift the cover.
    showLoading();
    sharePending_ = true;
    namespace endpoints = bridge::endpoints;
    host->shareToFacebook("Look how great i am.", "Quorbly",
                          std::string("Let's play ") + "Quorbly" + " on " + "Android" + " now !",
                          "I can costumize my character with many accessories.",
                          endpoints::value(endpoints::kShareLink), pictureAddress(*edited_), this);
}

std::string Scene_Saloon::pictureAddress(const Entity_MarbleCharacter& character) {
    return bridge::endpoints::value(bridge::endpoints::kPictureService) + character.getUrlPattern();
}

void Scene_Saloon::socialSuccessed(const std::string& /*message*/, int /*number*/) {
    if (!sharePending_) return;
    // Cleared before the reward, so a second reply to the same share returns early and pays no
    // more gems.
    sharePending_ = false;
    Util_Dialog::showToast("Sharing succeeded", 2.0f);
    shareButton_->setVisible(false);
    Entity_UserData* record = Entity_UserData::getInstance();
    record->gotGem(0, kShareGems);
    record->share();
    hideLoading();
}

void Scene_Saloon::socialFailed(const std::string& /*message*/, int /*number*/) {
    if (!sharePending_) return;
    sharePending_ = false;
    Util_Dialog::showToast("Sharing failed", 2.0f);
    hideLoading();
}

void Scene_Saloon::showLoading() {
    loadingCover_->setVisible(true);
    setInputEnabled(false);
}

void Scene_Saloon::hideLoading() {
    loadingCover_->setVisible(false);
    setInputEnabled(true);
}

// Touch and keys are switched together, so that neither the back button nor the back key leaves
// the screen during a share or the tutorial.
void Scene_Saloon::setInputEnabled(bool enabled) {
    setTouchEnabled(enabled);
    setKeypadEnabled(enabled);
}

// The tutorial takes the back key itself; the room must not leave underneath it.
void Scene_Saloon::dialogShow(engine::Layer* /*dialog*/) {
    setInputEnabled(false);
}

void Scene_Saloon::dialogClosed(engine::Layer* /*dialog*/, int /*result*/,
                                std::shared_ptr<engine::Value> /*extra*/) {
    // While a share still waits, input stays off and hideLoading() turns it on later.
    if (!loadingCover_->isVisible()) setInputEnabled(true);
}

// The grid gets the touch first and the base class handling as a callback. The lambda captures by
// reference, so it is valid only during this call; the same goes for the two handlers below.
void Scene_Saloon::onTouchesBegan(const engine::Touches& touches) {
    grid_->touchBegan(touches, [&] { ParentLayer::onTouchesBegan(touches); });
}

void Scene_Saloon::onTouchesMoved(const engine::Touches& touches) {
    grid_->touchMoved(touches, [&] { ParentLayer::onTouchesMoved(touches); });
}

void Scene_Saloon::onTouchesEnded(const engine::Touches& touches) {
    grid_->touchEnded(touches, [&] { ParentLayer::onTouchesEnded(touches); });
}

void Scene_Saloon::keyBackClicked() {
    Util_SceneController::getInstance()->back();
}

ToggleSprite* Scene_Saloon::getTabSwitch(int tab) const {
    const int index = tab - kTabTop;
    if (index < 0 || index >= int(tabSwitches_.size())) return nullptr;
    return tabSwitches_[size_t(index)].get();
}

// The reverse of getTabSwitch(): the switch at index 1 is tab 3. A toggle that is no tab gives -1,
// which the toggle handler ignores.
int Scene_Saloon::tabOf(const ToggleSprite* toggle) const {
    for (size_t i = 0; i < tabSwitches_.size(); ++i) {
        if (tabSwitches_[i].get() == toggle) return kTabTop + int(i);
    }
    return -1;
}

// Returns the match as a SaloonItem, so the caller needs no cast; null means the sprite is no
// card.
SaloonItem* Scene_Saloon::cardOf(const ClickSprite* sprite) const {
    for (int i = 0; i < SaloonLayer::kCardCount; ++i) {
        if (cardRow_->getItem(i) == sprite) return cardRow_->getItem(i);
    }
    return nullptr;
}
