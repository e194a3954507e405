#pragma once
// SDL events to the director's touches and keys, in design points.
//
//  * The mouse is touch 0 (only while the left button is down). Mouse events that SDL makes up
//    from touches are ignored: the fingers themselves arrive as touches.
//  * Fingers are touches 1, 2, ... (the lowest free id each time one goes down).
//  * One mouse-wheel step (or the scroll steps a trackpad pinch sends) becomes a complete
//    two-touch pinch around the pointer: two touches kPinchSpan apart go down, move, and lift.
//    Wheel up / away from the user = the fingers move apart (distance grows by kPinchStepFactor
//    per step) = zoom in; wheel down = fingers together = zoom out.
//  * Escape and the Android back key are the back key.
//  * Keyboard and gamepads (SDL's game-controller API) also go to the director's navigation
//    listener: arrows and the D-pad move, Tab and the shoulders step, Enter and A press, Space
//    charges, B is Back, Start pauses, the left stick and the right trigger aim and shoot. Pads
//    may come and go at any time; what a pad held is let go when it goes.
#include <SDL.h>

#include <map>
#include <set>

#include "engine/Geometry.h"
#include "engine/Navigation.h"

namespace engine::sdl {

class InputMapper {
public:
    /// What the host has to do about an event beyond input.
    enum class Request {
        None,
        Quit,
        ToggleFullscreen,
        Screenshot,
        EnterBackground,
        EnterForeground,
        Resized,
    };

    static constexpr int kFirstFingerId = 1;
    static constexpr int kPinchFirstId = 100;
    static constexpr float kPinchSpan = 200;  // design points between the two pinch touches
    static constexpr float kPinchStepFactor = 1.1f;
    static constexpr float kStickDeadZone = 0.25f;
    static constexpr float kTriggerDown = 0.5f;
    static constexpr float kTriggerUp = 0.3f;

    InputMapper() = default;
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    /// The window's size in SDL window coordinates and in drawable pixels (they differ on high
    /// density screens); also tells the director the new pixel size.
    void setWindowGeometry(Size windowSize, Size pixelSize);
    /// A point in window coordinates to design points, through the letterbox.
    Vec2 windowToDesign(Vec2 windowPoint) const;

    Request handle(const SDL_Event& event);
    /// Closes every open pad (before SDL's game-controller subsystem goes).
    void closeGamepads();
    size_t gamepadCount() const { return pads_.size(); }
    /// A stick position (SDL's axis values) without the dead zone, scaled back to 0..1, y up.
    static Vec2 stickValue(int16_t x, int16_t y);

private:
    Request handleWindowEvent(const SDL_WindowEvent& event);
    Request handleKey(const SDL_KeyboardEvent& event);
    void handleFinger(const SDL_TouchFingerEvent& event);
    int freeFingerId() const;
    void pinch(Vec2 centreWindowPoint, float steps);
    Request enterBackground();
    void keyNavigation(const SDL_KeyboardEvent& event);
    void addGamepad(int deviceIndex);
    void removeGamepad(SDL_JoystickID id);
    void padButton(const SDL_ControllerButtonEvent& event);
    void padAxis(const SDL_ControllerAxisEvent& event);
    void padNavigation(SDL_JoystickID id, NavButton button, bool down);
    Request enterForeground();

    Size windowSize_{1024, 600};
    Vec2 pixelsPerWindowUnit_{1, 1};
    bool mouseDown_ = false;
    bool inBackground_ = false;
    std::map<SDL_FingerID, int> fingers_;
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::set<NavButton> held;
        int16_t stickX = 0;
        int16_t stickY = 0;
    };
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace engine::sdl
