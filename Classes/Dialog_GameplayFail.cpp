/*
 * Leads the player from a lost level to an outcome, through two stages that share one result
 * field. showDialog picks the stage by the number of lives: the challenge reports through
 * patternFinish or patternCanceled, and hideReviveChallenge then either closes the dialog or moves
 * on to the fail panel, whose buttons set the final result. busy blocks the panel's input while
 * something moves, and failPanelOnScreen tells the two stages apart. A timer that ticks once a
 * second keeps the lives and the countdown current and also drives the regeneration of lives.
 */
#include "Dialog_GameplayFail.h"

#include "Entity_UserData.h"
#include "Function.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace {
constexpr engine::Color4B kBackdrop{0, 0, 0, 180};
constexpr float kTitleInsetY = 70;
constexpr float kIconLeftOfTitle = 50;
constexpr float kIconRaise = 50;
constexpr float kLivesRightOfIcon = 50;
constexpr float kCountdownBelowIcon = 50;
constexpr float kHintBelowCountdown = 100;
constexpr float kHintMargin = 100;
constexpr float kSideButtonOffset = 200;
constexpr float kZoomScale = 5;
constexpr float kZoomSeconds = 0.3f;
constexpr float kTitleTurnSeconds = 0.1f;
constexpr float kTitleTurnDegrees = 5;
constexpr float kSlideSeconds = 0.3f;
// A distance and not a target height: closeDialog moves the box up by this much, so showFailPanel
// has to centre it again.
constexpr float kCloseRise = 1000;
constexpr float kLivesUpdateSeconds = 1;
// Scheduling, unscheduling and the query must use the same key to mean the same timer.
const std::string kLivesUpdateKey = "livesUpdate";

engine::Size winSize() {
    return engine::Director::instance().getWinSize();
}

engine::Vec2 screenCentre() {
    const engine::Size win = winSize();
    return {win.width * 0.5f, win.height * 0.5f};
}
}  // namespace

std::shared_ptr<Dialog_GameplayFail> Dialog_GameplayFail::create(
    std::weak_ptr<DialogDelegate> delegate) {
    auto dialog = std::make_shared<Dialog_GameplayFail>(ConstructionKey{});
    dialog->delegate = std::move(delegate);
    // Wiring creates the challenge with a handle to the dialog, so the dialog must already have
    // its shared owner.
    dialog->wireWidgets();
    return dialog;
}

Dialog_GameplayFail::Dialog_GameplayFail(ConstructionKey) {
    addChild(engine::LayerColor::create(kBackdrop));
    buildBox();
    // The keypad is on from the start, even while the dialog is hidden, which is why
    // keyBackClicked has to test visibility and stage itself.
    setKeypadEnabled(true);
    setVisible(false);
}

void Dialog_GameplayFail::buildBox() {
    GlobalVariable* catalogue = GlobalVariable::getInstance();
    box = engine::Sprite::createWithSpriteFrameName("box_dialog.png");
    box->setPosition(screenCentre());
    box->setVisible(false);
    // The challenge goes between the backdrop and the box once the dialog is owned.
    addChild(box, 1);
    const engine::Size boxSize = box->getContentSize();

    title = engine::Sprite::createWithSpriteFrameName("text_fail.png");
    title->setPosition(boxSize.width * 0.5f, boxSize.height - kTitleInsetY);
    box->addChild(title);

    auto lifeIcon = engine::Sprite::createWithSpriteFrameName("icon_life.png");
    lifeIcon->setPosition(title->getPositionX() - kIconLeftOfTitle,
                          boxSize.height * 0.5f + kIconRaise);
    box->addChild(lifeIcon);
    const engine::Vec2 iconAt = lifeIcon->getPosition();

    livesLabel = engine::LabelBMFont::create("5", catalogue->lifeFont);
    // The number keeps its left edge beside the icon, however many digits it has.
    livesLabel->setAnchorPoint({0, 0.5f});
    livesLabel->setPosition(iconAt.x + kLivesRightOfIcon, iconAt.y);
    box->addChild(livesLabel);

    countdownLabel = engine::LabelBMFont::create("00:00", catalogue->lifeFont);
    countdownLabel->setPosition(boxSize.width * 0.5f, iconAt.y - kCountdownBelowIcon);
    box->addChild(countdownLabel);

    auto hint =
        engine::LabelBMFont::create("Buy Elixir to Refill your life on Shop", catalogue->newsFont,
                                    boxSize.width - kHintMargin, engine::TextAlignment::Center);
    hint->setPosition(countdownLabel->getPositionX(),
                      countdownLabel->getPositionY() - kHintBelowCountdown);
    box->addChild(hint);

    // At height 0 the buttons sit on the lower edge of the box. In a box 600 wide, retry stands at
    // 300, quit at 100 and shop at 500.
    retryButton = addButton("button_retry.png", {boxSize.width * 0.5f, 0});
    quitButton = addButton("button_quit.png", {retryButton->getPositionX() - kSideButtonOffset, 0});
    shopButton = addButton("button_shop.png", {retryButton->getPositionX() + kSideButtonOffset, 0});
    setPreferredFocus(retryButton);
}

std::shared_ptr<ClickSprite> Dialog_GameplayFail::addButton(const std::string& frame,
                                                            engine::Vec2 position) {
    auto button = ClickSprite::createWithSpriteFrameName(frame);
    button->setPosition(position);
    box->addChild(button);
    addClickedSprite(button, false);
    return button;
}

void Dialog_GameplayFail::wireWidgets() {
    // Covers the buttons registered through addButton, so a new one needs no line here as long as
    // it is added in buildBox.
    for (const auto& button : clickSpriteList) button->delegate = asReceiver<ClickSpriteDelegate>();

    reviveReflex = ReviveReflex::create(asReceiver<PatternDelegate>());
    reviveReflex->setVisible(false);
    // Touch on the challenge doubles as the mark that it is running: patternFinish and
    // patternCanceled ignore reports while it is off.
    reviveReflex->setTouchEnabled(false);
    addChild(reviveReflex);

    busy = false;
    failPanelOnScreen = false;
    refreshLivesTexts();
    scheduleLivesUpdate();
}

void Dialog_GameplayFail::refreshLivesTexts() {
    const Entity_UserData* record = Entity_UserData::getInstance();
    livesLabel->setString(Function::toString(record->life));
    // The test means "at the maximum or above". If the maximum were 5, 5 lives would show 00:00
    // and 4 lives the time stored in the record.
    countdownLabel->setString(record->life > Entity_UserData::kMaxLife - 1
                                  ? "00:00"
                                  : Function::hourFormat(record->lifeTiming));
}

// Called when the dialog is wired and again by showFailPanel, because updateLives drops the timer
// once the lives are full and a later loss needs it back.
void Dialog_GameplayFail::scheduleLivesUpdate() {
    schedule(
        kLivesUpdateKey, [this](float) { updateLives(); }, kLivesUpdateSeconds);
}

bool Dialog_GameplayFail::isLivesUpdateScheduled() const {
    return isScheduled(kLivesUpdateKey);
}

void Dialog_GameplayFail::updateLives() {
    // The texts are refreshed before the regeneration step, so a life gained in this tick appears
    // in the next one. At full lives this order also puts 00:00 on the label before the timer
    // stops.
    refreshLivesTexts();
    Entity_UserData* record = Entity_UserData::getInstance();
    if (record->life >= Entity_UserData::kMaxLife) {
        unschedule(kLivesUpdateKey);
        return;
    }
    record->updateLifeRegen();
}

void Dialog_GameplayFail::showDialog() {
    failPanelOnScreen = false;
    setVisible(true);
    if (auto receiver = delegate.lock()) receiver->dialogShow(this);
    // A revive costs a life, so without one the challenge is skipped and the fail panel comes at
    // once.
    if (Entity_UserData::getInstance()->life < 1) {
        showFailPanel();
    } else {
        showReviveChallenge();
    }
}

void Dialog_GameplayFail::showReviveChallenge() {
    busy = true;
    box->setVisible(false);
    reviveReflex->setVisible(true);
    reviveReflex->setTouchEnabled(true);
    // Removes a slide left over from an earlier round, whose callback could still change busy or
    // close the dialog.
    reviveReflex->stopAllActions();
    // Starts one window height up and slides down to the origin, where the layer covers the
    // screen.
    reviveReflex->setPosition(0, winSize().height);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    reviveReflex->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {0, 0}),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) busy = false;
        }),
    }));
    // Runs as the slide begins, not when it ends.
    reviveReflex->showReady();
}

void Dialog_GameplayFail::patternFinish() {
    // A report from a challenge that is already leaving is not a second outcome.
    if (!reviveReflex->isTouchEnabled()) return;
    // The record refuses a revive without lives; the level is then lost after all.
    result = Entity_UserData::getInstance()->revive() ? kResultRevive : kResultChallengeLost;
    hideReviveChallenge();
}

void Dialog_GameplayFail::patternCanceled() {
    if (!reviveReflex->isTouchEnabled()) return;
    result = kResultChallengeLost;
    hideReviveChallenge();
}

void Dialog_GameplayFail::hideReviveChallenge() {
    // Stays set past the end of the slide: showFailPanel keeps it for its own animation, and
    // closeFinish clears it.
    busy = true;
    reviveReflex->setTouchEnabled(false);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    reviveReflex->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {0, winSize().height}),
        engine::callFunc([this, weakSelf] {
            if (!weakSelf.lock()) return;
            // The value 100 is a signpost inside this class. It leads to the fail panel, where
            // retry or quit replaces it before closeDialog, so the delegate does not receive it.
            if (result == kResultChallengeLost) {
                showFailPanel();
            } else {
                closeFinish();
            }
        }),
    }));
}

void Dialog_GameplayFail::showFailPanel() {
    failPanelOnScreen = true;
    Util_SoundManager* sounds = Util_SoundManager::getInstance();
    sounds->playHeroOhNoo();
    sounds->playLost();
    // The first tick of the timer comes a second later, so the texts are brought up to date here.
    refreshLivesTexts();
    scheduleLivesUpdate();
    busy = true;
    title->setVisible(false);
    reviveReflex->setVisible(false);

    box->stopAllActions();
    // An earlier closeDialog left the box 1000 above the centre; without this a second loss would
    // zoom in off its place.
    box->setPosition(screenCentre());
    box->setScale(kZoomScale);
    box->setVisible(true);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    box->runAction(engine::sequence({
        engine::scaleTo(kZoomSeconds, 1),
        engine::callFunc([this, weakSelf] {
            if (!weakSelf.lock()) return;
            title->setScale(kZoomScale);
            // rotateBy adds 5 degrees to the current angle, so without the reset the title would
            // lean 10 degrees on the second showing.
            title->setRotation(0);
            title->setVisible(true);
            title->runAction(engine::sequence({
                engine::scaleTo(kZoomSeconds, 1),
                engine::rotateBy(kTitleTurnSeconds, kTitleTurnDegrees),
                engine::callFunc([this, weakSelf] {
                    // Input opens after the whole chain: 0.3 s for the box, 0.3 s for the title
                    // and 0.1 s for its turn, 0.7 s together.
                    if (weakSelf.lock()) busy = false;
                }),
            }));
        }),
    }));
}

void Dialog_GameplayFail::clickSpriteClicked(ClickSprite* sprite) {
    // The box's buttons stay hit-testable behind the challenge; only the fail panel takes them.
    if (busy || !failPanelOnScreen || !isVisible()) return;
    if (sprite == retryButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        result = kResultRetry;
        closeDialog();
    } else if (sprite == quitButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        result = kResultQuit;
        closeDialog();
    } else if (sprite == shopButton.get()) {
        Util_SoundManager::getInstance()->playClick();
        result = kResultShop;
        // The shop does not close the dialog: the fail panel stays as it is and no dialogClosed is
        // sent.
        Util_SceneController::getInstance()->showShopSceneFromGameplay();
    }
}

void Dialog_GameplayFail::keyBackClicked() {
    if (busy || !failPanelOnScreen || !isVisible()) return;
    result = kResultQuit;
    closeDialog();
}

void Dialog_GameplayFail::closeDialog() {
    busy = true;
    std::weak_ptr<Node> weakSelf = weak_from_this();
    box->runAction(engine::sequence({
        engine::moveBy(kSlideSeconds, {0, kCloseRise}),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) closeFinish();
        }),
    }));
}

void Dialog_GameplayFail::closeFinish() {
    // Holds the dialog while the delegate runs, since it may let go of its last reference there.
    std::shared_ptr<Node> keepAlive = self();
    setVisible(false);
    reviveReflex->setVisible(false);
    busy = false;
    failPanelOnScreen = false;
    // Comes last, when all flags are reset, so that a showDialog called from inside dialogClosed
    // is not undone by the lines above.
    if (auto receiver = delegate.lock()) receiver->dialogClosed(this, result, nullptr);
}
