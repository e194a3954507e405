/*
 * Turns keys, pad buttons and stick values into a moving focus and into touches sent through the
 * director. The input handlers take a fresh View from look() and pass it down, because the focus
 * pointers the helpers use point into that View's target list and die with it. Between events only
 * weak or compared-only references to the screen are kept, and navigationFrame() checks them again
 * once the player has used a key or pad. An aim is one open touch: beginAim() starts it,
 * updateAim() moves it, and releaseShot() or cancelAim() ends it, with aimTouchDown_ telling
 * whether it is open.
 */
#include "FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "Physics_VorpelinWorld.h"
#include "Scene_Gameplay.h"
#include "VorpelinHero.h"
#include "engine/Director.h"

using engine::NavButton;
using engine::NavDevice;
using engine::Vec2;

namespace {

constexpr float kRowTolerance = 24;

// A node's own flag says nothing about its ancestors, and one hidden ancestor is enough to hide
// it, so the whole chain is checked.
bool shownUpToTheRoot(const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Layers in drawing order: a later one is drawn over an earlier one.
void collectLayers(engine::Node& node, std::vector<engine::Layer*>& layers) {
    // A hidden node cuts off its whole subtree, so layers below it are not collected even if their
    // own flag says visible.
    if (!node.isVisible()) return;
    if (auto* layer = dynamic_cast<engine::Layer*>(&node)) layers.push_back(layer);
    for (const auto& child : node.getChildren()) collectLayers(*child, layers);
}

// Depth first, returning the first visible board; a board under a hidden parent is not found.
Physics_VorpelinWorld* findBoard(engine::Node& node) {
    if (!node.isVisible()) return nullptr;
    if (auto* board = dynamic_cast<Physics_VorpelinWorld*>(&node)) return board;
    for (const auto& child : node.getChildren()) {
        if (auto* board = findBoard(*child)) return board;
    }
    return nullptr;
}

// Unit vectors with y pointing up. Their length of 1 lets moveFocus() read dot and cross products
// as distances in points.
Vec2 directionOf(NavButton button) {
    switch (button) {
        case NavButton::Up:
            return {0, 1};
        case NavButton::Down:
            return {0, -1};
        case NavButton::Left:
            return {-1, 0};
        case NavButton::Right:
            return {1, 0};
        default:
            return {};
    }
}

bool isDirection(NavButton button) {
    return button == NavButton::Up || button == NavButton::Down || button == NavButton::Left ||
           button == NavButton::Right;
}

// Slot in heldTurn_, counted from Up. The four directions must stay adjacent in the enum, in the
// order up, down, left, right, or the index leaves the four-element array. Call it for directions
// only.
int turnIndex(NavButton button) {
    return int(button) - int(NavButton::Up);
}

// Reading order: rows from the top, each from the left.
bool readsBefore(const FocusTarget& a, const FocusTarget& b) {
    // Heights 300 and 280 differ by 20, so they share a row and x decides; 300 and 270 differ by
    // 30, so the higher one comes first.
    if (std::abs(a.tapPoint.y - b.tapPoint.y) > kRowTolerance) return a.tapPoint.y > b.tapPoint.y;
    return a.tapPoint.x < b.tapPoint.x;
}

}  // namespace

// The ring has no parent yet; navigationFrame() puts it into the running scene.
FocusNavigator::FocusNavigator() : ring_(FocusRing::create()) {}

FocusNavigator::~FocusNavigator() {
    engine::Director& director = engine::Director::instance();
    // Unregisters only itself, so a listener that has taken its place since stays registered.
    if (director.navigationListener() == this) director.setNavigationListener(nullptr);
    ring_->removeFromParent(false);
}

void FocusNavigator::attach() {
    engine::Director::instance().setNavigationListener(this);
}

// --- Looking at the screen ---------------------------------------------------------------------

FocusNavigator::View FocusNavigator::look() const {
    View view;
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return view;
    std::vector<engine::Layer*> layers;
    collectLayers(*scene, layers);
    // Walks from the top layer down and stops at the first one that offers a target. A layer with
    // none is passed over, so the focus can land on a layer beneath it.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        auto* layer = dynamic_cast<ParentLayer*>(*it);
        if (!layer || !layer->isTouchEnabled() || !layer->isRunning()) continue;
        layer->addFocusTargets(view.targets);
        Physics_VorpelinWorld* board = findBoard(*layer);
        // view.board is set only when the board takes touches and has a visible hero. The other
        // methods rely on this and use getHero() without a null check.
        if (board && board->isTouchEnabled() && board->getHero() &&
            shownUpToTheRoot(*board->getHero())) {
            view.board = board;
            VorpelinHero* hero = board->getHero();
            view.targets.push_back({hero->self(), board->convertToWorldSpace(hero->getPosition())});
        }
        // A board set above has also added its hero as a target, so a View with a board also has
        // its layer.
        if (view.targets.empty()) continue;
        view.layer = layer;
        break;
    }
    // A stable sort keeps targets that compare equal in the order the layer offered them.
    std::stable_sort(view.targets.begin(), view.targets.end(), readsBefore);
    return view;
}

const FocusTarget* FocusNavigator::focusedTarget(const View& view) const {
    // The reference is weak: a widget that was destroyed simply yields no focus. The result points
    // into view.targets and must not outlive the view.
    auto focus = focus_.lock();
    if (!focus) return nullptr;
    for (const FocusTarget& target : view.targets)
        if (target.focusHolder() == focus.get()) return &target;
    return nullptr;
}

void FocusNavigator::focusOn(const FocusTarget* target) {
    if (!target) {
        focus_.reset();
        ring_->setTarget({});
        return;
    }
    // When a target has a holder, the holder is remembered instead of the node. The focus then
    // survives a change of the node shown, while the ring goes around the current node.
    focus_ = target->holder ? target->holder : target->node;
    ring_->setTarget(target->node);
}

bool FocusNavigator::focusOnBoard(const View& view) const {
    // Without any focus this compares null with a hero that is not null, so it is false.
    return view.board && focusedNode() == view.board->getHero();
}

void FocusNavigator::engage(const View& view) {
    // Nothing in this class sets this back to false, so the ring stays in use after the first key
    // or stick push.
    engaged_ = true;
    keepFocusValid(view);
}

// A new screen or dialog, or a target that went: the preferred target, else the hero, else
// the first in reading order.
// Until the player moves it, the focus also follows a preferred target that comes on screen
// late (a dialog's buttons slide in one after another).
void FocusNavigator::keepFocusValid(const View& view) {
    // The pointer is only an identity. A different layer, or none at all, forgets the player's own
    // choice, so a preferred target may take the focus again.
    if (view.layer != focusLayer_) {
        focusLayer_ = view.layer;
        movedByPlayer_ = false;
    }
    const FocusTarget* preferred = nullptr;
    for (const FocusTarget& target : view.targets)
        if (target.preferred && !preferred) preferred = &target;
    const FocusTarget* current = focusedTarget(view);
    // The focus stays put if the player chose it, if no target is preferred, or if it is already
    // on the preferred one.
    if (current && (movedByPlayer_ || !preferred || current == preferred)) {
        ring_->setTarget(current->node);  // a switch shows another look now
        return;
    }
    const FocusTarget* choice = preferred;
    if (!choice && view.board) {
        for (const FocusTarget& target : view.targets)
            if (target.node.get() == view.board->getHero()) choice = &target;
    }
    // With no targets the choice stays null, and focusOn() clears the focus and the ring.
    if (!choice && !view.targets.empty()) choice = &view.targets.front();
    focusOn(choice);
}

void FocusNavigator::moveFocus(const View& view, NavButton direction) {
    movedByPlayer_ = true;
    const FocusTarget* current = focusedTarget(view);
    // With no valid focus to start from, this press only places one and does not move it.
    if (!current) return keepFocusValid(view);
    const Vec2 way = directionOf(direction);
    const FocusTarget* best = nullptr;
    float bestScore = 0;
    for (const FocusTarget& target : view.targets) {
        const Vec2 offset = target.tapPoint - current->tapPoint;
        const float along = offset.dot(way);
        // Drops targets that are behind, level, or at most 1 point ahead.
        if (&target == current || along <= 1) continue;
        // The cross product with a unit vector is the sideways distance from the line of travel.
        const float across = std::abs(offset.x * way.y - offset.y * way.x);
        // Straight ahead is preferred to a nearer target far off to the side.
        const float score = along + 2 * across;
        // Pressing Right, a target 100 ahead scores 100, while one 60 ahead and 40 aside scores 60
        // + 80 = 140, so the farther one wins. On a tie the earlier in reading order is kept.
        if (!best || score < bestScore) {
            best = &target;
            bestScore = score;
        }
    }
    if (best) return focusOn(best);
    // Reached only when no target lies that way. Up and Down then do nothing.
    if ((direction == NavButton::Left || direction == NavButton::Right) && view.layer)
        view.layer->turnPage(direction == NavButton::Left ? -1 : 1);
}

void FocusNavigator::stepFocus(const View& view, int step) {
    movedByPlayer_ = true;
    // Must come before the modulo below, which would otherwise divide by zero.
    if (view.targets.empty()) return;
    const FocusTarget* current = focusedTarget(view);
    const int count = int(view.targets.size());
    // Without a focus, a forward step starts from -1 and lands on the first target; a backward
    // step starts from 0 and wraps to the last.
    int index = current ? int(current - view.targets.data()) : (step > 0 ? -1 : 0);
    // The remainder of a negative number is negative in C++. With 5 targets, stepping back from 0
    // gives -1 % 5 = -1, and adding 5 gives 4.
    index = ((index + step) % count + count) % count;
    focusOn(&view.targets[size_t(index)]);
}

void FocusNavigator::tap(Vec2 point) {
    engine::Director& director = engine::Director::instance();
    // Both touches carry the same id and point. The id differs from the aim's, so a tap cannot be
    // mistaken for the open drag.
    director.touchesBegan({{kPressTouchId, point}});
    director.touchesEnded({{kPressTouchId, point}});
}

void FocusNavigator::press(const View& view) {
    if (focusOnBoard(view)) {
        // With a drag open, a press on the hero fires it instead of tapping.
        if (aimTouchDown_) {
            releaseShot();
        } else if (view.board->isRunning()) {
            tap(view.board->convertToWorldSpace(view.board->getHero()->getPosition()));
        }
        return;
    }
    if (const FocusTarget* target = focusedTarget(view)) tap(target->tapPoint);
}

// Start pauses a level as its pause button does; over the board (the pause panel) it is the
// back key, which resumes.
void FocusNavigator::pause(const View& view) {
    if (auto* gameplay = dynamic_cast<Scene_Gameplay*>(view.layer)) {
        if (ClickSprite* button = gameplay->getPauseButton())
            tap(button->convertToWorldSpace(
                {button->getContentSize().width / 2, button->getContentSize().height / 2}));
        return;
    }
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    // Searches the whole scene, because view.board is taken from the front layer only. Without a
    // visible board, Start does nothing here.
    if (scene && findBoard(*scene)) engine::Director::instance().backKeyPressed();
}

// --- Aiming on the board -------------------------------------------------------------------------

bool FocusNavigator::canAim(const View& view) const {
    return view.board && view.board->isReady();
}

void FocusNavigator::beginAim(const View& view) {
    if (aimTouchDown_ || !canAim(view)) return;
    // The stick can start an aim while a button has the focus, so the focus is moved to the hero
    // first.
    focus_ = view.board->getHero()->self();
    ring_->setTarget(focus_);
    aimTouchPoint_ = view.board->convertToWorldSpace(view.board->getHero()->getPosition());
    engine::Director& director = engine::Director::instance();
    director.touchesBegan({{kAimTouchId, aimTouchPoint_}});
    // Asks the board whether it accepted the touch. aimTouchDown_ is set only after that, so a
    // true flag means there is a touch still to be ended.
    if (!view.board->isAiming()) {
        // Not taken as a drag from the hero: let go where it went down, so nothing pans.
        director.touchesEnded({{kAimTouchId, aimTouchPoint_}});
        return;
    }
    aimTouchDown_ = true;
    // Direction and strength are kept from the last aim, so the drag starts out at those values.
    updateAim(view);
}

void FocusNavigator::updateAim(const View& view) {
    if (!aimTouchDown_ || !view.board) return;
    // Strength 0 gives 55 points, 0.5 gives 132.5 and 1 gives 210.
    const float drag = kMinDrag + aimStrength_ * (kMaxDrag - kMinDrag);
    const float radians = aimDegrees_ * float(M_PI) / 180;
    const Vec2 hero = view.board->getHero()->getPosition();
    // The drag goes opposite to the shot, like a slingshot: at 90 degrees and full strength the
    // touch is 210 points below the hero. It is worked out in board coordinates and converted
    // afterwards.
    const Vec2 release = hero - Vec2(std::cos(radians), std::sin(radians)) * drag;
    aimTouchPoint_ = view.board->convertToWorldSpace(release);
    engine::Director::instance().touchesMoved({{kAimTouchId, aimTouchPoint_}});
}

void FocusNavigator::releaseShot() {
    if (!aimTouchDown_) return;
    // The flags are cleared before the touch ends, so a call back into this class during the
    // dispatch finds no open aim.
    aimTouchDown_ = false;
    charging_ = false;
    engine::Director::instance().touchesEnded({{kAimTouchId, aimTouchPoint_}});
}

// Back to the hero before letting go: a release within 50 points cancels the shot.
void FocusNavigator::cancelAim(const View& view) {
    if (!aimTouchDown_) return;
    aimTouchDown_ = false;
    charging_ = false;
    engine::Director& director = engine::Director::instance();
    // Without a board in view there is no hero to go back to, and the touch is ended at its last
    // point.
    if (view.board) {
        aimTouchPoint_ = view.board->convertToWorldSpace(view.board->getHero()->getPosition());
        director.touchesMoved({{kAimTouchId, aimTouchPoint_}});
    }
    director.touchesEnded({{kAimTouchId, aimTouchPoint_}});
}

void FocusNavigator::turnAim(const View& view, float dt) {
    // Opposite keys held together cancel out to 0.
    const float turn = (heldTurn_[turnIndex(NavButton::Left)] ? 1.f : 0.f) -
                       (heldTurn_[turnIndex(NavButton::Right)] ? 1.f : 0.f);
    const float fine = (heldTurn_[turnIndex(NavButton::Up)] ? 1.f : 0.f) -
                       (heldTurn_[turnIndex(NavButton::Down)] ? 1.f : 0.f);
    const bool turning = turn != 0 || fine != 0;
    if (!turning && !charging_) return;
    if (turning) {
        // Left held for half a second adds 60 degrees. Left and Up together turn at 150 degrees
        // per second.
        aimDegrees_ += (turn * kTurnDegreesPerSecond + fine * kFineTurnDegreesPerSecond) * dt;
        // Adding 360 first keeps the angle from going negative: -10 becomes 350, and 370 becomes
        // 10.
        aimDegrees_ = std::fmod(aimDegrees_ + 360, 360);
    }
    // A quarter of a second adds 0.25, which lengthens the drag by 38.75 points, until the
    // strength stops at 1.
    if (charging_) aimStrength_ = std::min(1.0f, aimStrength_ + dt / kChargeSeconds);
    updateAim(view);
}

void FocusNavigator::stickAim(const View& view, Vec2 value) {
    if (value == Vec2()) {
        // Let go: keep the strongest aim of the last moment, not the spring back.
        Vec2 kept;
        // Picks the longest sample of the last 0.12 seconds. The zero just recorded is among them
        // but can never win.
        for (const auto& [when, sample] : stickHistory_)
            if (time_ - when <= kStickMemorySeconds && sample.length() > kept.length())
                kept = sample;
        // No recent push to restore, so the aim stays as it was last set.
        if (kept == Vec2()) return;
        value = kept;
    }
    // atan2 returns -180 to 180; the shift maps straight down from -90 to 270.
    aimDegrees_ = std::fmod(std::atan2(value.y, value.x) * 180 / float(M_PI) + 360, 360);
    // A diagonal such as (1, 1) has length 1.41, hence the cap.
    aimStrength_ = std::min(1.0f, value.length());
    if (!aimTouchDown_) beginAim(view);
    updateAim(view);
}

// --- Menus with the stick, and repeats -------------------------------------------------------

void FocusNavigator::stickMenu(const View& view, Vec2 value) {
    std::optional<NavButton> direction;
    if (std::max(std::abs(value.x), std::abs(value.y)) >= kStickStep) {
        // The larger axis decides and a tie goes to the horizontal: (0.6, 0.6) means Right.
        if (std::abs(value.x) >= std::abs(value.y)) {
            direction = value.x > 0 ? NavButton::Right : NavButton::Left;
        } else {
            direction = value.y > 0 ? NavButton::Up : NavButton::Down;
        }
    }
    // A stick sends many values during one push. Only a change of direction moves the focus here;
    // further steps come from repeatHeld().
    if (direction == heldDirection_) return;
    heldDirection_ = direction;
    repeatWait_ = kRepeatDelay;
    if (direction) moveFocus(view, *direction);
}

void FocusNavigator::repeatHeld(const View& view, float dt) {
    if (!heldDirection_) return;
    repeatWait_ -= dt;
    if (repeatWait_ > 0) return;
    // The wait is set anew instead of carrying over the overshoot, so a long frame causes one
    // step, not several.
    repeatWait_ = kRepeatInterval;
    moveFocus(view, *heldDirection_);
}

// --- Input -------------------------------------------------------------------------------------

void FocusNavigator::navigationButton(NavButton button, bool down, NavDevice device) {
    const View view = look();
    // The first step or press only shows where the focus is; aiming and the back key act.
    const bool revealOnly = down && !engaged_;
    // Sets engaged_, which is why revealOnly is worked out first.
    if (down) engage(view);
    if (isDirection(button)) {
        // On a board the arrow keys turn the aim; the D-pad still walks the buttons.
        const bool turnsAim = device == NavDevice::Keyboard && focusOnBoard(view);
        // A key going up always clears its slot, even if the focus has left the hero meanwhile;
        // otherwise the aim would keep turning. A key going down sets it only while it turns the
        // aim.
        if (turnsAim || !down) heldTurn_[turnIndex(button)] = down && turnsAim;
        if (turnsAim && down) {
            // This only opens the drag; the turning is done frame by frame in turnAim().
            if (!aimTouchDown_) beginAim(view);
            return;
        }
        if (!down) {
            // Letting go of Left after Right was pressed must not stop Right from repeating.
            if (heldDirection_ == button) heldDirection_.reset();
            return;
        }
        if (revealOnly) return;
        // The drag is ended before the focus leaves the hero, so no aim stays open behind a
        // focused button.
        cancelAim(view);
        heldDirection_ = button;
        repeatWait_ = kRepeatDelay;
        moveFocus(view, button);
        return;
    }
    switch (button) {
        case NavButton::Next:
        case NavButton::Previous:
            if (!down || revealOnly) return;
            cancelAim(view);
            stepFocus(view, button == NavButton::Next ? 1 : -1);
            return;
        case NavButton::Press:
            if (down && !revealOnly) press(view);
            return;
        case NavButton::Charge:
            if (!focusOnBoard(view)) {
                if (down && !revealOnly) press(view);
            } else if (down && canAim(view)) {
                // Returns at once if the arrows already opened a drag, which is then charged as it
                // is.
                beginAim(view);
                // The board may have refused the touch; then there is nothing to charge or
                // release.
                charging_ = aimTouchDown_;
                // Charging starts from the shortest drag, whatever strength the last aim had.
                aimStrength_ = 0;
                updateAim(view);
            } else if (down) {
                press(view);  // a shot runs: a tap on the board (the bomb)
            } else if (charging_) {
                // cancelAim() clears charging_, so letting go of the key after a cancelled aim
                // does not shoot.
                releaseShot();
            }
            return;
        case NavButton::Shoot:
            // Needs a board in view but not the focus on the hero, and it acts even on the very
            // first press.
            if (down && view.board) {
                if (aimTouchDown_) {
                    releaseShot();
                } else if (view.board->isRunning()) {
                    tap(view.board->convertToWorldSpace(view.board->getHero()->getPosition()));
                }
            }
            return;
        case NavButton::Back:
            if (!down) return;
            // The touch is ended first, so it is not left open when the back key changes the
            // screen.
            cancelAim(view);
            engine::Director::instance().backKeyPressed();
            return;
        case NavButton::Pause:
            if (!down) return;
            cancelAim(view);
            pause(view);
            return;
        default:
            return;
    }
}

void FocusNavigator::navigationStick(Vec2 value) {
    const View view = look();
    stick_ = value;
    stickHistory_.push_back({time_, value});
    // A stick coming to rest does not bring up the ring; only a push does.
    if (value != Vec2()) engage(view);
    // While a drag is open, a zero value is passed on too, so that stickAim() can restore the aim
    // from before the spring back.
    if (view.board) {
        // On the board the stick only aims, and only while a shot can be made.
        if ((canAim(view) && value != Vec2()) || aimTouchDown_) stickAim(view, value);
        return;
    }
    stickMenu(view, value);
}

void FocusNavigator::navigationDevicesLost() {
    const View view = look();
    cancelAim(view);
    // A device that is gone may send no key up, so the repeat has to be stopped here.
    heldDirection_.reset();
    stick_ = {};
    // Old samples must not be taken for a recent push later.
    stickHistory_.clear();
}

void FocusNavigator::navigationFrame(float dt) {
    // The clock runs even before the first key, since the stick samples are stamped with it.
    time_ += dt;
    while (!stickHistory_.empty() && time_ - stickHistory_.front().first > 1)
        stickHistory_.pop_front();
    if (!engaged_) return;
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    // After a scene change the ring still hangs in the old scene, or in none, and is moved over.
    if (ring_->getParent() != scene) {
        ring_->removeFromParent(false);
        scene->addChild(ring_, FocusRing::kZOrder);
    }
    const View view = look();
    // The board stopped taking the drag (a dialog, a scripted move): the touch is let go.
    if (aimTouchDown_ && (!view.board || !view.board->isAiming())) cancelAim(view);
    // Repeated each frame because targets can appear, hide or be destroyed without any input.
    keepFocusValid(view);
    repeatHeld(view, dt);
    if (aimTouchDown_) turnAim(view, dt);
}
