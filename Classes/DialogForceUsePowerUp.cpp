/*
 * Slides in a prompt with one random power-up, takes the player's answer and reports it to the
 * delegate. showDialog() resets the state, starts the slide and picks the offer; an answer passes
 * through close() and hideDialog() to finishClosing(), which calls the delegate once the box has
 * slid out. The shop button leaves this path: it opens the shop scene and the dialog stays open.
 * busy covers both slides, closing just the outward one.
 */
#include "DialogForceUsePowerUp.h"

#include <algorithm>

#include "Entity_UserData.h"
#include "Function.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr float kButtonY = 20;
constexpr float kButtonOffsetX = 100;
constexpr float kIconRaise = 100;
constexpr float kNameBelowIcon = 130;
constexpr float kDescriptionBelowName = 60;
constexpr float kDescriptionMargin = 100;
constexpr uint8_t kBright = 255;
constexpr uint8_t kDim = 100;
constexpr int kPowerUpCount = 4;

// Gives null when no shop item carries the id; presentOffer() then shows empty texts.
const Entity_ShopItem* shopItemOf(int pid) {
    for (const auto& item : GlobalVariable::getInstance()->getPowerUpItems())
        if (item->powerUp && item->powerUp->pid == pid) return item.get();
    return nullptr;
}
}  // namespace

std::shared_ptr<DialogForceUsePowerUp> DialogForceUsePowerUp::create(
    std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<DialogForceUsePowerUp>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    dialog->build();
    // The widgets hold the dialog weakly, which needs a shared_ptr that already owns it, so this
    // cannot move into the constructor.
    dialog->wireWidgets();
    return dialog;
}

// Public so that make_shared can reach it, yet the private key type keeps outside code on
// create().
DialogForceUsePowerUp::DialogForceUsePowerUp(ConstructionKey) {}

void DialogForceUsePowerUp::build() {
    engine::Director& director = engine::Director::instance();
    const engine::Size win = director.getWinSize();
    GlobalVariable* catalogue = GlobalVariable::getInstance();
    // The path is fixed by the stage current at creation; a later change of stage does not reload
    // the atlas here.
    director.spriteFrameCache().addSpriteFramesWithFile(
        "marble/terrain/" + catalogue->currentStageKey + "/stagescene.plist");

    box = engine::Sprite::createWithSpriteFrameName("box_dialog.png");
    box->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(box);
    const engine::Size boxSize = box->getContentSize();

    auto button = [this](const char* frame, engine::Vec2 position) {
        auto sprite = ClickSprite::createWithSpriteFrameName(frame);
        sprite->setPosition(position);
        box->addChild(sprite);
        addClickedSprite(sprite, false);
        return sprite;
    };
    useButton = button("button_use.png", {boxSize.width * 0.5f + kButtonOffsetX, kButtonY});
    noThanksButton =
        button("button_nothanks.png", {boxSize.width * 0.5f - kButtonOffsetX, kButtonY});
    // Shares the use button's place, as presentOffer() shows exactly one of the two.
    shopButton = button("button_shop.png", useButton->getPosition());

    const engine::Vec2 iconPosition(boxSize.width * 0.5f, boxSize.height * 0.5f + kIconRaise);
    // The order sets the ids: index 0 is pid 1. Moving an entry would pair a picture with another
    // power-up's count and shop text.
    const char* frames[kPowerUpCount] = {"icon_pu_invisible.png", "icon_pu_clone.png",
                                         "icon_pu_magnet.png", "icon_pu_bom.png"};
    for (int i = 0; i < kPowerUpCount; ++i) {
        powerUpIcons[i] = Sprite_PowerUpIcon::createWithSpriteFrameName(frames[i]);
        powerUpIcons[i]->setPosition(iconPosition);
        box->addChild(powerUpIcons[i]);
        addClickedSprite(powerUpIcons[i], false);
    }

    nameLabel = engine::LabelBMFont::create("", catalogue->shopItemTitleFont);
    nameLabel->setPosition(iconPosition - engine::Vec2(0, kNameBelowIcon));
    box->addChild(nameLabel);
    descriptionLabel = engine::LabelBMFont::create("", catalogue->shopItemTitleFont,
                                                   boxSize.width - kDescriptionMargin,
                                                   engine::TextAlignment::Center);
    descriptionLabel->setPosition(nameLabel->getPosition() -
                                  engine::Vec2(0, kDescriptionBelowName));
    box->addChild(descriptionLabel);

    setVisible(false);
    setTouchEnabled(false);
    setKeypadEnabled(false);
}

void DialogForceUsePowerUp::wireWidgets() {
    for (ClickSprite* button : {useButton.get(), noThanksButton.get(), shopButton.get()})
        button->delegate = asReceiver<ClickSpriteDelegate>();
    for (auto& icon : powerUpIcons) icon->delegate = asReceiver<ClickSpriteDelegate>();
}

Sprite_PowerUpIcon* DialogForceUsePowerUp::getPowerUpIcon(int pid) const {
    if (pid < 1 || pid > kPowerUpCount) return nullptr;
    return powerUpIcons[pid - 1].get();
}

int DialogForceUsePowerUp::pickOfferedPid() {
    // The upper bound passed is 5; if the draw reaches it, min() brings it down to 4, the last
    // icon's id.
    return std::min(Function::random(1, 1 + kPowerUpCount), kPowerUpCount);
}

void DialogForceUsePowerUp::onEnter() {
    ParentLayer::onEnter();
    // Reads the counts again on each entry, so a change made elsewhere shows on the icons.
    refreshCounts();
}

void DialogForceUsePowerUp::refreshCounts() {
    Entity_UserData* record = Entity_UserData::getInstance();
    for (int pid = 1; pid <= kPowerUpCount; ++pid) {
        Sprite_PowerUpIcon* icon = getPowerUpIcon(pid);
        icon->setCount(record->getPowerUpCount(pid));
        icon->setOpacity(icon->getCount() > 0 ? kBright : kDim);
    }
}

void DialogForceUsePowerUp::showDialog() {
    busy = true;
    // The same dialog is shown many times, so the previous answer has to be wiped first.
    closing = false;
    result = kResultNoThanks;
    resultObject.reset();
    setVisible(true);
    setTouchEnabled(true);
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);

    const engine::Size win = engine::Director::instance().getWinSize();
    box->stopAllActions();
    box->setPosition(win.width * 0.5f, kOffScreenY);
    // Lets the callback notice that the dialog was destroyed during the slide; `this` is touched
    // only after the check. The back key works from the end of the slide on.
    std::weak_ptr<Node> weakSelf = weak_from_this();
    box->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {box->getPositionX(), win.height * 0.5f}),
        engine::callFunc([this, weakSelf] {
            if (!weakSelf.lock()) return;
            busy = false;
            setKeypadEnabled(true);
        }),
    }));

    // Has to precede presentOffer(), which reads the icons' counts to choose its button.
    refreshCounts();
    presentOffer();
}

void DialogForceUsePowerUp::presentOffer() {
    for (auto& icon : powerUpIcons) icon->setVisible(false);
    offeredPid = pickOfferedPid();
    Sprite_PowerUpIcon* offered = getPowerUpIcon(offeredPid);
    offered->setVisible(true);
    // Owning one or more offers "use"; a count of 0 offers the shop instead.
    useButton->setVisible(offered->getCount() >= 1);
    shopButton->setVisible(!useButton->isVisible());
    const Entity_ShopItem* item = shopItemOf(offeredPid);
    nameLabel->setString(item ? item->name : "");
    descriptionLabel->setString(item ? item->description : "");
}

void DialogForceUsePowerUp::clickSpriteClicked(ClickSprite* sprite) {
    // Taps during the slide-in count; once closing, a second answer would be reported twice.
    if (closing || !isVisible()) return;
    if (sprite == shopButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        // Set without close(), so the delegate is not told; a later answer replaces this value.
        result = kResultShop;
        Util_SceneController::getInstance()->showShopSceneFromGameplay();
    } else if (sprite == useButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        close(kResultUsePowerUp, std::make_shared<engine::Value>(offeredPid));
    } else if (sprite == noThanksButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        close(kResultNoThanks, nullptr);
    } else if (int pid = pidOf(sprite); pid != 0 && getPowerUpIcon(pid)->getCount() >= 1) {
        // The picture acts as a second use button while at least one is owned; with none, a tap on
        // it does nothing.
        Util_SoundManager::getInstance()->playClick();
        close(kResultUsePowerUp, std::make_shared<engine::Value>(pid));
    }
}

// 0 is free to mean "not an icon" because ids start at 1.
int DialogForceUsePowerUp::pidOf(const ClickSprite* sprite) const {
    for (int i = 0; i < kPowerUpCount; ++i)
        if (powerUpIcons[i].get() == sprite) return i + 1;
    return 0;
}

// Back counts as "no thanks", without the click sound.
void DialogForceUsePowerUp::keyBackClicked() {
    if (closing) return;
    close(kResultNoThanks, nullptr);
}

void DialogForceUsePowerUp::close(int code, std::shared_ptr<engine::Value> object) {
    result = code;
    resultObject = std::move(object);
    hideDialog();
}

// Called directly rather than through close(), it reports the result already held, which is "no
// thanks" right after showDialog().
void DialogForceUsePowerUp::hideDialog() {
    busy = true;
    closing = true;
    setKeypadEnabled(false);
    // An answer may come during the slide-in. Stopping that slide also cancels its callback, which
    // would otherwise clear busy and switch the back key on again.
    box->stopAllActions();
    std::weak_ptr<Node> weakSelf = weak_from_this();
    box->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {box->getPositionX(), kOffScreenY}),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) finishClosing();
        }),
    }));
}

void DialogForceUsePowerUp::finishClosing() {
    // The receiver may drop the last reference to this dialog inside dialogClosed(); this one
    // keeps it alive to the end of the method.
    std::shared_ptr<Node> keepAlive = self();
    busy = false;
    closing = false;
    setVisible(false);
    setTouchEnabled(false);
    if (auto receiver = delegate.lock())
        receiver->dialogClosed(this, result, std::move(resultObject));
    // Matters when the delegate has gone: otherwise the move has already emptied it.
    resultObject.reset();
}
