/*
 * Places a sprite where its physics body is. While a body is attached, the setters write to the
 * body, the getters read from it, and the transform is built from those readings, so the body
 * holds the only position and angle in use. Without a body every call falls back to the plain
 * sprite behaviour.
 */
#include "engine/PhysicsSprite.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

std::shared_ptr<PhysicsSprite> PhysicsSprite::createWithSpriteFrameName(
    const std::string& frameName) {
    auto sprite = std::make_shared<PhysicsSprite>();
    sprite->setSpriteFrame(Director::instance().spriteFrameCache().getSpriteFrameByName(frameName));
    return sprite;
}

std::shared_ptr<PhysicsSprite> PhysicsSprite::create(const std::string& imageFile) {
    auto sprite = std::make_shared<PhysicsSprite>();
    sprite->setTexture(Director::instance().textureCache().addImage(imageFile));
    return sprite;
}

void PhysicsSprite::setPosition(Vec2 p) {
    if (!body_) {
        Sprite::setPosition(p);
        return;
    }
    // Points become metres: at a ratio of 32, (64, 96) puts the body at (2, 3). SetTransform takes
    // both parts, so the current angle is passed back unchanged. Box2D does not allow this call
    // while its world is stepping.
    body_->SetTransform(b2Vec2(p.x / ptmRatio_, p.y / ptmRatio_), body_->GetAngle());
}

// Box2D angles turn counter-clockwise in radians; node rotation is clockwise in degrees.
void PhysicsSprite::setRotation(float degrees) {
    if (!body_) {
        Sprite::setRotation(degrees);
        return;
    }
    body_->SetTransform(body_->GetPosition(), -degreesToRadians(degrees));
}

float PhysicsSprite::getRotation() const {
    return body_ ? -radiansToDegrees(body_->GetAngle()) : Sprite::getRotation();
}

AffineTransform PhysicsSprite::nodeToParentTransform() const {
    if (!body_) return Sprite::nodeToParentTransform();
    const float angle = body_->GetAngle();
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    AffineTransform t{
        cosine * getScaleX(), sine * getScaleX(), -sine * getScaleY(), cosine * getScaleY(), 0, 0};
    const Vec2 anchor = getAnchorPointInPoints();
    const Vec2 position = getPosition();
    // The anchor is the pivot; it sits on the body's position unless the position names the
    // lower-left corner.
    const Vec2 pivot = isIgnoreAnchorPointForPosition() ? position + anchor : position;
    // Puts the scaled, rotated anchor on the pivot: unrotated at scale 1, anchor (16, 16) and
    // pivot (100, 50) give a translation of (84, 34).
    t.tx = pivot.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = pivot.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

}  // namespace engine
