/*
 * Asks a question on a sliding panel and hands the answer to the delegate. The constructor builds
 * the widgets, create() wires them, and showDialog fills in the texts and starts the slide-in. A
 * button or the back key leads to answer(), which stores the result and the check box state, then
 * to hideDialog, and finishClosing delivers both when the panel has left. isAnimating shuts out
 * clicks and the back key during both slides. The dialog takes itself out of the scene at the end,
 * so each instance serves one question.
 */
#include "Dialog_Confirmation.h"

#include "GlobalVariable.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr engine::Color4B kBackdrop{0, 0, 0, 200};
constexpr float kButtonY = 50;
constexpr float kCancelOffsetX = 150;
constexpr float kMessageMargin = 80;
constexpr float kMessageRaise = 100;
constexpr engine::Vec2 kCheckPosition{50, 130};
constexpr float kCheckLabelMargin = 150;
constexpr engine::Vec2 kCheckLabelOffset{30, -10};
}  // namespace

std::shared_ptr<Dialog_Confirmation> Dialog_Confirmation::create(
    std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<Dialog_Confirmation>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    // The receivers are handles to the dialog itself, which exist once make_shared has given it an
    // owner; the constructor is too early.
    dialog->wireWidgets();
    return dialog;
}

Dialog_Confirmation::Dialog_Confirmation(ConstructionKey) {
    engine::Director& director = engine::Director::instance();
    const engine::Size win = director.getWinSize();
    const std::string& font = GlobalVariable::getInstance()->newsFont;
    director.spriteFrameCache().addSpriteFramesWithFile("scene/dialog.plist");

    addChild(engine::LayerColor::create(kBackdrop));

    dialogBackground = engine::Sprite::createWithSpriteFrameName("dialog_bg.png");
    dialogBackground->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(dialogBackground);
    const engine::Size panel = dialogBackground->getContentSize();

    okButton = ClickSprite::createWithSpriteFrameName("dialog_button_ok.png");
    okButton->setPosition(panel.width * 0.5f, kButtonY);
    dialogBackground->addChild(okButton);
    addClickedSprite(okButton, false);

    cancelButton = ClickSprite::createWithSpriteFrameName("dialog_button_cancel.png");
    cancelButton->setPosition(okButton->getPosition() + engine::Vec2(kCancelOffsetX, 0));
    dialogBackground->addChild(cancelButton);
    addClickedSprite(cancelButton, false);

    messageLabel = engine::LabelBMFont::create("", font, panel.width - kMessageMargin,
                                               engine::TextAlignment::Center);
    messageLabel->setPosition(panel.width * 0.5f, panel.height * 0.5f + kMessageRaise);
    dialogBackground->addChild(messageLabel);

    checkToggle = ToggleSprite::create();
    checkToggle->addChild(ClickSprite::createWithSpriteFrameName("dialog_check_off.png"));
    checkToggle->addChild(ClickSprite::createWithSpriteFrameName("dialog_check_on.png"));
    checkToggle->setPosition(kCheckPosition);
    dialogBackground->addChild(checkToggle);
    addToggle(checkToggle, false);

    checkLabel = engine::LabelBMFont::create("", font, panel.width - kCheckLabelMargin,
                                             engine::TextAlignment::Left);
    // Anchoring at the middle of the left edge makes the text grow rightwards from the check box.
    // With the box at (50, 130) and the offset (30, -10), the text starts at (80, 120) whatever
    // its length.
    checkLabel->setAnchorPoint({0, 0.5f});
    checkLabel->setPosition(checkToggle->getPosition() + kCheckLabelOffset);
    dialogBackground->addChild(checkLabel);

    setKeypadEnabled(true);
}

void Dialog_Confirmation::wireWidgets() {
    okButton->delegate = asReceiver<ClickSpriteDelegate>();
    cancelButton->delegate = asReceiver<ClickSpriteDelegate>();
    checkToggle->delegate = asReceiver<ToggleSpriteDelegate>();
}

void Dialog_Confirmation::showDialog(const std::string& message, bool showCheckBox,
                                     const std::string& checkText) {
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);
    isAnimating = true;
    messageLabel->setString(message);
    checkBoxShown = showCheckBox;
    checkToggle->setVisible(showCheckBox);
    checkLabel->setVisible(showCheckBox);
    if (showCheckBox) checkLabel->setString(checkText);
    setVisible(true);

    const engine::Size win = engine::Director::instance().getWinSize();
    const float x = dialogBackground->getPositionX();
    // Starts a full panel height above the window. In a window 480 high with a panel of 300 the
    // position is 780, so a panel anchored at its middle has its lower edge at 630, well out of
    // sight.
    dialogBackground->setPosition(x, win.height + dialogBackground->getContentSize().height);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    dialogBackground->runAction(engine::sequence({
        engine::easeBackIn(engine::moveTo(kSlideSeconds, {x, win.height * 0.5f})),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) isAnimating = false;
        }),
    }));
}

void Dialog_Confirmation::clickSpriteClicked(ClickSprite* sprite) {
    if (isAnimating) return;
    if (sprite == okButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        answer(kResultOk);
    } else if (sprite == cancelButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        answer(kResultCancel);
    }
}

void Dialog_Confirmation::keyBackClicked() {
    if (isAnimating) return;
    // Leaving by the back key counts as Cancel, but without the click sound.
    answer(kResultCancel);
}

void Dialog_Confirmation::answer(int answerResult) {
    // Both values are fixed before the slide-out starts, so a flip of the check box while the
    // panel leaves no longer changes what finishClosing reports.
    result = answerResult;
    if (checkBoxShown) checkState = std::make_shared<engine::Value>(checkToggle->getActiveIndex());
    hideDialog();
}

// Callers may also use this directly; the delegate then receives whatever result holds, which is
// Cancel as long as no answer has been given.
void Dialog_Confirmation::hideDialog() {
    isAnimating = true;
    const engine::Size win = engine::Director::instance().getWinSize();
    const float x = dialogBackground->getPositionX();
    // Half a panel height is enough here: with the same 480 and 300 the panel stops at 630 and its
    // lower edge just reaches the top of the window.
    const float aboveTop = win.height + dialogBackground->getContentSize().height * 0.5f;
    std::weak_ptr<Node> weakSelf = weak_from_this();
    dialogBackground->runAction(engine::sequence({
        engine::easeBackOut(engine::moveTo(kSlideSeconds, {x, aboveTop})),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) finishClosing();
        }),
    }));
}

void Dialog_Confirmation::finishClosing() {
    // Both the delegate and removeFromParent may drop the last reference, so the object is held
    // until the method ends.
    std::shared_ptr<Node> keepAlive = self();
    isAnimating = false;
    setVisible(false);
    if (auto receiver = delegate.lock()) receiver->dialogClosed(this, result, checkState);
    // Comes after the report, so the delegate still sees the complete dialog. Afterwards the panel
    // is detached, and another question needs a new create().
    removeAllChildren(true);
    removeFromParent(true);
}
