/*
 * Each SDL event enters through handle(), which sends game input straight to the Director
 * singleton and returns a Request for what the caller must do itself, such as quit or toggle full
 * screen. Pointer positions pass through windowToDesign(), so setWindowGeometry() has to run again
 * whenever the window or its pixel density changes. The fingers that are down, the held pad
 * buttons and the background flag persist between events; they pair each release with its press
 * and drop duplicates. Pads stay open until they are unplugged, closeGamepads() runs or the mapper
 * is destroyed.
 */
#include "engine/sdl/InputMapper.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine::sdl {

void InputMapper::setWindowGeometry(Size windowSize, Size pixelSize) {
    windowSize_ = windowSize;
    // A window 1024 units wide with 2048 drawable pixels gives a factor of 2. A zero dimension
    // falls back to 1, which avoids a division by zero.
    pixelsPerWindowUnit_ = {windowSize.width > 0 ? pixelSize.width / windowSize.width : 1,
                            windowSize.height > 0 ? pixelSize.height / windowSize.height : 1};
    Director::instance().setFrameSize(pixelSize);
}

// Scales window units to pixels first, because the director was given its frame size in pixels and
// convertToGL() works against that frame.
Vec2 InputMapper::windowToDesign(Vec2 windowPoint) const {
    return Director::instance().convertToGL(
        {windowPoint.x * pixelsPerWindowUnit_.x, windowPoint.y * pixelsPerWindowUnit_.y});
}

InputMapper::Request InputMapper::handle(const SDL_Event& event) {
    Director& director = Director::instance();
    switch (event.type) {
        case SDL_QUIT:
            return Request::Quit;
        case SDL_WINDOWEVENT:
            return handleWindowEvent(event.window);
        case SDL_APP_WILLENTERBACKGROUND:
            return enterBackground();
        case SDL_APP_DIDENTERFOREGROUND:
            return enterForeground();
        case SDL_KEYDOWN:
            // A key press takes two routes: navigation first, then shortcuts and characters. Space
            // therefore arrives both as Charge and as the character 0x20.
            keyNavigation(event.key);
            return handleKey(event.key);
        case SDL_KEYUP:
            keyNavigation(event.key);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL puts a device index in which; for a removed one it is the
            // joystick instance id, so the two calls take different kinds of number.
            addGamepad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            removeGamepad(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(event.cbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(event.caxis);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            director.touchesBegan(
                {{0, windowToDesign({float(event.button.x), float(event.button.y)})}});
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only between a left press and its release, so hovering never produces
            // a touch move without a touch begin.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            director.touchesMoved(
                {{0, windowToDesign({float(event.motion.x), float(event.motion.y)})}});
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was not seen here is dropped, which keeps began and ended
            // calls for touch 0 in pairs.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            director.touchesEnded(
                {{0, windowToDesign({float(event.button.x), float(event.button.y)})}});
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float steps = event.wheel.preciseY;
            // A flipped wheel reports the opposite sign; negating it restores the usual direction,
            // so positive steps still zoom in.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps != 0) pinch({float(event.wheel.mouseX), float(event.wheel.mouseY)}, steps);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(event.tfinger);
            break;
        default:
            break;
    }
    return Request::None;
}

InputMapper::Request InputMapper::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return enterBackground();
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return enterForeground();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return Request::Resized;
        case SDL_WINDOWEVENT_CLOSE:
            return Request::Quit;
        default:
            return Request::None;
    }
}

// Handles shortcuts and typed characters on key down. Shortcuts return before the character test,
// so they never reach keyPressed().
InputMapper::Request InputMapper::handleKey(const SDL_KeyboardEvent& event) {
    const SDL_Keycode key = event.keysym.sym;
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return Request::None;  // see keyNavigation
    if (event.repeat) return Request::None;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        return Request::ToggleFullscreen;
    }
    if (key == SDLK_F12) return Request::Screenshot;
    // SDL's keycodes of printable keys are their characters.
    if (key >= 0x20 && key < 0x7f) Director::instance().keyPressed(static_cast<char>(key));
    return Request::None;
}

// Sends both press and release to the director, unlike handleKey(), which sees presses only.
// Auto-repeat is dropped so that holding a key counts as one press.
void InputMapper::keyNavigation(const SDL_KeyboardEvent& event) {
    if (event.repeat) return;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    NavButton button;
    switch (event.keysym.sym) {
        case SDLK_UP:
            button = NavButton::Up;
            break;
        case SDLK_DOWN:
            button = NavButton::Down;
            break;
        case SDLK_LEFT:
            button = NavButton::Left;
            break;
        case SDLK_RIGHT:
            button = NavButton::Right;
            break;
        case SDLK_TAB:
            button = shift ? NavButton::Previous : NavButton::Next;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt) return;  // full screen
            button = NavButton::Press;
            break;
        case SDLK_SPACE:
            button = NavButton::Charge;
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            button = NavButton::Back;
            break;
        default:
            return;
    }
    Director::instance().navigationButton(button, down, NavDevice::Keyboard);
}

InputMapper::~InputMapper() {
    closeGamepads();
}

// Emptying the map makes a second call harmless: the destructor finds nothing left to close if the
// owner has already called this.
void InputMapper::closeGamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
}

void InputMapper::addGamepad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        logWarning("cannot open gamepad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The instance id stays with the pad while it is connected and is what later button, axis and
    // removal events carry, so it is the map key. The device index can change as other pads come
    // and go.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.count(id)) {
        SDL_GameControllerClose(controller);  // already open: SDL reports pads found at start twice
        return;
    }
    pads_[id].controller = controller;
    log("gamepad connected: %s", SDL_GameControllerName(controller));
}

void InputMapper::removeGamepad(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    Director& director = Director::instance();
    // Copied, because erasing the pad below destroys the set while the releases are still to be
    // sent.
    const std::set<NavButton> held = it->second.held;
    const bool stickPushed = it->second.stickX != 0 || it->second.stickY != 0;
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
    log("gamepad disconnected");
    // The releases go straight to the director, since padNavigation() would ignore a pad that is
    // no longer in the map.
    for (NavButton button : held) director.navigationButton(button, false, NavDevice::Gamepad);
    if (stickPushed) director.navigationStick({});
    if (pads_.empty()) director.navigationDevicesLost();
}

void InputMapper::padNavigation(SDL_JoystickID id, NavButton button, bool down) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    std::set<NavButton>& held = it->second.held;
    // Passes on changes only: a press of a button already held, or a release of one that is not,
    // stops here. The held set thus matches what the director was last told for this pad.
    if (down == (held.count(button) > 0)) return;
    if (down) {
        held.insert(button);
    } else {
        held.erase(button);
    }
    Director::instance().navigationButton(button, down, NavDevice::Gamepad);
}

void InputMapper::padButton(const SDL_ControllerButtonEvent& event) {
    NavButton button;
    switch (event.button) {
        case SDL_CONTROLLER_BUTTON_A:
            button = NavButton::Press;
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            button = NavButton::Back;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            button = NavButton::Pause;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            button = NavButton::Up;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            button = NavButton::Down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            button = NavButton::Left;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            button = NavButton::Right;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            button = NavButton::Previous;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            button = NavButton::Next;
            break;
        default:
            // Unmapped buttons must leave here, as button has no value yet.
            return;
    }
    padNavigation(event.which, button, event.type == SDL_CONTROLLERBUTTONDOWN);
}

// The dead zone applies to the length of the vector, so direction is kept. A push of 0.625 becomes
// (0.625 - 0.25) / 0.75 = 0.5, and motion starts from 0 at the edge of the zone instead of jumping
// to 0.25. Lengths beyond 1, as in a full diagonal, are cut to 1.
Vec2 InputMapper::stickValue(int16_t x, int16_t y) {
    // Dividing -32768 by 32767 gives slightly less than -1, hence the clamp. SDL's y axis grows
    // downwards, so it is negated.
    Vec2 value(std::max(-1.0f, x / 32767.0f), -std::max(-1.0f, y / 32767.0f));
    const float length = value.length();
    if (length <= kStickDeadZone) return {};
    const float scaled = std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone));
    return value * (scaled / length);
}

void InputMapper::padAxis(const SDL_ControllerAxisEvent& event) {
    auto it = pads_.find(event.which);
    if (it == pads_.end()) return;
    Pad& pad = it->second;
    switch (event.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY: {
            // SDL reports one axis per event, so the pad remembers both and the stick is worked
            // out before and after the change. Jitter inside the dead zone gives zero both times
            // and sends nothing; coming back into the zone sends one zero.
            const Vec2 before = stickValue(pad.stickX, pad.stickY);
            (event.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY) = event.value;
            const Vec2 now = stickValue(pad.stickX, pad.stickY);
            if (now != before) Director::instance().navigationStick(now);
            break;
        }
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            const float pull = event.value / 32767.0f;
            const bool held = pad.held.count(NavButton::Shoot) > 0;
            // Two thresholds stop a trigger resting near one value from firing repeatedly. It
            // presses at 0.5 and lets go at 0.3; at 0.4 it keeps its present state. Shoot shares
            // the held set with the buttons, so unplugging the pad releases it too.
            if (!held && pull >= kTriggerDown) padNavigation(event.which, NavButton::Shoot, true);
            if (held && pull <= kTriggerUp) padNavigation(event.which, NavButton::Shoot, false);
            break;
        }
        default:
            break;
    }
}

// Losing focus, minimizing and hiding can all arrive for one user action. The flag lets only the
// first through, so the caller gets one request per transition.
InputMapper::Request InputMapper::enterBackground() {
    if (inBackground_) return Request::None;
    inBackground_ = true;
    return Request::EnterBackground;
}

InputMapper::Request InputMapper::enterForeground() {
    if (!inBackground_) return Request::None;
    inBackground_ = false;
    return Request::EnterForeground;
}

// With ids 1 and 3 in use this returns 2. The lambda captures id by reference, so each pass tests
// the raised value.
int InputMapper::freeFingerId() const {
    int id = kFirstFingerId;
    auto taken = [&](const auto& finger) { return finger.second == id; };
    while (std::any_of(fingers_.begin(), fingers_.end(), taken)) ++id;
    return id;
}

void InputMapper::handleFinger(const SDL_TouchFingerEvent& event) {
    Director& director = Director::instance();
    // SDL gives finger positions as fractions of the window: 0.5 across a window 1024 wide is 512
    // window units.
    const Vec2 point = windowToDesign({event.x * windowSize_.width, event.y * windowSize_.height});
    if (event.type == SDL_FINGERDOWN) {
        const int id = freeFingerId();
        fingers_[event.fingerId] = id;
        director.touchesBegan({{id, point}});
        return;
    }
    auto it = fingers_.find(event.fingerId);
    // Motion or lifting of a finger whose press was not recorded has no touch id to use and is
    // ignored.
    if (it == fingers_.end()) return;
    if (event.type == SDL_FINGERMOTION) {
        director.touchesMoved({{it->second, point}});
    } else {
        director.touchesEnded({{it->second, point}});
        fingers_.erase(it);
    }
}

void InputMapper::pinch(Vec2 centreWindowPoint, float steps) {
    Director& director = Director::instance();
    const Vec2 centre = windowToDesign(centreWindowPoint);
    const float startHalf = kPinchSpan / 2;
    // The power makes steps multiply: one step moves each touch from 100 to 110 points from the
    // centre, two steps to 121, and minus one to about 90.9. Fractional trackpad steps work the
    // same way.
    const float endHalf = startHalf * std::pow(kPinchStepFactor, steps);
    const int a = kPinchFirstId;
    const int b = kPinchFirstId + 1;
    // The whole gesture is sent within one call, so no pinch state outlives the event. Ids 100 and
    // 101 keep it apart from the mouse and the low finger ids.
    director.touchesBegan({{a, centre - Vec2(startHalf, 0)}, {b, centre + Vec2(startHalf, 0)}});
    director.touchesMoved({{a, centre - Vec2(endHalf, 0)}, {b, centre + Vec2(endHalf, 0)}});
    director.touchesEnded({{a, centre - Vec2(endHalf, 0)}, {b, centre + Vec2(endHalf, 0)}});
}

}  // namespace engine::sdl
