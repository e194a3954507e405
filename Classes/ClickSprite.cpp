/*
 * Creates tappable sprites, tests points against them and turns a tap into a pulse followed by a
 * delegate call. isAnimating is the lock between the two ends: onTouchEnded() sets it and
 * touchAnimationEnded(), the last step of the action, clears it.
 */
#include "ClickSprite.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

std::shared_ptr<ClickSprite> ClickSprite::create() {
    return std::make_shared<ClickSprite>();
}

std::shared_ptr<ClickSprite> ClickSprite::create(const std::string& fileName) {
    auto sprite = create();
    if (auto texture = engine::Director::instance().textureCache().addImage(fileName)) {
        sprite->setTexture(std::move(texture));
    }
    return sprite;
}

std::shared_ptr<ClickSprite> ClickSprite::createWithSpriteFrameName(const std::string& frameName) {
    auto sprite = create();
    sprite->setSpriteFrame(
        engine::Director::instance().spriteFrameCache().getSpriteFrameByName(frameName));
    return sprite;
}

bool ClickSprite::isPointContain(engine::Vec2 point) const {
    // In the sprite's own space the box starts at (0, 0) and is unscaled, so the test holds
    // wherever the sprite is placed and however it is scaled.
    const engine::Vec2 local = convertToNodeSpace(point);
    const engine::Size size = getContentSize();
    const engine::Rect bounds(0, 0, size.width, size.height);
    return bounds.containsPoint(local) && isVisible();
}

bool ClickSprite::isClicked(engine::Vec2 point) const {
    return isPointContain(point) && isVisible();
}

void ClickSprite::onTouchEnded(engine::Vec2 point) {
    if (isAnimating || !isVisible() || !isClicked(point)) return;
    isAnimating = true;
    // The growth is added, not multiplied: a sprite at 0.8 swells to 0.9 and returns to 0.8.
    const float scale = getScale();
    // The action belongs to this sprite: it dies with it, so capturing `this` is safe.
    runAction(engine::sequence({
        engine::scaleTo(kPulseHalfSeconds, scale + kPulseGrowth),
        engine::scaleTo(kPulseHalfSeconds, scale),
        engine::callFunc([this] { touchAnimationEnded(); }),
    }));
}

void ClickSprite::touchAnimationEnded() {
    // Cleared before the call, so the receiver already finds the sprite ready for another tap.
    isAnimating = false;
    if (auto receiver = delegate.lock()) receiver->clickSpriteClicked(this);
}
