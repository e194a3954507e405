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
#include <SDL.h>

#include <map>

#include "engine/Geometry.h"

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

    /// The window's size in SDL window coordinates and in drawable pixels (they differ on high
    /// density screens); also tells the director the new pixel size.
    void setWindowGeometry(Size windowSize, Size pixelSize);
    /// A point in window coordinates to design points, through the letterbox.
    Vec2 windowToDesign(Vec2 windowPoint) const;

    Request handle(const SDL_Event& event);

private:
    Request handleWindowEvent(const SDL_WindowEvent& event);
    Request handleKey(const SDL_KeyboardEvent& event);
    void handleFinger(const SDL_TouchFingerEvent& event);
    int freeFingerId() const;
    void pinch(Vec2 centreWindowPoint, float steps);
    Request enterBackground();
    Request enterForeground();

    Size windowSize_{1024, 600};
    Vec2 pixelsPerWindowUnit_{1, 1};
    bool mouseDown_ = false;
    bool inBackground_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine::sdl
