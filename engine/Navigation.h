#pragma once
// Keyboard and gamepad input, device-neutral: the backend turns keys and pad buttons into these
// buttons and the left stick into a vector; the game's listener decides what they do on the
// screen (move a focus ring, press, aim). Without a listener only the back key does anything.
#include "engine/Geometry.h"

namespace engine {

enum class NavButton {
    Up,
    Down,
    Left,
    Right,
    Next,      ///< Tab
    Previous,  ///< Shift+Tab
    Press,     ///< Enter, pad A
    Charge,    ///< Space: presses like Enter, and on the board holds for strength
    Shoot,     ///< pad right trigger
    Back,      ///< Escape, pad B
    Pause,     ///< pad Start
};

enum class NavDevice { Keyboard, Gamepad };

class NavigationListener {
public:
    virtual ~NavigationListener() = default;
    /// A button went down or up (key repeats are not passed on).
    virtual void navigationButton(NavButton button, bool down, NavDevice device) = 0;
    /// The left stick, each axis from -1 to 1, y up, dead zone already taken out.
    virtual void navigationStick(Vec2 value) = 0;
    /// Every gamepad is gone: whatever it held is let go.
    virtual void navigationDevicesLost() = 0;
    /// Once per running frame, before timers and actions.
    virtual void navigationFrame(float dt) = 0;
};

}  // namespace engine
