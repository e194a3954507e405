#include "engine/sdl/InputMapper.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"

namespace engine::sdl {

void InputMapper::setWindowGeometry(Size windowSize, Size pixelSize) {
    windowSize_ = windowSize;
    pixelsPerWindowUnit_ = {windowSize.width > 0 ? pixelSize.width / windowSize.width : 1,
                            windowSize.height > 0 ? pixelSize.height / windowSize.height : 1};
    Director::instance().setFrameSize(pixelSize);
}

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
            return handleKey(event.key);
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            director.touchesBegan(
                {{0, windowToDesign({float(event.button.x), float(event.button.y)})}});
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            director.touchesMoved(
                {{0, windowToDesign({float(event.motion.x), float(event.motion.y)})}});
            break;
        case SDL_MOUSEBUTTONUP:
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

InputMapper::Request InputMapper::handleKey(const SDL_KeyboardEvent& event) {
    const SDL_Keycode key = event.keysym.sym;
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        if (!event.repeat) Director::instance().backKeyPressed();
        return Request::None;
    }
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

int InputMapper::freeFingerId() const {
    int id = kFirstFingerId;
    auto taken = [&](const auto& finger) { return finger.second == id; };
    while (std::any_of(fingers_.begin(), fingers_.end(), taken)) ++id;
    return id;
}

void InputMapper::handleFinger(const SDL_TouchFingerEvent& event) {
    Director& director = Director::instance();
    const Vec2 point = windowToDesign({event.x * windowSize_.width, event.y * windowSize_.height});
    if (event.type == SDL_FINGERDOWN) {
        const int id = freeFingerId();
        fingers_[event.fingerId] = id;
        director.touchesBegan({{id, point}});
        return;
    }
    auto it = fingers_.find(event.fingerId);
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
    const float endHalf = startHalf * std::pow(kPinchStepFactor, steps);
    const int a = kPinchFirstId;
    const int b = kPinchFirstId + 1;
    director.touchesBegan({{a, centre - Vec2(startHalf, 0)}, {b, centre + Vec2(startHalf, 0)}});
    director.touchesMoved({{a, centre - Vec2(endHalf, 0)}, {b, centre + Vec2(endHalf, 0)}});
    director.touchesEnded({{a, centre - Vec2(endHalf, 0)}, {b, centre + Vec2(endHalf, 0)}});
}

}  // namespace engine::sdl
