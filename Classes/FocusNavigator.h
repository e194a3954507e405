#pragma once
// Keyboard and gamepad play, with one focus model for every screen and dialog.
//
// The front-most layer that takes touches offers its targets (ParentLayer::addFocusTargets);
// a ring shows the one in focus. Directions move the focus to the nearest target that way, past
// the last card of a grid they turn its page; Tab steps through the targets in reading order;
// a press taps the target through the director's touch dispatch, exactly as a finger would.
//
// On a board the hero is a target too, and the focus rests there: the left stick, or the arrows
// (turning the aim, with Space held for the strength), drag from the hero with a touch of their
// own, so the arrow and the guide show as with a finger; A, the right trigger or letting go of
// Space releases that touch and shoots. B and Escape are the back key; Start pauses a level.
// Nothing shows until a key or a pad is used, so mouse players never see the ring.
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "FocusRing.h"
#include "ParentLayer.h"
#include "engine/Navigation.h"

class Physics_VorpelinWorld;

class FocusNavigator : public engine::NavigationListener {
public:
    static constexpr int kPressTouchId = 900;
    static constexpr int kAimTouchId = 901;
    /// Drag lengths of the weakest and the strongest shot: just past the 50 points that cancel,
    /// and past the top speed (180) and the dust (200).
    static constexpr float kMinDrag = 55;
    static constexpr float kMaxDrag = 210;
    static constexpr float kTurnDegreesPerSecond = 120;
    static constexpr float kFineTurnDegreesPerSecond = 30;
    static constexpr float kChargeSeconds = 1.0f;
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.12f;
    /// How far the stick must be pushed to move the focus in menus.
    static constexpr float kStickStep = 0.5f;
    /// A stick let go springs back through smaller values: the aim of this long ago is kept.
    static constexpr float kStickMemorySeconds = 0.12f;

    FocusNavigator();
    ~FocusNavigator() override;
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    /// Becomes the director's navigation listener (again after every director reset).
    void attach();

    void navigationButton(engine::NavButton button, bool down, engine::NavDevice device) override;
    void navigationStick(engine::Vec2 value) override;
    void navigationDevicesLost() override;
    void navigationFrame(float dt) override;

    /// What has the focus (null before any key or pad was used): a widget, or the hero.
    engine::Node* focusedNode() const { return focus_.lock().get(); }
    FocusRing* ring() const { return ring_.get(); }
    bool isAiming() const { return aimTouchDown_; }
    /// The shot's direction (degrees, counter-clockwise from +x) and strength (0 to 1).
    float aimDegrees() const { return aimDegrees_; }
    float aimStrength() const { return aimStrength_; }

private:
    struct View {
        ParentLayer* layer = nullptr;
        std::vector<FocusTarget> targets;
        Physics_VorpelinWorld* board = nullptr;
    };
    View look() const;
    void engage(const View& view);
    void keepFocusValid(const View& view);
    const FocusTarget* focusedTarget(const View& view) const;
    void focusOn(const FocusTarget* target);
    bool focusOnBoard(const View& view) const;
    void moveFocus(const View& view, engine::NavButton direction);
    void stepFocus(const View& view, int step);
    void press(const View& view);
    void tap(engine::Vec2 point);
    void pause(const View& view);

    bool canAim(const View& view) const;
    void beginAim(const View& view);
    void updateAim(const View& view);
    void releaseShot();
    void cancelAim(const View& view);
    void turnAim(const View& view, float dt);
    void stickAim(const View& view, engine::Vec2 value);
    void stickMenu(const View& view, engine::Vec2 value);
    void repeatHeld(const View& view, float dt);

    std::shared_ptr<FocusRing> ring_;
    bool engaged_ = false;
    std::weak_ptr<engine::Node> focus_;
    // The layer the focus is on (compared only, never followed), and whether the player moved
    // the focus there.
    const ParentLayer* focusLayer_ = nullptr;
    bool movedByPlayer_ = false;
    double time_ = 0;

    // Directions held for repeat (keyboard arrows outside a board, the D-pad, the stick).
    std::optional<engine::NavButton> heldDirection_;
    float repeatWait_ = 0;
    bool heldTurn_[4] = {};  // arrows held on a board: up, down, left, right

    engine::Vec2 stick_;
    std::deque<std::pair<double, engine::Vec2>> stickHistory_;

    bool aimTouchDown_ = false;
    bool charging_ = false;
    float aimDegrees_ = 0;
    float aimStrength_ = 0;
    engine::Vec2 aimTouchPoint_;
};
