#pragma once
// A tappable picture. It does not listen to touches itself: the ParentLayer it is registered
// with hands it the end of a tap. A tap plays a short press pulse and, when the pulse is over,
// tells the delegate. Taps during the pulse are lost, so a quick double tap clicks once.
#include <memory>
#include <string>

#include "ClickSpriteDelegate.h"
#include "engine/Sprite.h"

class ClickSprite : public engine::Sprite {
public:
    static constexpr float kPulseGrowth = 0.1f;
    static constexpr float kPulseHalfSeconds = 0.1f;

    /// No picture; give it one with setTexture or setSpriteFrame.
    static std::shared_ptr<ClickSprite> create();
    /// From an image file; a missing file gives an empty sprite and a log line.
    static std::shared_ptr<ClickSprite> create(const std::string& fileName);
    /// From a frame of a loaded atlas; an unknown frame gives an empty sprite and a log line.
    static std::shared_ptr<ClickSprite> createWithSpriteFrameName(const std::string& frameName);

    /// `point` in world coordinates, borders inside; only this sprite's own visibility counts.
    bool isPointContain(engine::Vec2 point) const;
    bool isClicked(engine::Vec2 point) const;

    /// Starts the press pulse when the point is on the visible sprite and no pulse runs.
    void onTouchEnded(engine::Vec2 point);
    /// The end of the pulse: ready for the next tap, and the delegate hears of this one.
    void touchAnimationEnded();

    bool animating() const { return isAnimating; }

    /// Not owned; see ClickSpriteDelegate.h.
    std::weak_ptr<ClickSpriteDelegate> delegate;

protected:
    bool isAnimating = false;
};

using ClickSpritePtr = std::shared_ptr<ClickSprite>;
