/*
 * Shows a dressed marble that acts by itself, moved by actions and not by a physics body. build
 * creates all the parts once, and dressAs later changes just their frames and visibility. Two
 * activities then run side by side: each face ends by calling nextExpression, which picks another
 * face and, if no move is running, also starts a move. A move's end merely clears isMoving, so the
 * chain of faces keeps everything going.
 */
#include "VorpelinHeroWithoutBody.h"

#include "Function.h"
#include "Vorpelin.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {
// Tags let a new tattoo loop or face stop its predecessor without touching other actions on the
// sprite.
constexpr int kTextureAnimationTag = 1;
constexpr int kExpressionTag = 2;
constexpr int kMoveTag = 3;
constexpr float kTattooFrameSeconds = 0.1f;

std::vector<std::string> underExpression(std::vector<std::string> frames) {
    for (auto& frame : frames) frame = "expression/" + frame;
    return frames;
}
}  // namespace

std::shared_ptr<VorpelinHeroWithoutBody> VorpelinHeroWithoutBody::create(
    const Entity_MarbleCharacter* character) {
    auto hero = std::make_shared<VorpelinHeroWithoutBody>();
    // The frame must be set before build, which places the parts by the content size.
    hero->setSpriteFrame("hero.png");
    hero->build(character);
    return hero;
}

engine::SpritePtr VorpelinHeroWithoutBody::addPart(const std::string& frame, engine::Vec2 anchor,
                                                   engine::Vec2 at, int z) {
    auto part = engine::Sprite::createWithSpriteFrameName(frame);
    part->setAnchorPoint(anchor);
    part->setPosition(at);
    addChild(part, z);
    return part;
}

// Creates each part with a default frame, even for slots the character leaves empty, because
// dressAs works on existing sprites.
void VorpelinHeroWithoutBody::build(const Entity_MarbleCharacter* character) {
    engine::Size size = getContentSize();
    float w = size.width;
    float h = size.height;
    expression_ = addPart("expression/hero_idle_1.png", {0.5f, 0.5f}, {w / 2, h / 2}, 1);
    texture_ = addPart("1/tattoo_1.png", {0.5f, 0.5f}, {w / 2, h / 2});
    eye_ = addPart("eye_1.png", {0.5f, 0.5f}, {w / 2, h - 40});
    top_ = addPart("top_1.png", {0.5f, 0}, {w / 2, h - 30});
    mouth_ = addPart("mouth_1.png", {0.5f, 1}, {w / 2, 30});
    isMoving = false;
    // Without a character the marble keeps the default parts and stands still, since no face or
    // move is started.
    if (!character) return;

    dressAs(*character);
    nextExpression();
}

void VorpelinHeroWithoutBody::dressAs(const Entity_MarbleCharacter& character) {
    if (character.texture) {
        // Shown first, because resetTattoo may hide it again when the texture has no frames.
        texture_->setVisible(true);
        resetTattoo(character.texture->aid);
    } else {
        texture_->setVisible(false);
    }
    showSlot(*eye_, "eye_", character.eye);
    showSlot(*top_, "top_", character.top);
    showSlot(*mouth_, "mouth_", character.mouth);
}

void VorpelinHeroWithoutBody::showSlot(engine::Sprite& part, const std::string& prefix,
                                       const std::optional<Entity_Accessories>& slot) {
    // An empty slot hides the part but keeps its sprite, so a later call can show it again with
    // another frame.
    part.setVisible(slot.has_value());
    if (slot) part.setSpriteFrame(prefix + std::to_string(slot->aid) + ".png");
}

std::vector<std::string> VorpelinHeroWithoutBody::tattooFrames(int textureId) {
    auto& cache = engine::Director::instance().spriteFrameCache();
    std::string prefix = std::to_string(textureId) + "/tattoo_";
    std::vector<std::string> frames;
    // Stops at the first missing number, so a gap cuts the list short and a missing frame 1 gives
    // an empty list.
    for (int n = 1; cache.hasFrame(prefix + std::to_string(n) + ".png"); ++n) {
        frames.push_back(prefix + std::to_string(n) + ".png");
    }
    return frames;
}

void VorpelinHeroWithoutBody::resetTattoo(int textureId) {
    // The old loop has to go first, or it would keep putting its own frames on the sprite beside
    // the new one.
    texture_->stopActionByTag(kTextureAnimationTag);
    auto frames = tattooFrames(textureId);
    // A texture without frames cannot be shown; the old pattern would be a lie.
    if (frames.empty()) {
        texture_->setVisible(false);
        return;
    }
    texture_->setSpriteFrame(frames.front());
    auto loop = engine::repeatForever(
        engine::animate(engine::Animation::fromFrameNames(frames, kTattooFrameSeconds)));
    loop->setTag(kTextureAnimationTag);
    texture_->runAction(loop);
}

// Values 1 to 6 pick a special face; 0 and everything from 7 up fall through to idle, which is
// therefore the usual one.
void VorpelinHeroWithoutBody::nextExpression() {
    switch (Function::random(0, 15)) {
        case 1:
            expressionEnterPit();
            break;
        case 2:
            expressionOutPit();
            break;
        case 3:
            expressionUsePowerUp();
            break;
        case 4:
            expressionHappy();
            break;
        case 5:
            expressionAngry();
            break;
        case 6:
            expressionDead();
            break;
        default:
            expressionIdle();
            break;
    }
    // Moves start only here, when a face begins. With idle faces of 1.5 s, an idle move of 2 s
    // ends during the second face, and the next move waits until 3 s.
    if (!isMoving) nextMove();
}

void VorpelinHeroWithoutBody::playFace(const std::vector<std::string>& frames, float frameSeconds) {
    // A stopped sequence never reaches its callback, so a face requested in the middle of another
    // replaces it and there is still just one chain.
    expression_->stopActionByTag(kExpressionTag);
    auto face = engine::Animation::fromFrameNames(underExpression(frames), frameSeconds);
    auto play =
        engine::sequence({engine::animate(face), engine::callFunc([this] { nextExpression(); })});
    play->setTag(kExpressionTag);
    expression_->runAction(play);
}

void VorpelinHeroWithoutBody::expressionIdle() {
    playFace(
        expandFrameRuns({{"hero_idle_1.png", 7}, {"hero_idle_2.png", 4}, {"hero_idle_3.png", 4}}),
        0.1f);
}

void VorpelinHeroWithoutBody::expressionEnterPit() {
    playFace(expandFrameRuns({{"hero_pot_2.png", 4}, {"hero_pot_3.png", 1}}), 0.1f);
}

void VorpelinHeroWithoutBody::expressionOutPit() {
    playFace({"hero_outpot_1.png", "hero_outpot_2.png", "hero_outpot_3.png"}, 0.1f);
}

void VorpelinHeroWithoutBody::expressionUsePowerUp() {
    playFace({"hero_pu_1.png", "hero_pu_2.png", "hero_pu_3.png", "hero_pu_4.png", "hero_pu_3.png",
              "hero_pu_4.png", "hero_pu_3.png", "hero_pu_4.png"},
             0.1f);
}

void VorpelinHeroWithoutBody::expressionHappy() {
    playFace(expandFrameRuns(
                 {{"hero_happy_2.png", 1}, {"hero_happy_3.png", 1}, {"hero_happy_4.png", 5}}),
             0.1f);
}

void VorpelinHeroWithoutBody::expressionAngry() {
    playFace({"hero_angry_4.png"}, 0.1f);
}

// Here this is a face like the others: after 0.8 s the next one is picked.
void VorpelinHeroWithoutBody::expressionDead() {
    playFace({"hero_dead_1.png", "hero_dead_2.png", "hero_dead_3.png", "hero_dead_4.png"}, 0.2f);
}

void VorpelinHeroWithoutBody::nextMove() {
    switch (Function::random(0, 6)) {
        case 1:
            jump();
            break;
        case 2:
            roll();
            break;
        default:
            idle();
            break;
    }
}

// Wraps a move so that its end clears isMoving. The flag is set before the action runs, which
// keeps nextExpression from starting a second move on top.
void VorpelinHeroWithoutBody::runMove(engine::FiniteActionPtr move) {
    isMoving = true;
    auto run =
        engine::sequence({std::move(move), engine::callFunc([this] { moveAnimationEnd(); })});
    run->setTag(kMoveTag);
    runAction(run);
}

void VorpelinHeroWithoutBody::jump() {
    // Equal steps up and down bring the marble back to its starting height after 0.6 s, wherever
    // it stands.
    runMove(engine::sequence({engine::moveBy(0.3f, {0, 100}), engine::moveBy(0.3f, {0, -100})}));
}

void VorpelinHeroWithoutBody::roll() {
    // The angles are absolute, so the marble ends upright at 0 whatever its rotation was before.
    runMove(engine::sequence(
        {engine::rotateTo(0.3f, 20), engine::rotateTo(0.3f, -20), engine::rotateTo(0.3f, 0)}));
}

void VorpelinHeroWithoutBody::idle() {
    // The pause counts as a move: isMoving stays true for 2 s and holds back the next jump or
    // roll.
    runMove(engine::delayTime(2));
}

void VorpelinHeroWithoutBody::moveAnimationEnd() {
    isMoving = false;
}
