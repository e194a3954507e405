/*
 * Implements the marble's face, wing, shadow placement, touch test and reactions to surfaces.
 * Contact changes arrive through addContactFixture and removeContactFixture, which compare the
 * surfaces touched before and after and pass on only the differences, as damping changes or a new
 * face. Faces are animations run on a separate expression sprite, which must be supplied through
 * setExpression; until then face changes show nothing. The shadow and expression are not children
 * moved along with the marble here, so they are placed again whenever the body has moved.
 */
#include "Vorpelin.h"

#include <algorithm>
#include <cmath>

#include "Function.h"
#include "Physics_Box2DCompat.h"
#include "Util_SoundManager.h"
#include "VorpelinShadow.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using physics::FixtureTag;

std::vector<std::string> expandFrameRuns(const std::vector<std::pair<std::string, int>>& runs) {
    std::vector<std::string> frames;
    for (const auto& [name, count] : runs) frames.insert(frames.end(), size_t(count), name);
    return frames;
}

ExpressionFrames::ExpressionFrames(std::vector<std::string> frames) {
    names.reserve(frames.size());
    for (const std::string& frame : frames) names.push_back("expression/" + frame);
}

std::shared_ptr<Vorpelin> Vorpelin::createWithSpriteFrameName(const std::string& frameName) {
    return createActor<Vorpelin>(frameName);
}
std::shared_ptr<Vorpelin> Vorpelin::createWithSpriteFrame(engine::SpriteFramePtr frame) {
    return createActor<Vorpelin>(frame);
}
std::shared_ptr<Vorpelin> Vorpelin::createWithTexture(engine::TexturePtr texture) {
    return createActor<Vorpelin>(texture);
}
std::shared_ptr<Vorpelin> Vorpelin::create(const std::string& imageFile) {
    // The argument's type picks the path in createActor: a texture pointer goes to setTexture,
    // while names and frames go to setSpriteFrame.
    return createActor<Vorpelin>(engine::Director::instance().textureCache().addImage(imageFile));
}

// Needs the marble's picture to be set already, since the wing is centred by the content size;
// createActor keeps that order. The wing starts hidden, behind the marble.
void Vorpelin::createExpressions() {
    wing_ = engine::Sprite::createWithSpriteFrameName("marble_wing.png");
    engine::Size size = getContentSize();
    wing_->setPosition(size.width / 2, size.height / 2);
    wing_->setVisible(false);
    addChild(wing_, -1);
}

void Vorpelin::setExpression(engine::SpritePtr expression) {
    expression_ = std::move(expression);
    // Forgets the last placement so that the new sprite is positioned on the next update even if
    // the marble has not moved.
    placedBody_ = kNothingPlaced;
    expressionIdle();
}

void Vorpelin::setShadow(std::shared_ptr<VorpelinShadow> shadow) {
    shadow_ = std::move(shadow);
    placedBody_ = kNothingPlaced;
}

void Vorpelin::setSimulationBody(b2Body* body) {
    simulationBody_ = body;
    if (body) physics::setBodyActor(body, this);
}

void Vorpelin::placeExpressionAndShadow() {
    const b2Body* body = getB2Body();
    // Without a body the marker stays. A null body never equals it, so the inline check fails
    // before touching the body, and the sprites are placed on every update.
    placedBody_ = body ? reinterpret_cast<uintptr_t>(body) : kNothingPlaced;
    if (body) {
        placedAt_ = body->GetPosition();
        placedRatio_ = getPTMRatio();
    }
    engine::Vec2 p = getPosition();
    if (shadow_) shadow_->setPosition(p.x + 5, p.y - 5);
    if (expression_) expression_->setPosition(p);
}

// Enlarges the touch box when the world is zoomed out, so small marbles stay easy to hit. At scale
// 0.5 the factor is 3: a 40 wide marble gets a box 120 wide from -40 to 80, still centred on it.
bool Vorpelin::isTouched(engine::Vec2 point, float worldScale) const {
    engine::Vec2 local = convertToNodeSpace(point);
    engine::Size size = getContentSize();
    float factor = worldScale >= 1 ? 1.0f : 1.5f / worldScale;
    float w = factor * size.width;
    float h = factor * size.height;
    engine::Rect box((size.width - w) / 2, (size.height - h) / 2, w, h);
    return box.containsPoint(local) && isVisible();
}

namespace {
bool touchesTag(const std::vector<b2Fixture*>& fixtures, FixtureTag tag) {
    return std::any_of(fixtures.begin(), fixtures.end(),
                       [tag](b2Fixture* f) { return physics::fixtureTag(f) == tag; });
}
}  // namespace

bool Vorpelin::isOnWater() const {
    return touchesTag(contactFixtures_, FixtureTag::Water);
}
bool Vorpelin::isOnCrack() const {
    return touchesTag(contactFixtures_, FixtureTag::Crack);
}
bool Vorpelin::isOnGrass() const {
    return touchesTag(contactFixtures_, FixtureTag::Grass);
}
bool Vorpelin::isOnSpeedPad() const {
    return touchesTag(contactFixtures_, FixtureTag::SpeedPad);
}
bool Vorpelin::isStillInPitHell() const {
    return touchesTag(contactFixtures_, FixtureTag::Pit);
}

Vorpelin::SurfaceState Vorpelin::surfaceState() const {
    return {isStillInPitHell(), isOnWater(), isOnCrack(), isOnGrass(), isOnSpeedPad()};
}

void Vorpelin::addContactFixture(b2Fixture* fixture) {
    SurfaceState before = surfaceState();
    // A fixture may be listed more than once; each removal takes out one entry, so adds and
    // removes must pair up.
    contactFixtures_.push_back(fixture);
    applySurfaceChanges(before, surfaceState());
}

void Vorpelin::removeContactFixture(b2Fixture* fixture) {
    auto last = std::find(contactFixtures_.rbegin(), contactFixtures_.rend(), fixture);
    // A fixture that was never added changes nothing.
    if (last == contactFixtures_.rend()) return;
    SurfaceState before = surfaceState();
    // The base of a reverse iterator lies one element past it, so stepping once more gives the
    // forward iterator to the entry found.
    contactFixtures_.erase(std::next(last).base());
    applySurfaceChanges(before, surfaceState());
}

// Acts only on surfaces that were entered or left. A second water patch adds nothing, and leaving
// one of two keeps the water damping. Each delta is taken back with the same amount, so surfaces
// add up: water with grass gives 1.5 more damping.
void Vorpelin::applySurfaceChanges(const SurfaceState& before, const SurfaceState& after) {
    auto change = [this](bool was, bool is, float delta) {
        if (was != is) changeLinearDamping(is ? delta : -delta);
    };
    change(before.water, after.water, 0.5f);
    change(before.crack, after.crack, -0.2f);
    change(before.grass, after.grass, 1.0f);
    change(before.speedPad, after.speedPad, -0.5f);
    if (before.inPit != after.inPit) pitStateChanged(after.inPit);
}

// Without a body the change is dropped and not made up for later.
void Vorpelin::changeLinearDamping(float delta) {
    if (b2Body* body = getB2Body()) body->SetLinearDamping(body->GetLinearDamping() + delta);
}

void Vorpelin::pitStateChanged(bool inPit) {
    if (inPit) {
        expressionIdle();
    } else {
        expressionHappy();
    }
}

void Vorpelin::playExpression(const ExpressionFrames& frames, float delay, bool forever,
                              std::function<void()> then) {
    if (!expression_) return;
    // Only one face runs at a time; a one-off face cut short here does not reach its follow-up.
    expression_->stopAllActions();
    const auto& animation = expressionAnimation(frames, delay);
    if (forever) {
        expression_->runAction(engine::repeatForever(engine::animate(animation)));
        return;
    }
    // The action runs on the expression sprite, which is shared and may outlive the marble. The
    // weak pointer keeps the follow-up from running once the marble is gone.
    std::weak_ptr<engine::Node> weakSelf = weak_from_this();
    expression_->runAction(engine::sequence(
        {engine::animate(animation), engine::callFunc([weakSelf, then = std::move(then)] {
             if (weakSelf.lock() && then) then();
         })}));
}

// Matches lists by address and delays exactly, so the lists must outlive the marble; a temporary's
// address could be reused by another list. The returned reference holds only until the next new
// entry, as growing the vector may move its elements.
const std::shared_ptr<engine::Animation>& Vorpelin::expressionAnimation(
    const ExpressionFrames& frames, float delay) {
    for (const auto& known : expressionAnimations_) {
        if (known.frames == &frames && known.delay == delay) return known.animation;
    }
    expressionAnimations_.push_back(
        {&frames, delay, engine::Animation::fromFrameNames(frames.names, delay)});
    return expressionAnimations_.back().animation;
}

void Vorpelin::expressionIdle() {
    int roll = Function::random(1, 10);
    // This happens before playExpression checks for a sprite, so a marble without a face can still
    // be heard.
    if (roll == 2 || roll == 7) Util_SoundManager::getInstance()->playMarbleSad();
    static const ExpressionFrames kFrames = expandFrameRuns({{"marble_pot_1.png", 8},
                                                             {"marble_pot_2.png", 1},
                                                             {"marble_pot_3.png", 1},
                                                             {"marble_pot_2.png", 1},
                                                             {"marble_pot_3.png", 1},
                                                             {"marble_pot_2.png", 1},
                                                             {"marble_pot_3.png", 1},
                                                             {"marble_pot_2.png", 1}});
    // The runs make 14 frames, so a round lasts 1.4 seconds: 0.8 on the first picture, then 0.6
    // switching between the others.
    playExpression(kFrames, 0.1f, true);
}

void Vorpelin::expressionHappy() {
    static const ExpressionFrames kFrames = expandFrameRuns({{"marble_happy_1.png", 8},
                                                             {"marble_happy_2.png", 1},
                                                             {"marble_happy_3.png", 1},
                                                             {"marble_happy_2.png", 1},
                                                             {"marble_happy_3.png", 1},
                                                             {"marble_happy_2.png", 1},
                                                             {"marble_happy_3.png", 1},
                                                             {"marble_happy_2.png", 1}});
    playExpression(kFrames, 0.1f, true);
}

// Picks the lasting face again from the current pit contact, for instance after a one-off face.
void Vorpelin::expressionReset() {
    if (isStillInPitHell()) {
        expressionIdle();
    } else {
        expressionHappy();
    }
}
