/*
 * Builds the pause panel from the sprite frames of the current stage, slides it in and out, and
 * turns clicks into a result code for the delegate. create() builds and wires the widgets once,
 * and showDialog() opens the panel and refreshes its contents. A choice goes through close(),
 * which stores code and payload, then hideDialog(), which runs the slide, then finishClosing(),
 * which reports both. busy blocks input during a slide, and shown turns true when the opening ends
 * and false when closing starts. The shop button alone bypasses this path and leaves the panel
 * open.
 */
#include "Dialog_Pause.h"

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr engine::Color4B kBackdrop{0, 0, 0, 200};
constexpr float kTipBoxInset = 50;
constexpr float kTipMargin = 40;
constexpr engine::Vec2 kShopFromTopRight{100, 80};
constexpr float kResumeInset = 80;
constexpr float kButtonSpacing = 150;
constexpr float kGemIconLeftOfShop = 300;
constexpr float kGemLabelGap = 50;
constexpr float kTitleFontSize = 30;
constexpr engine::Vec2 kTitleFromTopCentre{160, 50};
constexpr engine::Vec2 kFirstIconFromCentre{50, 80};
constexpr float kIconColumnGap = 200;
constexpr float kIconRowGap = 120;
constexpr uint8_t kBright = 255;
constexpr uint8_t kDim = 100;

// A key other than the two tested falls through to the dark brown, so a new stage gets that colour
// until it has its own line.
engine::Color3B titleColourFor(const std::string& stageKey) {
    if (stageKey == "ice") return {255, 255, 255};
    if (stageKey == "future") return {0, 0, 0};
    return {31, 10, 7};  // land and desert
}
}  // namespace

// Building is kept out of the constructor because weak_from_this() is still empty there; whatever
// needs a counted pointer to the dialog must wait until make_shared has returned.
std::shared_ptr<Dialog_Pause> Dialog_Pause::create(std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<Dialog_Pause>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    dialog->build();
    dialog->wireWidgets();
    return dialog;
}

Dialog_Pause::Dialog_Pause(ConstructionKey) {}

// The frame file has to be loaded before the first createWithSpriteFrameName(). The stage key is
// read here only, so art and title colour stay those of the stage that was current at building,
// while the title text is set on each showDialog().
void Dialog_Pause::build() {
    engine::Director& director = engine::Director::instance();
    const engine::Size win = director.getWinSize();
    GlobalVariable* catalogue = GlobalVariable::getInstance();
    director.spriteFrameCache().addSpriteFramesWithFile(
        "marble/terrain/" + catalogue->currentStageKey + "/stagescene.plist");

    // The backdrop is a child of the layer and not of the panel, so it stays in place while the
    // panel slides.
    addChild(engine::LayerColor::create(kBackdrop));
    panel = engine::Sprite::createWithSpriteFrameName("pause_bg.png");
    panel->setPosition(win.width * 0.5f, kOffScreenY);
    addChild(panel);
    const engine::Size panelSize = panel->getContentSize();

    auto tipBox = engine::Sprite::createWithSpriteFrameName("box_tiptrick.png");
    const engine::Size tipSize = tipBox->getContentSize();
    tipBox->setPosition(tipSize.width * 0.5f + kTipBoxInset, panelSize.height * 0.5f);
    panel->addChild(tipBox);
    tipLabel = engine::LabelBMFont::create("", catalogue->newsFont, tipSize.width - kTipMargin,
                                           engine::TextAlignment::Center);
    tipLabel->setPosition(tipSize.width * 0.5f, tipSize.height * 0.5f);
    tipBox->addChild(tipLabel);

    // This must come before the gem icon, whose position is derived from shopButton.
    buildButtons(panelSize);

    auto gemIcon = engine::Sprite::createWithSpriteFrameName("icon_gem.png");
    gemIcon->setPosition(shopButton->getPosition() - engine::Vec2(kGemIconLeftOfShop, 0));
    panel->addChild(gemIcon);
    gemLabel = engine::LabelBMFont::create("00", catalogue->gemFont);
    // Anchoring at the left edge keeps the gap to the icon constant, and the number grows to the
    // right as it gains digits.
    gemLabel->setAnchorPoint({0, 0.5f});
    gemLabel->setPosition(gemIcon->getPosition() + engine::Vec2(kGemLabelGap, 0));
    panel->addChild(gemLabel);

    stageTitle = engine::LabelTTF::create("", catalogue->labelFont, kTitleFontSize);
    stageTitle->setPosition(panelSize.width * 0.5f + kTitleFromTopCentre.x,
                            panelSize.height - kTitleFromTopCentre.y);
    stageTitle->setColor(titleColourFor(catalogue->currentStageKey));
    panel->addChild(stageTitle);

    buildPowerUpIcons(panelSize);

    // The dialog starts hidden and without touch, but the keypad stays on throughout;
    // keyBackClicked() therefore tests shown itself.
    setVisible(false);
    setTouchEnabled(false);
    setKeypadEnabled(true);
}

// Positions are in panel coordinates, and each button of the row is placed from its neighbour.
// With panel width W, resume is at x = W - 80, retry at W - 230 and quit at W - 380, so moving
// resume moves all three.
void Dialog_Pause::buildButtons(engine::Size panelSize) {
    auto button = [this](const char* frame, engine::Vec2 position) {
        auto sprite = ClickSprite::createWithSpriteFrameName(frame);
        sprite->setPosition(position);
        panel->addChild(sprite);
        addClickedSprite(sprite, false);
        return sprite;
    };
    shopButton =
        button("button_shop.png", {panelSize.width - kShopFromTopRight.x, kShopFromTopRight.y});
    resumeButton = button("button_resume.png", {panelSize.width - kResumeInset, 0});
    retryButton =
        button("button_retry.png", resumeButton->getPosition() - engine::Vec2(kButtonSpacing, 0));
    quitButton =
        button("button_quit.png", retryButton->getPosition() - engine::Vec2(kButtonSpacing, 0));
    setPreferredFocus(resumeButton);
}

void Dialog_Pause::buildPowerUpIcons(engine::Size panelSize) {
    // The icons form a two by two grid right of the panel centre (cx, cy): invisible at (cx + 50,
    // cy + 80), magnet at (cx + 250, cy + 80), clone at (cx + 50, cy - 40) and bom at (cx + 250,
    // cy - 40).
    const engine::Vec2 invisible =
        engine::Vec2(panelSize.width * 0.5f, panelSize.height * 0.5f) + kFirstIconFromCentre;
    const engine::Vec2 magnet = invisible + engine::Vec2(kIconColumnGap, 0);
    const engine::Vec2 clone = invisible - engine::Vec2(0, kIconRowGap);
    const engine::Vec2 bom(magnet.x, clone.y);
    const struct {
        int pid;
        const char* frame;
        engine::Vec2 position;
    } placements[] = {
        {Entity_PowerUp::Invisible, "icon_pu_invisible.png", invisible},
        {Entity_PowerUp::Shadow, "icon_pu_clone.png", clone},
        {Entity_PowerUp::ForceEnergy, "icon_pu_magnet.png", magnet},
        {Entity_PowerUp::Bom, "icon_pu_bom.png", bom},
    };
    for (const auto& placement : placements) {
        auto icon = Sprite_PowerUpIcon::createWithSpriteFrameName(placement.frame);
        icon->setPosition(placement.position);
        panel->addChild(icon);
        addClickedSprite(icon, false);
        // The placements must fill all four slots, because wireWidgets() and refreshContents() use
        // every icon without a null test.
        powerUpIcons[placement.pid - 1] = icon;
    }
}

void Dialog_Pause::wireWidgets() {
    for (ClickSprite* button :
         {shopButton.get(), resumeButton.get(), retryButton.get(), quitButton.get()})
        button->delegate = asReceiver<ClickSpriteDelegate>();
    for (auto& icon : powerUpIcons) icon->delegate = asReceiver<ClickSpriteDelegate>();
}

// Ids outside 1 to 4 give null instead of an access outside the array.
Sprite_PowerUpIcon* Dialog_Pause::getPowerUpIcon(int pid) const {
    if (pid < 1 || pid > static_cast<int>(powerUpIcons.size())) return nullptr;
    return powerUpIcons[pid - 1].get();
}

// Refreshing on entry lets gems and power-ups that changed while the layer was out of the scene
// show up without another showDialog().
void Dialog_Pause::onEnter() {
    ParentLayer::onEnter();
    refreshContents();
}

void Dialog_Pause::refreshContents() {
    Entity_UserData* record = Entity_UserData::getInstance();
    for (int pid = 1; pid <= static_cast<int>(powerUpIcons.size()); ++pid) {
        Sprite_PowerUpIcon* icon = getPowerUpIcon(pid);
        icon->setCount(record->getPowerUpCount(pid));
        // An icon is bright only if power-ups are unlocked and at least one is left. Three magnets
        // while locked are dim, and so are zero magnets while unlocked. clickSpriteClicked()
        // applies the same two conditions.
        icon->setOpacity(!locked && icon->getCount() > 0 ? kBright : kDim);
    }
    gemLabel->setString(std::to_string(record->currentGem));
    tipLabel->setString(GlobalVariable::getInstance()->getRandomNews());
}

void Dialog_Pause::showDialog(std::shared_ptr<engine::Value> lockedObject) {
    // A null object counts as unlocked. The flag has to be set before refreshContents() below,
    // which picks the icon opacity from it.
    locked = lockedObject && lockedObject->asBool();
    busy = true;
    setVisible(true);
    setTouchEnabled(true);
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);

    const engine::Size win = engine::Director::instance().getWinSize();
    // A slide that is still running must be stopped first, or the callback of an earlier
    // hideDialog() would run finishClosing() on the panel that is just opening.
    panel->stopAllActions();
    panel->setPosition(win.width * 0.5f, kOffScreenY);
    // The callback captures a raw this, so it checks through the weak pointer that the dialog
    // still exists before it touches a member.
    std::weak_ptr<Node> weakSelf = weak_from_this();
    panel->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {panel->getPositionX(), win.height * 0.5f}),
        engine::callFunc([this, weakSelf] {
            if (!weakSelf.lock()) return;
            busy = false;
            shown = true;
        }),
    }));

    refreshContents();
    GlobalVariable* catalogue = GlobalVariable::getInstance();
    // Level 7 of a stage named X reads "X (7 - 60)".
    stageTitle->setString(catalogue->getCurrentStageName() + " (" +
                          std::to_string(catalogue->currentLevelNumber) + " - 60)");
}

void Dialog_Pause::clickSpriteClicked(ClickSprite* sprite) {
    if (busy || !isVisible()) return;
    if (sprite == shopButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        // No close() here: the panel stays open, the delegate is not called, and a later choice
        // overwrites this result.
        result = kResultShop;
        Util_SceneController::getInstance()->showShopSceneFromGameplay();
    } else if (sprite == quitButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        close(kResultQuit, nullptr);
    } else if (sprite == retryButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        close(kResultRetry, nullptr);
    } else if (sprite == resumeButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        close(kResultResume, nullptr);
    } else if (int pid = pidOf(sprite);
               pid != 0 && !locked && getPowerUpIcon(pid)->getCount() > 0) {
        // The condition tests pid for 0 first, so getPowerUpIcon() cannot return null when its
        // count is read. Clicks on a locked or used-up icon are ignored without a sound.
        Util_SoundManager::getInstance()->playClick();
        close(kResultUsePowerUp, std::make_shared<engine::Value>(pid));
    }
}

// Finds the icon by address and turns its slot into an id, so slot 2 gives 3. Ids start at 1,
// which leaves 0 free to mean that the sprite is no power-up icon.
int Dialog_Pause::pidOf(const ClickSprite* sprite) const {
    for (size_t i = 0; i < powerUpIcons.size(); ++i)
        if (powerUpIcons[i].get() == sprite) return static_cast<int>(i) + 1;
    return 0;
}

// The back key acts like the resume button, but only once the panel is fully open.
void Dialog_Pause::keyBackClicked() {
    if (!shown || busy) return;
    close(kResultResume, nullptr);
}

void Dialog_Pause::close(int code, std::shared_ptr<engine::Value> object) {
    result = code;
    resultObject = std::move(object);
    hideDialog();
}

// Called without close(), this reports the result stored last, which is kResultResume as long as
// nothing was chosen.
void Dialog_Pause::hideDialog() {
    busy = true;
    shown = false;
    panel->stopAllActions();
    std::weak_ptr<Node> weakSelf = weak_from_this();
    panel->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {panel->getPositionX(), kOffScreenY}),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) finishClosing();
        }),
    }));
}

void Dialog_Pause::finishClosing() {
    // The receiver may drop its last reference to the dialog inside dialogClosed(); this pointer
    // keeps the object alive until the final line has run.
    std::shared_ptr<Node> keepAlive = self();
    // All state is reset before the receiver is called, so it may open the dialog again from
    // within dialogClosed().
    busy = false;
    setVisible(false);
    setTouchEnabled(false);
    if (auto receiver = delegate.lock())
        receiver->dialogClosed(this, result, std::move(resultObject));
    // Clears the payload also when the delegate was gone and nothing was handed over, so it cannot
    // turn up with a later result.
    resultObject.reset();
}
