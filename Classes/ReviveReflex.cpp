/*
 * Runs a timing challenge in which a silhouette shrinks to nothing over a still one, and a touch
 * must come while their scales match. showReady() leads to startRevive(), which opens a turn;
 * judgeTouch() then either counts a hit and starts the next turn or goes to fail(). The delegate
 * hears patternFinish() after enough hits, or patternCanceled() after a miss, a turn that ran out
 * or a cancel. The accepting flag ties it together: it is true only while a turn is open, and
 * touches, the cancel button and the back key do nothing without it.
 */
#include "ReviveReflex.h"

#include <algorithm>

#include "Function.h"
#include "GlobalVariable.h"
#include "Util_SoundManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace {
constexpr float kLabelFontSize = 60;
constexpr engine::Color3B kReadyColor{31, 10, 7};
constexpr engine::Color3B kBadColor{182, 30, 19};
constexpr engine::Color3B kSilhouetteColor{0, 0, 0};
constexpr float kCancelInsetX = 150;
constexpr float kCancelY = 40;
constexpr float kInstructionMargin = 100;
constexpr float kInstructionInsetY = 100;
constexpr float kReadyFadeSeconds = 0.3f;
constexpr float kReadyHoldSeconds = 1.0f;
constexpr float kBadFadeSeconds = 0.1f;
constexpr float kBadHoldSeconds = 0.5f;
constexpr int kPitPictures = 5;
// Target scales are drawn in whole percent and divided by 100, so 45 becomes a scale of 0.45.
constexpr int kTargetPercentLow = 30;
constexpr int kTargetPercentHigh = 60;

engine::Vec2 screenCentre() {
    const engine::Size win = engine::Director::instance().getWinSize();
    return {win.width * 0.5f, win.height * 0.5f};
}

std::shared_ptr<engine::LabelTTF> makeShout(const std::string& text, engine::Color3B color) {
    auto label =
        engine::LabelTTF::create(text, GlobalVariable::getInstance()->labelFont, kLabelFontSize);
    label->setColor(color);
    label->setPosition(screenCentre());
    return label;
}
}  // namespace

// Wiring waits until make_shared has returned, since an object has no shared owner to refer to
// while its constructor runs. scheduleUpdate() is what makes update() count the frames of a turn.
std::shared_ptr<ReviveReflex> ReviveReflex::create(std::weak_ptr<PatternDelegate> delegate) {
    auto reflex = std::make_shared<ReviveReflex>(ConstructionKey{});
    reflex->delegate = std::move(delegate);
    reflex->wireWidgets();
    reflex->scheduleUpdate();
    return reflex;
}

ReviveReflex::ReviveReflex(ConstructionKey) {
    const engine::Size win = engine::Director::instance().getWinSize();

    auto background = engine::Sprite::createWithSpriteFrameName("revive_bg.png");
    background->setPosition(screenCentre());
    addChild(background, -1);

    cancelButton = ClickSprite::createWithSpriteFrameName("button_cancel.png");
    cancelButton->setPosition(win.width - kCancelInsetX, kCancelY);
    addClickedSprite(cancelButton);

    readyLabel = makeShout("ready", kReadyColor);
    readyLabel->setVisible(false);
    addChild(readyLabel);

    auto instruction = engine::LabelBMFont::create(
        "touch when both object at the same scale", GlobalVariable::getInstance()->newsFont,
        win.width - kInstructionMargin, engine::TextAlignment::Center);
    instruction->setPosition(win.width * 0.5f, win.height - kInstructionInsetY);
    addChild(instruction);

    setKeypadEnabled(true);
}

void ReviveReflex::wireWidgets() {
    cancelButton->delegate = asReceiver<ClickSpriteDelegate>();
}

// Starts the challenge over with no hits. Stopping the label's actions keeps a second call from
// leaving two sequences that would each start a turn. The first turn opens after 0.3 + 1.0 + 0.3 =
// 1.6 seconds, and touches are ignored until then.
void ReviveReflex::showReady() {
    removeSilhouettes();
    accepting = false;
    hits = 0;
    readyLabel->stopAllActions();
    readyLabel->setOpacity(0);
    readyLabel->setVisible(true);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    readyLabel->runAction(engine::sequence({
        engine::fadeIn(kReadyFadeSeconds),
        engine::delayTime(kReadyHoldSeconds),
        engine::fadeOut(kReadyFadeSeconds),
        engine::callFunc([this, weakSelf] {
            // The sequence may finish after the layer is gone, so the raw this is used only if the
            // weak pointer still finds an owner.
            if (weakSelf.lock()) startRevive();
        }),
    }));
}

// Entered after "ready" and again after each hit, so the win is detected here, before another turn
// is set up.
void ReviveReflex::startRevive() {
    readyLabel->setVisible(false);
    if (hits >= kTurnsToWin) {
        accepting = false;
        if (auto receiver = delegate.lock()) receiver->patternFinish();
        return;
    }

    // A draw of 6 is capped to 5, which keeps the name within pit1.png to pit5.png.
    const int picture = std::min(Function::random(1, 6), kPitPictures);
    const std::string frame = "pit" + Function::toString(picture) + ".png";
    movingSilhouette = engine::Sprite::createWithSpriteFrameName(frame);
    movingSilhouette->setPosition(screenCentre());
    movingSilhouette->setColor(kSilhouetteColor);
    addChild(movingSilhouette);

    targetScale = Function::random(kTargetPercentLow, kTargetPercentHigh) / 100.0f;
    if (!presetTargets.empty()) {  // drawn all the same, so the generator moves on as it did
        // Each turn uses up one preset; when the queue is empty, the drawn scale stands.
        targetScale = presetTargets.front();
        presetTargets.pop_front();
    }
    targetSilhouette = engine::Sprite::createWithSpriteFrameName(frame);
    targetSilhouette->setPosition(screenCentre());
    targetSilhouette->setColor(kSilhouetteColor);
    targetSilhouette->setScale(targetScale);
    addChild(targetSilhouette);

    std::weak_ptr<Node> weakSelf = weak_from_this();
    // Letting the silhouette shrink away without a touch loses the challenge just as a miss does.
    movingSilhouette->runAction(engine::sequence({
        engine::scaleTo(kShrinkSeconds, 0),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) fail();
        }),
    }));
    accepting = true;
    turnFrames = 0;
}

// Counts only while a turn is open. The count is handed on with the judged touch and tells a
// replay when to repeat it.
void ReviveReflex::update(float) {
    if (accepting) ++turnFrames;
}

void ReviveReflex::onTouchesBegan(const engine::Touches& touches) {
    // The base class sees the touch first. If that leads to cancel(), accepting is already false
    // and the touch goes no further.
    ParentLayer::onTouchesBegan(touches);
    if (!isVisible() || touches.empty() || !accepting) return;
    // The cancel button wins over the challenge: its tap is not also judged as a miss.
    if (cancelButton->isClicked(touches.front()->getLocation())) return;
    judgeTouch();
}

// The target is offered only while a touch would be judged, so it is absent during "ready", "bad"
// and after the end.
void ReviveReflex::addFocusTargets(std::vector<FocusTarget>& targets) {
    if (accepting && targetSilhouette && isVisible())
        targets.push_back({targetSilhouette, screenCentre(), true});
    ParentLayer::addFocusTargets(targets);
}

// Closing the turn first means a second touch cannot be judged as well. Stopping the actions
// freezes the scale and also drops the fail() waiting at the end of the shrink. Both edges of the
// tolerance count as a hit.
void ReviveReflex::judgeTouch() {
    accepting = false;
    movingSilhouette->stopAllActions();
    const float scale = movingSilhouette->getScale();
    const bool hit = scale >= targetScale - kTolerance && scale <= targetScale + kTolerance;
    // Reported before hits goes up, so the turn number counts from 0.
    if (onTouchJudged) onTouchJudged(hits, turnFrames, targetScale, hit);
    if (hit) {
        Util_SoundManager::getInstance()->playCoin();
        // The old pair must go before startRevive() overwrites both pointers, or the sprites would
        // stay on the layer.
        removeSilhouettes();
        ++hits;
        startRevive();
    } else {
        fail();
    }
}

// Reached by a miss or by a turn that ran out. The delegate is told only after "bad" has faded,
// 0.1 + 0.5 + 0.1 = 0.7 seconds later.
void ReviveReflex::fail() {
    // No touch is judged while "bad" is on screen: there is nothing left to judge.
    accepting = false;
    removeSilhouettes();
    auto badLabel = makeShout("bad", kBadColor);
    badLabel->setOpacity(0);
    addChild(badLabel);
    std::weak_ptr<Node> weakSelf = weak_from_this();
    badLabel->runAction(engine::sequence({
        engine::fadeIn(kBadFadeSeconds),
        engine::delayTime(kBadHoldSeconds),
        engine::fadeOut(kBadFadeSeconds),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) reportCanceled();
        }),
        engine::removeSelf(),
    }));
}

void ReviveReflex::clickSpriteClicked(ClickSprite* sprite) {
    if (sprite != cancelButton.get() || !accepting) return;
    Util_SoundManager::getInstance()->playClick();
    cancel();
}

void ReviveReflex::keyBackClicked() {
    if (!accepting) return;
    cancel();
}

// Reports at once, without the "bad" label. The delegate may let go of the last reference to this
// layer in its callback, so keepAlive holds it until the method returns.
void ReviveReflex::cancel() {
    std::shared_ptr<Node> keepAlive = self();
    // A cancelled challenge is over: a later back key or tap must not report it twice.
    accepting = false;
    removeSilhouettes();
    if (auto receiver = delegate.lock()) receiver->patternCanceled();
}

void ReviveReflex::reportCanceled() {
    accepting = false;
    if (auto receiver = delegate.lock()) receiver->patternCanceled();
}

// May be called with no silhouettes present. The shrink is stopped before removal so that its
// closing fail() cannot fire for a turn that is over, and the cleared pointers mark that no turn
// is shown.
void ReviveReflex::removeSilhouettes() {
    if (movingSilhouette) {
        movingSilhouette->stopAllActions();
        removeChild(movingSilhouette.get(), true);
    }
    if (targetSilhouette) removeChild(targetSilhouette.get(), true);
    movingSilhouette.reset();
    targetSilhouette.reset();
}
