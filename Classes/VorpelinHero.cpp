/*
 * Runs the player's marble: its faces, accessories, rolling tattoo and the one power-up that can
 * be armed at a time. Power-up sprites are handed over first and stay hidden until
 * setActivePowerUp arms one of them. While one is armed, the per-frame rest test goes through
 * isStopArmed, which watches the body's speed and ends the power-up, and movePowerUpAndPattern
 * keeps its sprite on the hero. The armed id, the raw pointer to its sprite and the settled flag
 * must change together, so arming and disarming both go through setActivePowerUp.
 */
#include "VorpelinHero.h"

#include <cmath>

#include "Entity_UserData.h"
#include "Function.h"
#include "Physics_Box2DCompat.h"
#include "Sprite_PowerBarArrow.h"
#include "Util_SoundManager.h"
#include "VorpelinHeroDelegate.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

std::shared_ptr<VorpelinHero> VorpelinHero::createWithSpriteFrameName(const std::string& name) {
    return createActor<VorpelinHero>(name);
}
std::shared_ptr<VorpelinHero> VorpelinHero::createWithSpriteFrame(engine::SpriteFramePtr frame) {
    return createActor<VorpelinHero>(frame);
}
std::shared_ptr<VorpelinHero> VorpelinHero::createWithTexture(engine::TexturePtr texture) {
    return createActor<VorpelinHero>(texture);
}
std::shared_ptr<VorpelinHero> VorpelinHero::create(const std::string& imageFile) {
    return createActor<VorpelinHero>(
        engine::Director::instance().textureCache().addImage(imageFile));
}

void VorpelinHero::createExpressions() {
    // A clone gets no arrow, marker or shadow here, so code that uses the arrow has to test for
    // null.
    if (isClone_) return;
    engine::Size size = getContentSize();
    engine::Vec2 centre(size.width / 2, size.height / 2);
    powerBarArrow_ = Sprite_PowerBarArrow::create();
    powerBarArrow_->setPosition(centre);
    addChild(powerBarArrow_);
    startMarker_ = engine::Sprite::createWithSpriteFrameName("hero_start.png");
    startMarker_->setPosition(centre);
    addChild(startMarker_);
    startMarker_->runAction(engine::repeatForever(engine::rotateBy(0.02f, 10)));
    heroShadow_ = engine::Sprite::createWithSpriteFrameName("marble_shadow.png");
    heroShadow_->setPosition(size.width / 2 + 5, size.height / 2 - 5);
    addChild(heroShadow_, -1);
    expression_ = engine::Sprite::createWithSpriteFrameName("expression/hero_idle_1.png");
    expression_->setPosition(centre);
    addChild(expression_, 2);
    activePowerUp_ = kNone;
}

void VorpelinHero::expressionIdle() {
    int roll = Function::random(1, 7);
    // Only rolls of 2 and 5 make a sound, so a return to the idle face is often silent.
    if (roll == 2 || roll == 5) Util_SoundManager::getInstance()->playHeroIdle();
    // Built on the first call and then shared by every hero. The runs add up to 7 + 4 + 4 = 15
    // frames, or 1.5 s at 0.1 s a frame.
    static const ExpressionFrames kFrames =
        expandFrameRuns({{"hero_idle_1.png", 7}, {"hero_idle_2.png", 4}, {"hero_idle_3.png", 4}});
    playExpression(kFrames, 0.1f, true);
}

void VorpelinHero::expressionHappy() {
    static const ExpressionFrames kFrames = expandFrameRuns(
        {{"hero_happy_2.png", 1}, {"hero_happy_3.png", 1}, {"hero_happy_4.png", 5}});
    playExpression(kFrames, 0.1f, true);
}

void VorpelinHero::expressionEnterPit() {
    if (b2Body* body = getB2Body()) {
        b2Vec2 v = body->GetLinearVelocity();
        // The cast drops the fraction, so the real limit is just under 4 on each axis: (3.9, -3.9)
        // still plays the sound, (4, 0) does not.
        if (std::abs(int(v.x)) <= 3 && std::abs(int(v.y)) <= 3) {
            Util_SoundManager::getInstance()->playHeroNono();
        }
    }
    static const ExpressionFrames kFrames =
        expandFrameRuns({{"hero_pot_2.png", 4}, {"hero_pot_3.png", 1}});
    playExpression(kFrames, 0.1f, true);
}

void VorpelinHero::expressionOutPit() {
    static const ExpressionFrames kFrames = {"hero_outpot_1.png", "hero_outpot_2.png",
                                             "hero_outpot_3.png"};
    playExpression(kFrames, 0.1f, false, [this] { expressionIdle(); });
}

void VorpelinHero::expressionUsePowerUp() {
    static const ExpressionFrames kFrames = expandFrameRuns({{"hero_pu_1.png", 1},
                                                             {"hero_pu_2.png", 1},
                                                             {"hero_pu_3.png", 1},
                                                             {"hero_pu_4.png", 1},
                                                             {"hero_pu_3.png", 1},
                                                             {"hero_pu_4.png", 1},
                                                             {"hero_pu_3.png", 1},
                                                             {"hero_pu_4.png", 1}});
    playExpression(kFrames, 0.1f, true);
}

void VorpelinHero::expressionAngry() {
    static const ExpressionFrames kFrames = {"hero_angry_4.png"};
    // The single frame lasts 0.1 s, then expressionReset picks the face that fits the hero's state
    // at that moment.
    playExpression(kFrames, 0.1f, false, [this] { expressionReset(); });
}

void VorpelinHero::expressionDead() {
    static const ExpressionFrames kFrames = {"hero_dead_1.png", "hero_dead_2.png",
                                             "hero_dead_3.png", "hero_dead_4.png"};
    // Four frames at 0.2 s delay the delegate's notice by 0.8 s, so the board hears of the death
    // after the face has played.
    playExpression(kFrames, 0.2f, false, [this] { expressionDeadEnd(); });
}

void VorpelinHero::expressionDeadEnd() {
    // The delegate is a raw pointer that the hero does not own, and it may be null.
    if (delegate_) delegate_->deadExpressionFinish();
}

// Picks the face from the current state. The pit wins over an armed power-up, so an armed hero in
// a pit shows the pit face.
void VorpelinHero::expressionReset() {
    if (isStillInPitHell()) {
        expressionEnterPit();
    } else if (activePowerUp_ != kNone) {
        expressionUsePowerUp();
    } else {
        expressionIdle();
    }
}

void VorpelinHero::pitStateChanged(bool inPit) {
    if (inPit) {
        expressionEnterPit();
    } else {
        expressionOutPit();
    }
}

// The slower half of isStop, reached when a power-up is armed or the hero has no body. It answers
// whether the hero rests and, on the way, ends power-ups whose time is over. A hero without a body
// counts as stopped.
bool VorpelinHero::isStopArmed() {
    b2Body* body = getB2Body();
    if (!body) return true;
    // The power-up's speed rule looks at the speed before the rest test brakes the hero.
    b2Vec2 v = body->GetLinearVelocity();
    // Truncation makes this a limit of just under 2 on each axis: (1.9, -1.9) is slow, (2, 0) is
    // not.
    bool slow = std::abs(int(v.x)) <= 1 && std::abs(int(v.y)) <= 1;
    if (Vorpelin::isStop()) {
        if (activePowerUp_ == kInvisible) setOpacity(255);
        // startRunning switched this body off for the shadow shot, so it is switched on and woken
        // again before the hero can take another shot.
        if (activePowerUp_ == kShadow) {
            setOpacity(255);
            physics::setBodyActive(body, true);
            body->SetAwake(true);
        }
        // A magnet hero that ends at rest still has to get its normal body back.
        if (activePowerUp_ == kMagnet && delegate_) delegate_->heroRemovePowerUp(kMagnet);
        // Comes last because it clears activePowerUp_, which the tests above still need.
        setActivePowerUp(kNone);
        return true;
    }
    // These two power-ups end while the hero is still creeping, before full rest. The shot itself
    // goes on, so the result is still false.
    if (activePowerUp_ == kInvisible && slow) {
        setOpacity(255);
        physics::setBodyActive(body, true);
        body->SetAwake(true);
        setActivePowerUp(kNone);
    } else if (activePowerUp_ == kMagnet && slow) {
        // The board may replace the body during this call, so the body pointer read above must not
        // be used after it.
        if (delegate_) delegate_->heroRemovePowerUp(kMagnet);
        setActivePowerUp(kNone);
    }
    return false;
}

engine::SpritePtr VorpelinHero::addAccessory(const std::string& frame, engine::Vec2 anchor,
                                             engine::Vec2 at) {
    auto sprite = engine::Sprite::createWithSpriteFrameName(frame);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    addChild(sprite);
    return sprite;
}

// Dresses the hero from the active character; an empty slot adds no sprite. A clone or a missing
// character leaves the hero bare.
void VorpelinHero::createAccessories() {
    if (isClone_) return;
    auto character = Entity_UserData::getInstance()->activeCharacter;
    if (!character) return;
    engine::Size size = getContentSize();
    float w = size.width;
    float h = size.height;
    if (character->texture) {
        std::string id = std::to_string(character->texture->aid);
        auto& cache = engine::Director::instance().spriteFrameCache();
        std::vector<std::string> frames;
        // Counts up from 1 until a name is missing, so frames must be numbered without gaps: with
        // 1 to 4 and 6 in the cache, the list ends at 4.
        for (int n = 1; cache.hasFrame(id + "/tattoo_" + std::to_string(n) + ".png"); ++n) {
            frames.push_back(id + "/tattoo_" + std::to_string(n) + ".png");
        }
        auto sprite = addAccessory(id + "/tattoo_1.png", {0.5f, 0.5f}, {w / 2, h / 2});
        setTattoo(sprite, frames);
    }
    if (character->eye) {
        eye_ = addAccessory("eye_" + std::to_string(character->eye->aid) + ".png", {0.5f, 0.5f},
                            {w / 2, h - 40});
    }
    if (character->top) {
        // The anchor pins this sprite by its lower edge and the mouth by its upper one. With h =
        // 100 the top part grows upwards from 70 and the mouth hangs down from 30.
        top_ = addAccessory("top_" + std::to_string(character->top->aid) + ".png", {0.5f, 0},
                            {w / 2, h - 30});
    }
    if (character->mouth) {
        mouth_ = addAccessory("mouth_" + std::to_string(character->mouth->aid) + ".png", {0.5f, 1},
                              {w / 2, 30});
    }
}

// Takes over the sprite and its frame list but does not add the sprite as a child; the caller has
// to do that. The reset is needed because an index kept from a longer list could lie beyond the
// end of the new one.
void VorpelinHero::setTattoo(engine::SpritePtr sprite, std::vector<std::string> frames) {
    texture_ = std::move(sprite);
    textureFrames_ = std::move(frames);
    reset();
}

void VorpelinHero::reset() {
    frameIndex_ = 0;
    previousPosition_ = getPosition();
    lastFramePoint_ = previousPosition_;
}

// Moves both reference points along, so placing the hero elsewhere is not taken for rolling. The
// pattern keeps its current frame, unlike in reset.
void VorpelinHero::setPosition(engine::Vec2 p) {
    Vorpelin::setPosition(p);
    previousPosition_ = p;
    lastFramePoint_ = p;
}

void VorpelinHero::rotateArrow(float degrees) {
    if (powerBarArrow_) powerBarArrow_->setRotation(degrees);
}

void VorpelinHero::setLengthArrow(int count) {
    if (powerBarArrow_) powerBarArrow_->setCountArrowShowed(count);
}

// Launches the shot. With the shadow armed the hero's body is switched off instead and the
// velocity is not used; isStopArmed switches the body on again. The arrow is hidden in either
// case.
void VorpelinHero::startRunning(float vx, float vy) {
    if (b2Body* body = getB2Body()) {
        if (activePowerUp_ == kShadow) {
            physics::setBodyActive(body, false);
            body->SetAwake(false);
        } else {
            body->SetLinearVelocity(b2Vec2(vx, vy));
        }
    }
    if (powerBarArrow_) powerBarArrow_->stopAndHideArrow();
}

void VorpelinHero::movePowerUpAndPattern() {
    const bool carriesPowerUp = activePowerUp_ != kNone && activePowerUpSprite_;
    const bool rolls = texture_ && !textureFrames_.empty();
    engine::Vec2 now = getPosition();
    // The sprite receives the hero's own position, so it has to share the hero's parent space and
    // not be its child.
    if (carriesPowerUp) activePowerUpSprite_->setPosition(now);
    if (!rolls) return;
    // One pattern frame for each 15 units rolled. A move of 35 gives 2 steps and drops the
    // remaining 5, while a move of 10 leaves the reference point alone, so slow rolling adds up
    // over several calls.
    int steps = int(lastFramePoint_.distance(now) / 15);
    if (steps > 0) {
        lastFramePoint_ = now;
        frameIndex_ -= steps;
        // Any underflow goes to the last frame, however far it went: index 1 minus 3 steps is -2,
        // which becomes 7 with 8 frames. This keeps the lookup below in range.
        if (frameIndex_ < 0) frameIndex_ = int(textureFrames_.size()) - 1;
    }
    // Below this distance the direction is mostly noise, so a resting hero keeps its last angle.
    if (previousPosition_.distance(now) > 0.1f) {
        engine::Vec2 back = previousPosition_ - now;
        float theta = std::atan2(back.y, back.x);
        // Turns the direction of travel into a sprite angle. Moving up gives theta = -90 degrees
        // and a rotation of 0; moving right gives theta = 180 and -270, the same as 90.
        texture_->setRotation(90 - (theta * 180 / engine::kPi + 180));
    }
    texture_->setSpriteFrame(textureFrames_[size_t(frameIndex_)]);
    previousPosition_ = now;
}

// Stores a sprite for later arming. Clearing the flag makes the next disarm do its full sweep,
// since the new sprite may arrive with actions running. An armed sprite's raw pointer is not
// refreshed here, so sprites belong in place before arming.
void VorpelinHero::keepHidden(int id, engine::SpritePtr sprite) {
    engine::SpritePtr& slot = powerUpSprites_[size_t(id)];
    slot = std::move(sprite);
    if (slot) slot->setVisible(false);
    powerUpsSettled_ = false;
}

void VorpelinHero::setPowerUpInvisible(engine::SpritePtr s) {
    keepHidden(kInvisible, s);
}
void VorpelinHero::setPowerUpShadow(engine::SpritePtr s) {
    keepHidden(kShadow, s);
}
void VorpelinHero::setPowerUpMagnet(engine::SpritePtr s) {
    keepHidden(kMagnet, s);
}
void VorpelinHero::setPowerUpBom(engine::SpritePtr s) {
    keepHidden(kBom, s);
}

// Clears the settled flag because the caller is about to run an action, which the next disarm must
// stop. The id is not checked; callers pass the enum constants.
engine::Sprite* VorpelinHero::animatedPowerUpSprite(int id) {
    powerUpsSettled_ = false;
    return powerUpSprites_[size_t(id)].get();
}

// Ids outside the four power-ups, kNone included, give null.
engine::Sprite* VorpelinHero::getPowerUpSprite(int id) const {
    return id >= kInvisible && id <= kBom ? powerUpSprites_[size_t(id)].get() : nullptr;
}

// Arms one power-up or, for an id out of range such as kNone, disarms whatever is active. Clones
// ignore the call.
void VorpelinHero::setActivePowerUp(int id) {
    if (isClone_) return;
    // The rest test disarms every frame of a shot's tail: once done, doing it again changes
    // nothing.
    bool disarm = id < kInvisible || id > kBom;
    if (disarm && disarmed()) return;
    powerUpsSettled_ = false;
    setOpacity(255);
    // Sweeps all slots, not just the armed one, so two power-ups are never shown together.
    // Stopping the actions also cancels an intro that would otherwise start its spin later.
    for (auto& sprite : powerUpSprites_) {
        if (!sprite) continue;
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
    activePowerUpSprite_ = nullptr;
    if (id >= kInvisible && id <= kBom) {
        expressionUsePowerUp();
        activePowerUpSprite_ = powerUpSprites_[size_t(id)].get();
        if (activePowerUpSprite_) activePowerUpSprite_->setVisible(true);
        // Has to follow the opacity reset above, because the invisible power-up fades the hero
        // here.
        startPowerUpAnimation(id);
    }
    activePowerUp_ = id >= kInvisible && id <= kBom ? id : kNone;
    // Places the sprite at once, so it does not show at an old spot until the next frame update.
    if (activePowerUpSprite_) activePowerUpSprite_->setPosition(getPosition());
    powerUpsSettled_ = disarm;
}

void VorpelinHero::startPowerUpAnimation(int id) {
    switch (id) {
        case kInvisible:
            // The hero fades even if no sprite was supplied. This value also keeps disarmed()
            // false until the opacity is back at 255.
            setOpacity(100);
            invisibleAnimation();
            break;
        case kShadow:
            shadowAnimation();
            break;
        case kMagnet:
            magnetAnimation();
            break;
        case kBom:
            bomAnimation();
            break;
        default:
            break;
    }
}

namespace {
std::vector<std::string> numberedFrames(const std::string& prefix, int last) {
    std::vector<std::string> frames;
    for (int n = 1; n <= last; ++n) frames.push_back(prefix + std::to_string(n) + ".png");
    return frames;
}

// Plays `frames` once on `sprite`, then `then`.
void animateOnceThen(engine::Sprite* sprite, std::vector<std::string> frames,
                     std::function<void()> then) {
    auto animation = engine::Animation::fromFrameNames(frames, 0.1f);
    sprite->runAction(
        engine::sequence({engine::animate(animation), engine::callFunc(std::move(then))}));
}
}  // namespace

// Plays eight numbered frames and the rotate frame, 0.9 s in all, then hands over to
// rotateInvisible for the endless spin.
void VorpelinHero::invisibleAnimation() {
    engine::Sprite* sprite = animatedPowerUpSprite(kInvisible);
    if (!sprite) return;
    auto frames = numberedFrames("invisible_", 8);
    frames.push_back("invisible_rotate.png");
    animateOnceThen(sprite, frames, [this] { rotateInvisible(); });
}

void VorpelinHero::magnetAnimation() {
    engine::Sprite* sprite = animatedPowerUpSprite(kMagnet);
    if (!sprite) return;
    auto frames = numberedFrames("magnet_", 8);
    frames.push_back("magnet_rotate.png");
    animateOnceThen(sprite, frames, [this] { rotateMagnet(); });
}

// Loops from the start without an intro, so it needs no follow-up method as the invisible and
// magnet ones do.
void VorpelinHero::shadowAnimation() {
    engine::Sprite* sprite = animatedPowerUpSprite(kShadow);
    if (!sprite) return;
    auto animation = engine::Animation::fromFrameNames({"shadow_1.png", "shadow_2.png"}, 0.2f);
    sprite->runAction(engine::repeatForever(
        engine::spawn({engine::animate(animation), engine::rotateBy(0.02f, 20)})));
}

void VorpelinHero::bomAnimation() {
    engine::Sprite* sprite = animatedPowerUpSprite(kBom);
    if (!sprite) return;
    auto animation =
        engine::Animation::fromFrameNames({"bom_1.png", "bom_2.png", "bom_3.png"}, 0.2f);
    sprite->runAction(engine::repeatForever(engine::animate(animation)));
}

// Looks the sprite up again, as the slot may have changed during the intro. Ten degrees per 0.02 s
// makes a full turn in 0.72 s; the magnet spins twice as fast.
void VorpelinHero::rotateInvisible() {
    if (engine::Sprite* sprite = animatedPowerUpSprite(kInvisible)) {
        sprite->runAction(engine::repeatForever(engine::rotateBy(0.02f, 10)));
    }
}

void VorpelinHero::rotateMagnet() {
    if (engine::Sprite* sprite = animatedPowerUpSprite(kMagnet)) {
        sprite->runAction(engine::repeatForever(engine::rotateBy(0.02f, 20)));
    }
}
