#pragma once
// The ring round whatever the keyboard or a gamepad would press. It lives in the running scene
// above everything and follows its target as it moves, pulses or slides; with no target, or a
// hidden one, nothing is drawn.
#include <memory>

#include "engine/Node.h"

class FocusRing : public engine::Node {
public:
    static constexpr float kMargin = 6;
    static constexpr float kWidth = 4;
    static constexpr float kShadowWidth = 3;
    static constexpr float kCornerRadius = 10;
    static constexpr int kZOrder = 10000;

    static std::shared_ptr<FocusRing> create() { return std::make_shared<FocusRing>(); }

    void setTarget(std::weak_ptr<engine::Node> target) { target_ = std::move(target); }
    engine::Node* getTarget() const { return target_.lock().get(); }
    /// The target's box in world points (its content rectangle as drawn), or an empty rect.
    engine::Rect targetBox() const;

    void draw(engine::Renderer& renderer, const engine::AffineTransform& toWorld, uint8_t opacity,
              engine::Color3B color) override;

private:
    std::weak_ptr<engine::Node> target_;
};
