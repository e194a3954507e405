#pragma once
// A sprite bound to a Box2D body: its drawn position (body position x points-per-metre, in the
// parent's space) and rotation follow the body.
#include <box2d/b2_body.h>

#include "engine/Sprite.h"

namespace engine {

class PhysicsSprite : public Sprite {
public:
    static std::shared_ptr<PhysicsSprite> createWithSpriteFrameName(const std::string& frameName);
    static std::shared_ptr<PhysicsSprite> create(const std::string& imageFile);

    /// The body is not owned; clear it (nullptr) before destroying the body.
    void setB2Body(b2Body* body) {
        body_ = body;
        setTransformFollowsElsewhere(body != nullptr);
    }
    b2Body* getB2Body() const { return body_; }
    /// Points per metre (the game uses 32).
    void setPTMRatio(float ratio) { ptmRatio_ = ratio; }
    float getPTMRatio() const { return ptmRatio_; }

    /// With a body, setting the position or rotation moves the body.
    using Sprite::setPosition;
    void setPosition(Vec2 p) override;
    // Read every frame (the camera follows the hero, faces and shadows follow the marbles).
    Vec2 getPosition() const override {
        if (!body_) return Sprite::getPosition();
        const b2Vec2& position = body_->GetPosition();
        return {position.x * ptmRatio_, position.y * ptmRatio_};
    }
    void setRotation(float degrees) override;
    float getRotation() const override;
    AffineTransform nodeToParentTransform() const override;

private:
    b2Body* body_ = nullptr;
    float ptmRatio_ = 32;
};

}  // namespace engine
