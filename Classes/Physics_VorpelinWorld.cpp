/*
 * Runs one level's board: it owns the physics worlds, the sprites on them and the rules of a shot.
 * createWorldLevel fills the board and reviveHero drops the hero in and starts the updates; a
 * released drag sets running_, update steps the physics until everything rests, and endShot leads
 * either to a death or to the saved marbles flying off one by one. busy_, running_, heroDead_ and
 * the scheduled update together decide whether the board takes a shot. Contact callbacks arrive
 * inside a physics step, so they just note what happened, and bodies are destroyed after it.
 */
#include "Physics_VorpelinWorld.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "Entity_UserData.h"
#include "GameplayDelegate.h"
#include "Gem.h"
#include "GlobalVariable.h"
#include "Obstacle.h"
#include "Physics_Box2DCompat.h"
#include "Physics_ObjectFactory.h"
#include "Physics_PELoader.h"
#include "PitHell.h"
#include "Replay.h"
#include "Util_SoundManager.h"
#include "Vorpelin.h"
#include "VorpelinHero.h"
#include "VorpelinShadow.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/BMFont.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SameBits.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using engine::Vec2;
using physics::FixtureTag;

namespace {
// Lets a new shake find and replace one still running, and lets stopCameraActions tell that it cut
// one short.
constexpr int kShockActionTag = 4201;
const std::string kHideParticleKey = "hideParticlePowerUp";
constexpr float kCameraMoveSeconds = 0.3f;
// One board cell has this size too. The board adds a margin of 250 on each side, so 2 columns make
// a width of 2 * 1024 + 500 = 2548.
const engine::Size kWindow{1024, 600};

Util_SoundManager& sound() {
    return *Util_SoundManager::getInstance();
}

// Contacts ask for the exact class almost every time: that needs no walk of the class tree.
// Nothing derives from a final class, and the hero is the only marble that is not a plain one.
template <class Actor>
Actor* actorOf(b2Fixture* fixture) {
    engine::Node* node = physics::bodyActor(fixture->GetBody());
    // Bodies without an actor, such as the border, end here.
    if (!node) return nullptr;
    const std::type_info& type = typeid(*node);
    if (type == typeid(Actor)) return static_cast<Actor*>(node);
    // For a final class the exact comparison above has already settled the question.
    if constexpr (std::is_final_v<Actor>) {
        return nullptr;
    } else {
        if constexpr (std::is_same_v<Actor, Vorpelin>) {
            // The hero is the one other class expected when a plain marble is asked for; catching
            // it here saves the dynamic_cast.
            if (type == typeid(VorpelinHero)) return static_cast<VorpelinHero*>(node);
        }
        return dynamic_cast<Actor*>(node);
    }
}

// The stage key of the per-level record at the current level index.
std::string stageFolderOfCurrentLevel() {
    auto* catalogue = GlobalVariable::getInstance();
    const auto& levels = Entity_UserData::getInstance()->levels;
    int index = catalogue->currentLevelIndex;
    if (index >= 0 && size_t(index) < levels.size()) {
        // Stages count from 1, so stage 2 uses stageKeys[1]. An index or stage out of range falls
        // through to the first key, or to "land" when there are no keys.
        int stage = levels[size_t(index)].st;
        if (stage >= 1 && size_t(stage) <= catalogue->stageKeys.size()) {
            return catalogue->stageKeys[size_t(stage - 1)];
        }
    }
    engine::logWarning("level index %d has no stage; using the first stage", index);
    return catalogue->stageKeys.empty() ? "land" : catalogue->stageKeys.front();
}

bool isSurfaceTag(FixtureTag tag) {
    return tag == FixtureTag::Water || tag == FixtureTag::Crack || tag == FixtureTag::Grass ||
           tag == FixtureTag::SpeedPad;
}

void moveNodeTo(engine::Node& node, engine::Node& newParent, int z) {
    // Leaving the old parent may drop the last reference to the node; this one keeps it alive
    // until the new parent has it.
    auto keep = node.self();
    node.removeFromParent(false);
    newParent.addChild(keep, z);
}
}  // namespace

// --- Construction --------------------------------------------------------------------------

std::shared_ptr<Physics_VorpelinWorld> Physics_VorpelinWorld::create() {
    auto world = std::make_shared<Physics_VorpelinWorld>();
    // Runs once a shared_ptr owns the world, because weak_from_this(), on which guarded() relies,
    // is still empty inside a constructor.
    world->construct();
    return world;
}

Physics_VorpelinWorld::Physics_VorpelinWorld() = default;

// The order matters: the stage folder is part of the shape file's path, and initWorld needs both
// physics worlds for the borders and the overlay for its size. Both worlds have zero gravity, as
// the board is seen from above; rolling bodies are slowed by damping instead.
void Physics_VorpelinWorld::construct() {
    setAnchorPoint({0, 0});
    world_ = std::make_unique<b2World>(b2Vec2(0, 0));
    world_->SetAllowSleeping(true);
    world_->SetContinuousPhysics(true);
    guideWorld_ = std::make_unique<b2World>(b2Vec2(0, 0));
    guideWorld_->SetAllowSleeping(true);
    guideWorld_->SetContinuousPhysics(true);
    setTouchEnabled(true);
    world_->SetContactListener(this);
    stageFolder_ = stageFolderOfCurrentLevel();
    loadAtlases();
    Physics_PELoader::getInstance()->loadPEBodies("marble/terrain/" + stageFolder_ +
                                                  "/obstaclephysics.plist");
    std::string terrain = "marble/terrain/" + stageFolder_ + "/bgtexture";
    terrainBatch_ = engine::SpriteBatchNode::create(terrain + ".png");
    if (terrainBatch_->getTexture()) terrainBatch_->getTexture()->setSmooth(false);
    engine::Director::instance().spriteFrameCache().addSpriteFramesWithFile(terrain + ".plist");
    addChild(terrainBatch_, 0);
    dust_ = engine::ParticleSystem::create("particle/dust.plist");
    dust_->setVisible(false);
    addChild(dust_, 0);
    powerUpParticle_ = engine::ParticleSystem::create("particle/powerup.plist");
    powerUpParticle_->setVisible(false);
    addChild(powerUpParticle_, 3);
    darkOverlay_ = engine::LayerColor::create({0, 0, 0, 200});
    darkOverlay_->setVisible(false);
    addChild(darkOverlay_, 1);
    initWorld();
    dotBatch_ = engine::SpriteBatchNode::create("global/dotarrow.png");
    dotBatch_->setVisible(false);
    for (int i = 0; i < kGuideDots; ++i) {
        auto dot = engine::Sprite::createWithTexture(dotBatch_->getTexture());
        dotBatch_->addChild(dot);
        dots_.push_back(dot);
    }
    addChild(dotBatch_, 5);
}

void Physics_VorpelinWorld::loadAtlases() {
    // Frames must be in the cache before createWorldLevel makes sprites by frame name. The batches
    // hang directly on the board, and their z-order puts power-up sprites above gems and marbles.
    auto& frames = engine::Director::instance().spriteFrameCache();
    frames.addSpriteFramesWithFile("marble/gem/gems.plist");
    gemBatch_ = engine::SpriteBatchNode::create("marble/gem/gems.png");
    addChild(gemBatch_, 1);
    frames.addSpriteFramesWithFile("marble/polos/marbles.plist");
    marbleBatch_ = engine::SpriteBatchNode::create("marble/polos/marbles.png");
    addChild(marbleBatch_, 1);
    frames.addSpriteFramesWithFile("marble/polos/powerupanimation.plist");
    powerUpBatch_ = engine::SpriteBatchNode::create("marble/polos/powerupanimation.png");
    addChild(powerUpBatch_, 2);
    frames.addSpriteFramesWithFile("marble/tattoo/tattoo.plist");
    // Loaded now so that the first gem or saved marble of a shot does not decode a font page
    // in the middle of play.
    engine::BMFont::load(GlobalVariable::getInstance()->gemFont);
    engine::BMFont::load(GlobalVariable::getInstance()->scoreFont);
}

Physics_VorpelinWorld::~Physics_VorpelinWorld() {
    // Without construct() there is no physics world and nothing to take down.
    if (!world_) return;
    resetAll();
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        physics::clearFixtureTags(body);
    }
    // resetAll ends by making this object the listener again, so it is taken out once more before
    // the members go.
    world_->SetContactListener(nullptr);
}

void Physics_VorpelinWorld::initWorld() {
    level_ = GlobalVariable::getInstance()->getCurrentLevel();
    // Without a selected level the board falls back to the built-in one, so level_ is set for
    // everything that follows.
    if (!level_) level_ = std::make_shared<const Entity_Level>(Entity_Level::builtIn());
    auto* record = Entity_UserData::getInstance();
    guideActive_ = record->arrowCount > 0;
    // Building a board uses up one guide when the player has some left. guideActive_ then decides
    // whether bodies get copies in the guide world.
    if (guideActive_) record->useArrow();
    boardExtent_ = {float(level_->column) * 1024 + 500, float(level_->row) * 600 + 500};
    setContentSize(boardExtent_);
    darkOverlay_->setContentSize(boardExtent_);
    buildBorders();
}

// Four edges enclose the playing field inside the 250 margin; a board of one cell runs from (250,
// 250) to (1274, 850). The guide world gets the same edges so that the preview bounces where the
// shot will.
void Physics_VorpelinWorld::buildBorders() {
    float w = float(level_->column) * 1024;
    float h = float(level_->row) * 600;
    const Vec2 edges[4][2] = {{{250, 250}, {w + 250, 250}},
                              {{250, h + 250}, {w + 250, h + 250}},
                              {{250, h + 250}, {250, 250}},
                              {{w + 250, h + 250}, {w + 250, 250}}};
    auto build = [&](b2World& world, bool tagged) {
        b2BodyDef def;
        b2Body* body = world.CreateBody(&def);
        for (const auto& edge : edges) {
            b2EdgeShape shape;
            shape.SetTwoSided(physics::toMetres(edge[0]), physics::toMetres(edge[1]));
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = 0;
            // Box2D by default mixes friction as the root of the product and restitution as the
            // larger value. Against the hero's 0 and 1 that gives no friction and a restitution of
            // 1, whatever the edge says.
            fixture.friction = 0.2f;
            fixture.restitution = 0;
            b2Fixture* made = body->CreateFixture(&fixture);
            // Tags serve the contact callbacks, and the guide world has no listener.
            if (tagged) physics::setFixtureTag(made, FixtureTag::Ground);
        }
        return body;
    };
    ground_ = build(*world_, true);
    if (guideActive_) build(*guideWorld_, false);
}

Physics_VorpelinWorld::Mounted Physics_VorpelinWorld::mountOnNewScene(
    GameplayDelegate* delegate, const std::function<bool()>& runFrame) {
    Mounted mounted{engine::Scene::create(), Physics_VorpelinWorld::create()};
    // Set before the scene runs, so that the delegate misses none of the board's calls.
    mounted.world->setGameplayDelegate(delegate);
    mounted.scene->addChild(mounted.world);
    auto& director = engine::Director::instance();
    if (director.getRunningScene()) {
        director.replaceScene(mounted.scene);
        // A replaced scene takes over with the next frame, so one has to run here. If the caller
        // cannot run it, the delegate is detached, since the director may still hold the scene,
        // and an empty Mounted is returned; callers whose runFrame can fail must check for it.
        if (!runFrame()) {
            mounted.world->setGameplayDelegate(nullptr);
            return {};
        }
    } else {
        director.runWithScene(mounted.scene);
    }
    return mounted;
}

void Physics_VorpelinWorld::createWorldLevel() {
    heroDead_ = false;
    frames_ = 0;
    // Taken from the level data before anything is built, so a recording can be matched to its
    // board.
    if (recording_) recording_->board = boardFingerprint();
    createBackground();
    createBorderPieces();
    // The order in which bodies are created fixes the order of Box2D's body list, and stateHash
    // walks that list. Moving one of these loops changes the hashes.
    for (const Entity_Pit& pit : level_->pits) addPitHell(pit.name, pit.position, pit.rotation);
    gems_ = Physics_ObjectFactory::generateRandomGemToCurrentLevel(world_.get(), gemBatch_.get());
    for (const Entity_Obstacle& obstacle : level_->obstacles) {
        addObstacle(obstacle.name, obstacle.position, obstacle.rotation);
    }
    for (const Entity_Marble& marble : level_->marbles) addVorpelin(marble.type, marble.position);
    reviveTarget_ = engine::Sprite::createWithSpriteFrameName("icon_revive_target.png");
    reviveTarget_->setPosition(level_->start);
    terrainBatch_->addChild(reviveTarget_, 5);
    setVorpelinHero(VorpelinHero::createWithSpriteFrameName("hero.png"), level_->start);
    boardExtent_ = {float(level_->column) * 1024 + 500, float(level_->row) * 600 + 500};
    // Zooms around the hero first, because centring works with the scale in force at the moment it
    // is called.
    setScale(0.5f, convertToWorldSpace(hero_->getPosition()));
    setCenter(hero_->getPosition(), true);
    // Hidden until the drop-in: reviveMarkFinish shows the hero again.
    hero_->setVisible(false);
}

void Physics_VorpelinWorld::createBackground() {
    auto background = engine::Sprite::createWithSpriteFrameName("bg.png");
    background->setAnchorPoint({0, 0});
    background->setPosition(250, 250);
    // One picture is stretched over the whole field instead of being laid cell by cell.
    background->setScaleX(float(level_->column));
    background->setScaleY(float(level_->row));
    terrainBatch_->addChild(background, 0);
}

engine::SpritePtr Physics_VorpelinWorld::addTerrainPiece(const std::string& frame, float x,
                                                         float y) {
    auto piece = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Size size = piece->getContentSize();
    // x and y name the lower left corner, while a sprite is placed by its middle: a 100 by 40
    // piece at (0, 250) gets the position (50, 270).
    piece->setPosition(size.width / 2 + x, size.height / 2 + y);
    terrainBatch_->addChild(piece, 0);
    return piece;
}

void Physics_VorpelinWorld::createBorderPieces() {
    const int columns = level_->column;
    const int rows = level_->row;
    const float top = float(rows) * 600 + 250;
    const float lastColumn = float(columns - 1) * 1024 + 250;
    addTerrainPiece("border_bottom_left.png", 0, 0);
    addTerrainPiece("border_left.png", 0, top);
    addTerrainPiece("border_bottom_right.png", lastColumn, 0);
    addTerrainPiece("border_right.png", lastColumn, top);
    // Covers the columns between the two corner pieces. With 4 columns it places pieces at x 1274
    // and 2298; with 1 or 2 columns it does not run.
    for (int i = 1; i <= columns - 2; ++i) {
        addTerrainPiece("border_bottom_center.png", float(i) * 1024 + 250, 0);
        addTerrainPiece("border_center.png", float(i) * 1024 + 250, top);
    }
    for (int j = 0; j < rows; ++j) {
        addTerrainPiece("border_side.png", 0, float(j) * 600 + 250);
        // The right side uses the left side's picture, mirrored.
        addTerrainPiece("border_side.png", float(columns) * 1024 + 250, float(j) * 600 + 250)
            ->setFlipX(true);
    }
}

void Physics_VorpelinWorld::setVorpelinHero(std::shared_ptr<VorpelinHero> hero, Vec2 start) {
    // Stored first, because createHeroBody takes the radius from hero_ and links the body to it.
    hero_ = std::move(hero);
    hero_->setDelegate(this);
    createHeroBody(start);
    hero_->createAccessories();
    hero_->getStartMarker()->setVisible(false);
    auto powerUpSprite = [this](const char* frame) {
        auto sprite = engine::Sprite::createWithSpriteFrameName(frame);
        powerUpBatch_->addChild(sprite);
        return sprite;
    };
    hero_->setPowerUpInvisible(powerUpSprite("invisible_rotate.png"));
    hero_->setPowerUpMagnet(powerUpSprite("magnet_rotate.png"));
    hero_->setPowerUpShadow(powerUpSprite("shadow_1.png"));
    hero_->setPowerUpBom(powerUpSprite("bom_1.png"));
    hero_->expressionIdle();
    addChild(hero_, 2);
}

// Shared by the hero, the enlarged hero and the clones. No friction and a restitution of 1 keep
// the speed in bumps, so the linear damping is what brings the ball to rest. The caller must link
// an actor to the body, otherwise onMarbleContact ignores its contacts.
b2Body* Physics_VorpelinWorld::makeHeroBody(Vec2 point, float radiusPoints, float density) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = physics::toMetres(point);
    def.linearDamping = 0.5f;
    def.angularDamping = 0;
    b2Body* body = world_->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radiusPoints / physics::kPointsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = density;
    fixture.friction = 0;
    fixture.restitution = 1;
    physics::setFixtureTag(body->CreateFixture(&fixture), FixtureTag::Marble);
    return body;
}

void Physics_VorpelinWorld::createHeroBody(Vec2 point) {
    // Half the sprite's width as radius, so the ball is as large as its picture. The body is
    // linked to its actor before the guide copy is made.
    b2Body* body = makeHeroBody(point, hero_->getContentSize().width / 2, 1);
    hero_->setB2Body(body);
    hero_->setPTMRatio(physics::kPointsPerMetre);
    physics::setBodyActor(body, hero_.get());
    hero_->setPosition(point);
    if (guideActive_) hero_->setSimulationBody(makeGuideCopy(body, hero_.get()));
}

// The copy has the same type, damping and fixtures but no tags, as nothing listens in the guide
// world. Its angle is not set here; removeGuideArrow brings position and angle up to date before
// each preview. CreateFixture copies the shape, so the two bodies share nothing.
b2Body* Physics_VorpelinWorld::makeGuideCopy(b2Body* real, engine::Node* actor) {
    b2BodyDef def;
    def.type = real->GetType();
    def.position = real->GetPosition();
    def.linearDamping = real->GetLinearDamping();
    def.angularDamping = real->GetAngularDamping();
    b2Body* copy = guideWorld_->CreateBody(&def);
    for (b2Fixture* f = real->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fixture;
        fixture.shape = f->GetShape();
        fixture.density = f->GetDensity();
        fixture.friction = f->GetFriction();
        fixture.restitution = f->GetRestitution();
        // Whatever has a copy acts as solid in the preview, even if its original is a sensor.
        fixture.isSensor = false;
        copy->CreateFixture(&fixture);
    }
    physics::setBodyActor(copy, actor);
    return copy;
}

void Physics_VorpelinWorld::addVorpelin(int type, Vec2 point) {
    auto marble = Physics_ObjectFactory::createVorpelin(type, world_.get(), point);
    // When the factory gives no marble, this entry is skipped and the rest of the level still
    // loads.
    if (!marble) return;
    marbles_.push_back(marble);
    marbleBatch_->addChild(marble, 6);
    auto expression = engine::Sprite::createWithSpriteFrameName("expression/marble_pot_1.png");
    marble->setExpression(expression);
    marbleBatch_->addChild(expression, 6);
    auto shadow = VorpelinShadow::create(marble);
    marbleBatch_->addChild(shadow, 5);
    shadows_.push_back(shadow);
    // Places the face and the shadow once by hand, since update() does this only while a shot
    // runs.
    marble->updateExpressionAndShadowPosition();
    if (guideActive_) marble->setSimulationBody(makeGuideCopy(marble->getB2Body(), marble.get()));
}

void Physics_VorpelinWorld::addObstacle(const std::string& name, Vec2 point, float rotation) {
    auto obstacle = Physics_ObjectFactory::createObstacle(name, world_.get(), point);
    if (!obstacle) return;
    // The level data counts rotation in the opposite direction to setRotation.
    obstacle->setRotation(-rotation);
    obstacles_.push_back(obstacle);
    // Surfaces lie at z 1, below pits at 2 and other obstacles at 4. They get no guide copy,
    // because in the guide world they would be walls.
    if (obstacle->isSurface()) {
        terrainBatch_->addChild(obstacle, 1);
        return;
    }
    terrainBatch_->addChild(obstacle, 4);
    // Obstacles that are rolled over do not stop the hero, so the preview passes them too.
    if (guideActive_ && !obstacle->isRolledOver()) {
        obstacle->setSimulationBody(makeGuideCopy(obstacle->getB2Body(), obstacle.get()));
    }
}

void Physics_VorpelinWorld::addPitHell(const std::string& name, Vec2 point, float rotation) {
    auto pit = Physics_ObjectFactory::createPit(name, world_.get(), point);
    if (!pit) return;
    pit->setRotation(-rotation);
    pits_.push_back(pit);
    terrainBatch_->addChild(pit, 2);
    // The underlay is a sprite of its own, one level below the pit. It is placed separately
    // because it is a child of the batch, not of the pit.
    pit->getUnderlay()->setPosition(point);
    terrainBatch_->addChild(pit->getUnderlay(), 1);
    pit->runAnimation();
}

// --- Per-frame update ----------------------------------------------------------------------

void Physics_VorpelinWorld::update(float dt) {
    // Counted even when no shot runs: recorded inputs use this number as their time, and pauses
    // between shots must count.
    ++frames_;
    if (!running_) return;
    stepPhysics(dt);
    // Box2D does not allow a body to be destroyed during a step, so the gems touched in it are
    // taken away here.
    if (!collectedGems_.empty()) collectQueuedGems();
    hero_->updatePowerUpPosition();
    if (delegate_) delegate_->gameplayHeroPosition(hero_->getPosition());
    for (const auto& marble : marbles_) marble->updateExpressionAndShadowPosition();
    // A bomb still on its way belongs to this shot: its blast is stepped before the shot ends.
    if (bombsInFlight_ == 0 && isAllMarblesStop()) {
        endShot();
        return;
    }
    hero_->getStartMarker()->setVisible(false);
    // The camera leaves the view alone while a finger is down, so that panning and pinching work
    // during a shot, and while an animated move is under way.
    if (!touchDown_ && !busy_) {
        bool followClone = hero_->getActivePowerUp() == VorpelinHero::kShadow && !clones_.empty();
        followWithCamera(followClone ? clones_.front()->getPosition() : hero_->getPosition());
    }
}

// At most one step of catch-up after a long frame.
void Physics_VorpelinWorld::stepPhysics(float dt) {
    accumulator_ += dt;
    // A backlog above the limit is cut to a single step and the rest of the time is lost: the game
    // slows down for a moment instead of running many steps in one frame.
    if (accumulator_ > kMaxBacklog) accumulator_ = kStep;
    while (accumulator_ >= kStep) {
        // Steps have a fixed length whatever the frame rate. Time that does not fill a step waits
        // in accumulator_ for the next frame.
        accumulator_ -= kStep;
        world_->Step(kStep, kVelocityIterations, kPositionIterations);
        ++stepCount_;
    }
}

void Physics_VorpelinWorld::collectQueuedGems() {
    // Works on a list of its own, so that a delegate called for a gem finds the queue already
    // empty.
    auto collected = std::move(collectedGems_);
    collectedGems_.clear();
    for (const auto& gem : collected) {
        destroyActorBody(*gem);
        gemCollectedAnimation(gem);
    }
}

void Physics_VorpelinWorld::endShot() {
    // Cleared first, so that the delegate already sees a board at rest.
    running_ = false;
    if (delegate_) delegate_->gameplayAllMarbleStop();
    // This also drops the callback of a setCenter still under way, which would have cleared busy_.
    // finishRemoveMarbleAnimation or, after a death, reviveHeroEnd clears it instead.
    stopCameraActions();
    if (hero_->getActivePowerUp() == VorpelinHero::kShadow) {
        for (auto it = clones_.rbegin(); it != clones_.rend(); ++it) {
            destroyActorBody(**it);
            (*it)->removeFromParent();
        }
        clones_.clear();
        // isAllMarblesStop leaves the hero out while the shadow is armed, so the hero's own rest
        // test runs here; its answer is not needed.
        hero_->isStop();
    }
    // A death ends the shot before marbles are saved. Those already outside a pit stay on the
    // board, and reviveHeroEnd sends them off after the next drop-in. Stopping the updates also
    // keeps isReady() false.
    if (hero_->isStillInPitHell()) {
        if (delegate_) delegate_->gameplayStartAnimation();
        hero_->expressionDead();
        heroDead_ = true;
        unscheduleUpdate();
        return;
    }
    hero_->getStartMarker()->setVisible(true);
    if (recording_) {
        // Taken while the saved marbles still have their bodies, so the hash covers the board
        // exactly as the shot left it.
        recording_->checkpoints.push_back(
            {frames_, stateHash(recording_->score(), recording_->saved)});
    }
    removeOutsideMarbles();
}

// The camera moves, flights and timers of the board being rebuilt would otherwise finish on the
// new board: score its marbles, clear its busy flag, unlock its touches.
void Physics_VorpelinWorld::endSequences() {
    stopCameraActions();
    unschedule(kHideParticleKey);
    powerUpParticle_->setVisible(false);
    darkOverlay_->setVisible(false);
    busy_ = false;
    sequenceHoldsBusy_ = false;
    sequenceHeld_ = false;
    aiming_ = false;
    bombsInFlight_ = 0;
    // These are weak pointers; the bomb sprites themselves belong to powerUpBatch_.
    flyingBombs_.clear();
}

// A camera move cut short must not leave the board zoomed by a shock.
void Physics_VorpelinWorld::stopCameraActions() {
    // Has to be asked before stopAllActions, which removes the action. The scale is put back
    // through the base class, since setScale here would apply its limits and shift the view.
    bool shaking = getActionByTag(kShockActionTag) != nullptr;
    stopAllActions();
    if (shaking) engine::Node::setScale(shockBaseScale_);
}

bool Physics_VorpelinWorld::isAllMarblesStop() {
    // With the shadow armed the clones do the rolling, so the hero is not asked and the clones
    // decide.
    bool parked = hero_->getActivePowerUp() == VorpelinHero::kShadow;
    if (!parked && !hero_->isStop()) return false;
    for (const auto& clone : clones_) {
        if (!clone->isStop()) return false;
    }
    // The board's marbles are plain Vorpelin (addVorpelin makes them): their rest test is
    // called directly, inline, rather than through the table.
    for (const auto& marble : marbles_) {
        if (!marble->Vorpelin::isStop()) return false;
    }
    return true;
}

bool Physics_VorpelinWorld::isReady() const {
    // The update is not scheduled before the first drop-in has ended, after a win or a death, or
    // while paused, so the last condition covers those times.
    return !busy_ && !running_ && !heroDead_ && isScheduled(kUpdateKey);
}

void Physics_VorpelinWorld::pause() {
    unscheduleUpdate();
    // A bomb flies by its own action, which stopping the board's update does not reach. A bomb
    // that has already gone locks to null and is skipped.
    for (const auto& bomb : flyingBombs_)
        if (auto node = bomb.lock()) node->pause();
}

void Physics_VorpelinWorld::resume() {
    // Must come before the held sequence goes on: startRemoveMarbleAnimation checks for a
    // scheduled update and would otherwise hold again.
    scheduleUpdate();
    for (const auto& bomb : flyingBombs_)
        if (auto node = bomb.lock()) node->resume();
    if (sequenceHeld_) {
        // Cleared before the call, because the call may set it again.
        sequenceHeld_ = false;
        startRemoveMarbleAnimation();
    }
}

void Physics_VorpelinWorld::gemCollectedAnimation(const std::shared_ptr<Gem>& gem) {
    int kind = gem->getKind();
    if (delegate_) delegate_->gameplayGemCollect(kind);
    auto label = engine::LabelBMFont::create("+" + std::to_string(Gem::valueOfKind(kind)),
                                             GlobalVariable::getInstance()->gemFont);
    // The gem's body is already destroyed by now; destroyActorBody has kept the sprite's position
    // for this.
    label->setPosition(gem->getPosition());
    addChild(label, 99);
    label->runAction(engine::sequence({engine::moveBy(0.5f, {0, 50}), engine::delayTime(0.3f),
                                       engine::fadeOut(0.3f), engine::removeSelf()}));
    gem->runAction(
        engine::sequence({engine::spawn({engine::fadeOut(0.2f), engine::scaleTo(0.2f, 3.0f)}),
                          engine::removeSelf()}));
}

void Physics_VorpelinWorld::removeNode(engine::Node& node) {
    node.removeFromParent();
}

// --- View ------------------------------------------------------------------------------------

// A board smaller than the window on an axis is centred on that axis; the gameplay screen's
// backdrop fills the bands beside it.
Vec2 Physics_VorpelinWorld::keepOnBoundary(Vec2 candidate) const {
    // At scale 0.5 a board of one column is 1524 * 0.5 = 762 wide, narrower than 1024, so x
    // becomes (1024 - 762) / 2 = 131. On a wider board x stays between 1024 - width and 0, which
    // leaves no gap at either side.
    const float s = getScale();
    const float width = boardExtent_.width * s;
    const float height = boardExtent_.height * s;
    Vec2 result = candidate;
    if (width <= kWindow.width) {
        result.x = (kWindow.width - width) / 2;
    } else if (candidate.x > 0) {
        result.x = 0;
    } else if (candidate.x + width < kWindow.width) {
        result.x = kWindow.width - width;
    }
    if (height <= kWindow.height) {
        result.y = (kWindow.height - height) / 2;
    } else if (candidate.y + height < kWindow.height) {
        result.y = kWindow.height - height;
    } else if (candidate.y > 0) {
        result.y = 0;
    }
    return result;
}

// As keepOnBoundary(clampIntoBoard(candidate)) with the pull onto the board written out, for the
// camera, which asks every frame. Per axis: window - extent >= 0 exactly when extent <= window
// (floats differ by 0 only when equal), and the pulled value is never above 0, so keeping it on
// the boundary can only centre it or stop it at the far edge.
Vec2 Physics_VorpelinWorld::boundedView(engine::Size extent, float scale, Vec2 candidate) {
    auto axis = [](float value, float size, float window) {
        // For 2 columns at scale 0.5 the size is 1274 and low is 1024 - 1274 = -250. A value of
        // -400 becomes -250, 50 becomes 0 and -100 stays.
        const float low = window - size;
        if (size <= window) return low / 2;
        const float pulled = value < low ? low : 0.0f < value ? 0.0f : value;
        return pulled + size < window ? low : pulled;
    };
    return {axis(candidate.x, extent.width * scale, kWindow.width),
            axis(candidate.y, extent.height * scale, kWindow.height)};
}

void Physics_VorpelinWorld::setScale(float scale, Vec2 focus) {
    // A scale outside the limits is ignored, not clamped, so a pinch that would pass a limit stops
    // just short of it.
    if (scale < kMinScale || scale > kMaxScale) return;
    const float old = getScale();
    if (scale == old) return;
    // The board point under the focus, taken before the zoom so that it stays there.
    const Vec2 n = convertToNodeSpace(focus);
    engine::Node::setScale(scale);
    const Vec2 position = getPosition();
    // With the anchor at (0, 0) a board point n moves by n times the change in scale, so the
    // position moves back by as much. For n = (400, 300) and 0.5 to 0.6 the shift is (-40, -30).
    Vec2 candidate(position.x - n.x * (scale - old), position.y - n.y * (scale - old));
    // An axis on which the shift would show space beyond the board keeps its old position;
    // keepOnBoundary then has the last word.
    if (candidate.x > 0 || candidate.x + boardExtent_.width * scale < kWindow.width) {
        candidate.x = position.x;
    }
    if (candidate.y > 0 || candidate.y + boardExtent_.height * scale < kWindow.height) {
        candidate.y = position.y;
    }
    setPosition(keepOnBoundary(candidate));
}

Vec2 Physics_VorpelinWorld::centredOn(Vec2 point) const {
    const Vec2 onScreen = convertToWorldSpace(point);
    const Vec2 centre(kWindow.width / 2, kWindow.height / 2);
    // Moves the board by the gap between the window's middle and the point's present place: a
    // point at screen x 700 shifts it by 512 - 700 = -188, before the limits apply.
    return boundedView(boardExtent_, getScale(), getPosition() + (centre - onScreen));
}

// Most frames of a shot leave the board where it is (the hero rests, or no step ran): the board
// is then not touched, so its kept transform stays valid. Only the same bits count as unchanged.
void Physics_VorpelinWorld::followWithCamera(Vec2 point) {
    const Vec2 target = centredOn(point);
    const Vec2 now = getPosition();
    if (!engine::sameBits(target, now)) setPosition(target);
}

void Physics_VorpelinWorld::setCenter(Vec2 point, bool animated, std::function<void()> callback) {
    // Worked out once at the start, so a change of scale during the move is not taken into
    // account.
    const Vec2 target = centredOn(point);
    if (!animated) {
        setPosition(target);
        if (callback) callback();
        return;
    }
    // Touches are refused until the move has ended; the action below gives them back.
    busy_ = true;
    runAction(engine::sequence(
        {engine::moveTo(kCameraMoveSeconds, target), engine::callFunc(guarded([this, callback] {
             // The saved-marble sequence and the drop-in consist of several moves and animations.
             // They hold busy_ across all of them, so a single move must not release it. The
             // callback comes after this, so it may set busy_ again.
             if (!sequenceHoldsBusy_) busy_ = false;
             if (callback) callback();
         }))}));
}

void Physics_VorpelinWorld::showDust() {
    dust_->setPosition(hero_->getPosition());
    dust_->resetSystem();
    dust_->setVisible(true);
    scheduleOnce(
        "hideDust", [this](float) { hideDust(); }, 1.0f);
}

void Physics_VorpelinWorld::hideDust() {
    dust_->setVisible(false);
}

void Physics_VorpelinWorld::shockAnimation() {
    // The scale is noted only when no shake is running. In the middle of one, getScale() might
    // give 0.48 for a board at 0.5, and the board would settle there.
    if (!getActionByTag(kShockActionTag)) shockBaseScale_ = getScale();
    stopActionByTag(kShockActionTag);
    const float s = shockBaseScale_;
    engine::Node::setScale(s);
    // A board at 0.5 goes to 0.48, then 0.52 and back to 0.5, in 0.3 seconds altogether.
    auto shock =
        engine::sequence({engine::scaleTo(0.1f, s - 0.02f), engine::scaleTo(0.1f, s + 0.02f),
                          engine::easeBackInOut(engine::scaleTo(0.1f, s))});
    shock->setTag(kShockActionTag);
    runAction(shock);
}

std::function<void()> Physics_VorpelinWorld::guarded(std::function<void()> callback) {
    // The wrapped callbacks capture a plain this. The weak pointer skips them once the board is
    // gone, and the lock keeps the board alive while one runs.
    std::weak_ptr<engine::Node> weakSelf = weak_from_this();
    return [weakSelf, callback = std::move(callback)] {
        if (auto alive = weakSelf.lock()) callback();
    };
}

// --- Touches -----------------------------------------------------------------------------------

void Physics_VorpelinWorld::onTouchesBegan(const engine::Touches& touches) {
    // Set even when the touch is refused below, since update() uses it to stop the camera from
    // following.
    touchDown_ = true;
    if (busy_ || running_ || touches.empty() || !hero_) return;
    if (hero_->isTouched(touches.front()->getLocation(), getScale())) startAiming();
}

// A touch that lifts without moving cancels: the drag starts on the hero itself.
void Physics_VorpelinWorld::startAiming() {
    aiming_ = true;
    // The distance is 0 until the finger moves, and releaseShot refuses 50 or less.
    aimPoint_ = hero_->getPosition();
}

void Physics_VorpelinWorld::onTouchesMoved(const engine::Touches& touches) {
    if (busy_ || touches.empty()) return;
    // An aim that has begun owns the touch, so it cannot turn into a pan or a pinch. Both of those
    // stay possible while a shot runs.
    if (aiming_) {
        aimAt(convertToNodeSpace(touches.front()->getLocation()));
    } else if (touches.size() == 2) {
        pinch(*touches[0], *touches[1]);
    } else if (touches.size() == 1) {
        pan(*touches[0]);
    }
}

void Physics_VorpelinWorld::aimAt(Vec2 layerPoint) {
    aimPoint_ = layerPoint;
    const Vec2 h = hero_->getPosition();
    const float b = aimPoint_.distance(h);
    // Close to the hero the arrow keeps its last state; releaseShot uses the same limit, so such a
    // drag would not shoot.
    if (b > 50) {
        // Angle at the hero between +x and the drag, from the triangle h, aim, h + (120, 0).
        const float c = 120;
        const float a = aimPoint_.distance(h + Vec2(c, 0));
        // Law of cosines, with b the drag, c the fixed side and a the side opposite the hero.
        // Rounding can take the quotient slightly past 1 or -1, where acos gives NaN, hence the
        // clamp.
        const float cosine = std::clamp((b * b + c * c - a * a) / (2 * b * c), -1.0f, 1.0f);
        const float alpha = engine::radiansToDegrees(std::acos(cosine));
        // acos cannot tell above from below, so the side of the hero decides the sign. A drag
        // straight up has alpha 90 and gives 90, one straight down gives -90.
        hero_->rotateArrow(aimPoint_.y >= h.y ? 180 - alpha : alpha - 180);
        // A drag of 100 gives length 2, one of 250 gives 3, and from 400 on it stays at 5.
        hero_->setLengthArrow(std::min(5, int(b / 100 + 1)));
    }
    if (guideActive_) {
        // The same division as in releaseShot, so that the preview starts with the velocity of the
        // real shot.
        const Vec2 v = (h - aimPoint_) / 3;
        createGuideArrow(v.x, v.y);
    }
}

void Physics_VorpelinWorld::pinch(const engine::Touch& first, const engine::Touch& second) {
    auto truncatedDistance = [](Vec2 p, Vec2 q) {
        float dx = std::trunc(p.x - q.x);
        float dy = std::trunc(p.y - q.y);
        return std::sqrt(dx * dx + dy * dy);
    };
    float now = truncatedDistance(first.getLocation(), second.getLocation());
    float before = truncatedDistance(first.getPreviousLocation(), second.getPreviousLocation());
    // 400 points of change in finger distance make 1.0 of scale, so spreading the fingers by 40
    // adds 0.1. The middle between the fingers stays in place as far as the board's edges allow.
    setScale(getScale() + (now - before) / 400, (first.getLocation() + second.getLocation()) / 2);
}

void Physics_VorpelinWorld::pan(const engine::Touch& touch) {
    const float s = getScale();
    Vec2 position = getPosition();
    const Vec2 moved = position + touch.getDelta();
    // Each axis is judged alone, so a drag along an edge still slides in the other direction. On
    // an axis where the board is narrower than the window the condition cannot hold, and the board
    // stays centred.
    if (!(moved.x > 0 || moved.x + boardExtent_.width * s < kWindow.width)) position.x = moved.x;
    if (!(moved.y > 0 || moved.y + boardExtent_.height * s < kWindow.height)) position.y = moved.y;
    setPosition(position);
}

void Physics_VorpelinWorld::onTouchesEnded(const engine::Touches& /*touches*/) {
    // Done before the checks, so the dots vanish however the touch ends.
    removeGuideArrow();
    touchDown_ = false;
    if (busy_) {
        // The finger that aimed is gone; a later drag from elsewhere must not shoot.
        aiming_ = false;
        return;
    }
    if (!running_ && aiming_) {
        // releaseShot may refuse a short drag; the aim is over in either case.
        releaseShot();
        aiming_ = false;
    } else if (running_) {
        // During a shot, lifting the finger sets off an armed bomb, and the camera goes back to
        // the ball it was following.
        dropArmedBomb();
        bool followClone = hero_->getActivePowerUp() == VorpelinHero::kShadow && !clones_.empty();
        setCenter(followClone ? clones_.front()->getPosition() : hero_->getPosition(), true);
    }
}

bool Physics_VorpelinWorld::dropArmedBomb() {
    if (!running_ || hero_->getActivePowerUp() != VorpelinHero::kBom) return false;
    // Recorded while the bomb is still armed and before it has any effect, with the frame in which
    // it was dropped.
    recordInput(ReplayInput::of(ReplayInput::Kind::Bomb, frames_));
    // Disarmed before the drop, so a second touch in the same shot does not drop another bomb.
    hero_->setActivePowerUp(VorpelinHero::kNone);
    dropBom(hero_->getPosition());
    return true;
}

bool Physics_VorpelinWorld::releaseAt(Vec2 aimPoint) {
    // Takes the same path as a lifted finger but needs no touch before it. The result is false
    // when the board was not ready or the drag was 50 points or less.
    if (!isReady()) return false;
    aimPoint_ = aimPoint;
    releaseShot();
    aiming_ = false;
    return running_;
}

void Physics_VorpelinWorld::releaseShot() {
    const Vec2 h = hero_->getPosition();
    const float d = h.distance(aimPoint_);
    if (d <= 50) return;
    // Recorded after the length check, so refused drags leave no entry.
    ReplayInput shot = ReplayInput::of(ReplayInput::Kind::Shot, frames_);
    shot.aim = aimPoint_;
    shot.drag = h - aimPoint_;
    recordInput(shot);
    if (d > 200) showDust();
    // The shot goes against the drag at a third of its length: with the hero at (500, 400) and the
    // release at (350, 400) it is (50, 0).
    const Vec2 v = (h - aimPoint_) / 3;
    hero_->startRunning(v.x, v.y);
    hero_->getStartMarker()->setVisible(false);
    // Set before the delegate is called, so that isRunning() is already true inside gameplayShoot.
    running_ = true;
    if (delegate_) delegate_->gameplayShoot();
    const int powerUp = hero_->getActivePowerUp();
    // The clone starts from the hero's place with the same velocity.
    if (powerUp == VorpelinHero::kShadow) createHeroClone(v.x, v.y);
    if (powerUp != VorpelinHero::kNone && delegate_) delegate_->gameplayPowerUpUsed(powerUp);
}

// --- Shooting guide ------------------------------------------------------------------------------

void Physics_VorpelinWorld::removeGuideArrow() {
    guideWorld_->ClearForces();
    for (b2Body* body = guideWorld_->GetBodyList(); body; body = body->GetNext()) {
        body->SetLinearVelocity(b2Vec2(0, 0));
        body->SetAngularVelocity(0);
        auto* actor = dynamic_cast<engine::PhysicsSprite*>(physics::bodyActor(body));
        if (actor && actor->getB2Body()) {
            body->SetTransform(actor->getB2Body()->GetPosition(), actor->getB2Body()->GetAngle());
        }
    }
    dotBatch_->setVisible(false);
}

void Physics_VorpelinWorld::createGuideArrow(float vx, float vy) {
    if (!guideActive_) return;
    // Brings the copies up to date first; this also hides the dots, which are shown again below.
    removeGuideArrow();
    b2Body* copy = hero_->getSimulationBody();
    b2Body* real = hero_->getB2Body();
    // Without the hero's own body or its copy there is nothing to preview, and the dots stay
    // hidden.
    if (!copy || !real) return;
    copy->SetTransform(real->GetPosition(), real->GetAngle());
    copy->SetLinearVelocity(b2Vec2(vx, vy));
    copy->SetAwake(true);
    for (const auto& dot : dots_) {
        // One step for each dot, so the dots lie 0.01 seconds apart and sit wider where the ball
        // is fast. The real world is not stepped.
        guideWorld_->Step(0.01f, kVelocityIterations, kPositionIterations);
        dot->setPosition(physics::toPoints(copy->GetPosition()));
    }
    dotBatch_->setVisible(true);
}

// --- Contacts ------------------------------------------------------------------------------------

void Physics_VorpelinWorld::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    // Box2D does not promise which fixture comes first, so both are tried. When two marbles touch,
    // both calls run and both return early, as a marble is neither gem, pit nor surface.
    if (physics::fixtureTag(a) == FixtureTag::Marble) onMarbleContact(a, b, true);
    if (physics::fixtureTag(b) == FixtureTag::Marble) onMarbleContact(b, a, true);
}

void Physics_VorpelinWorld::EndContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (physics::fixtureTag(a) == FixtureTag::Marble) onMarbleContact(a, b, false);
    if (physics::fixtureTag(b) == FixtureTag::Marble) onMarbleContact(b, a, false);
}

void Physics_VorpelinWorld::onMarbleContact(b2Fixture* marbleFixture, b2Fixture* other,
                                            bool begin) {
    // Runs inside a physics step, so it may change lists and start animations but must not create
    // or destroy bodies.
    const FixtureTag tag = physics::fixtureTag(other);
    // Most contacts are bumps, which this listener leaves to PostSolve.
    if (tag != FixtureTag::Gem && tag != FixtureTag::Pit && !isSurfaceTag(tag)) return;
    auto* marble = actorOf<Vorpelin>(marbleFixture);
    if (!marble) return;
    if (tag == FixtureTag::Gem) {
        // The end of a gem contact needs nothing, since the gem has left gems_ by then.
        if (begin) takeGem(actorOf<Gem>(other));
        return;
    }
    if (begin) {
        // The marble's contact list is brought up to date before isStillInPitHell is asked further
        // down.
        marble->addContactFixture(other);
    } else {
        marble->removeContactFixture(other);
    }
    // Clones are of the hero's class too, so the pit reacts to them as well; plain marbles stop
    // here.
    if (tag != FixtureTag::Pit || typeid(*marble) != typeid(VorpelinHero)) return;
    auto* pit = actorOf<PitHell>(other);
    if (!pit) return;
    // The pit panics when the hero is inside and calms down once the hero is in no pit at all, so
    // leaving one of two touching pits does not calm it.
    if (begin && marble->isStillInPitHell()) pit->runPanicAnimation();
    if (!begin && !marble->isStillInPitHell()) pit->runAnimation();
}

// Once per gem, however many marbles or fixtures touch it within the same steps.
void Physics_VorpelinWorld::takeGem(Gem* gem) {
    auto it = std::find_if(gems_.begin(), gems_.end(),
                           [gem](const std::shared_ptr<Gem>& g) { return g.get() == gem; });
    // A gem that was already taken, or a null one, is not in the list. Moving it to collectedGems_
    // here is what makes it count once; its body goes after the step.
    if (it == gems_.end()) return;
    collectedGems_.push_back(*it);
    gems_.erase(it);
    sound().playCoin();
}

void Physics_VorpelinWorld::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    // Both the hero and the power-up are checked, so clones and other marbles keep bumping into
    // obstacles.
    auto passesThrough = [this](b2Fixture* marble, b2Fixture* other) {
        return physics::fixtureTag(marble) == FixtureTag::Marble &&
               physics::fixtureTag(other) == FixtureTag::Obstacle && hero_ &&
               physics::bodyActor(marble->GetBody()) == hero_.get() &&
               hero_->getActivePowerUp() == VorpelinHero::kInvisible;
    };
    // Disabling a contact lasts for one step. Box2D asks again in the next one, so the hero turns
    // solid as soon as the power-up ends.
    if (passesThrough(a, b) || passesThrough(b, a)) contact->SetEnabled(false);
}

void Physics_VorpelinWorld::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    const FixtureTag a = physics::fixtureTag(contact->GetFixtureA());
    const FixtureTag b = physics::fixtureTag(contact->GetFixtureB());
    if (a == FixtureTag::None || b == FixtureTag::None) return;
    // Only the first contact point is weighed; a flat hit with two points counts by one of them.
    const float strength = impulse->normalImpulses[0];
    const bool obstacleHit =
        (a == FixtureTag::Obstacle && (b == FixtureTag::Marble || b == FixtureTag::Obstacle)) ||
        (b == FixtureTag::Obstacle && a == FixtureTag::Marble);
    if (obstacleHit && strength >= 1.0f) sound().playMarbleHitObstacle(strength);
    if (a == FixtureTag::Marble && b == FixtureTag::Marble && strength > 0.2f) {
        // Stops at the first hero found, so when the hero and a clone collide one of them changes
        // its face.
        for (b2Fixture* f : {contact->GetFixtureA(), contact->GetFixtureB()}) {
            if (auto* hero = actorOf<VorpelinHero>(f)) {
                hero->expressionAngry();
                break;
            }
        }
        sound().playMarbleHitMarble();
    }
    if (strength >= 350) sound().vibrate();
}

// --- Saved marbles
// ---------------------------------------------------------------------------------

void Physics_VorpelinWorld::removeOutsideMarbles() {
    busy_ = true;
    // Keeps busy_ set through the camera moves of the whole sequence.
    sequenceHoldsBusy_ = true;
    marblesToRemove_.clear();
    // Marbles in a pit stay in front, the rest are saved. With A and C in a pit, B and D outside,
    // marbles_ keeps A, C and B, D are to leave. The stable order makes the order of the saved
    // values repeatable.
    auto out = std::stable_partition(marbles_.begin(), marbles_.end(),
                                     [](const auto& m) { return m->isStillInPitHell(); });
    marblesToRemove_.assign(out, marbles_.end());
    marbles_.erase(out, marbles_.end());
    if (!marblesToRemove_.empty()) hero_->expressionHappy();
    startRemoveMarbleAnimation();
}

// The last saved in list order leaves first.
void Physics_VorpelinWorld::startRemoveMarbleAnimation() {
    // Paused by the owner's dialog: the next marble (or the win) waits for resume().
    if (!isScheduled(kUpdateKey)) {
        sequenceHeld_ = true;
        return;
    }
    if (marblesToRemove_.empty()) {
        finishRemoveMarbleAnimation();
        return;
    }
    auto marble = marblesToRemove_.back();
    marblesToRemove_.pop_back();
    // The marble is in no list from here on, so the callback holds it.
    setCenter(marble->getPosition(), true, [this, marble] { removeAnimation(marble); });
}

void Physics_VorpelinWorld::removeAnimation(const std::shared_ptr<Vorpelin>& marble) {
    sound().playMarbleYipi();
    const long value = Entity_Marble::valueOfType(marble->getType());
    const Vec2 at = marble->getPosition();
    auto label = engine::LabelBMFont::create("+" + std::to_string(value),
                                             GlobalVariable::getInstance()->scoreFont);
    label->setPosition(at.x, at.y + 30);
    addChild(label, 2);
    label->runAction(
        engine::sequence({engine::spawn({engine::moveBy(0.5f, {0, 100}), engine::scaleTo(0.5f, 2)}),
                          engine::fadeOut(0.3f), engine::removeSelf()}));
    // The shadow would stay lying on the ground while the marble rises, so it goes first.
    if (auto shadow = marble->getShadow()) {
        shadow->setVisible(false);
        std::erase(shadows_, shadow);
        shadow->removeFromParent();
    }
    if (recording_) recording_->saved.push_back(value);
    if (delegate_) delegate_->gameplayMarbleOutside(value, at);
    // From the batch to the board itself, where resetAll looks for marbles still in flight.
    moveNodeTo(*marble, *this, 1);
    marble->getWing()->setVisible(true);
    // The marble has left the game, so later previews must not bounce off its copy. Its real body
    // stays until removeMarble.
    destroyGuideCopy(*marble);
    if (marble->getExpression()) marble->getExpression()->setVisible(false);
    marble->runAction(
        engine::sequence({engine::moveBy(0.5f, {0, 100}), engine::callFunc(guarded([this, marble] {
                              removeMarble(marble);
                              startRemoveMarbleAnimation();
                          }))}));
    sound().playCoin(3);
}

void Physics_VorpelinWorld::removeMarble(const std::shared_ptr<Vorpelin>& marble) {
    if (marble->getExpression()) marble->getExpression()->removeFromParent();
    destroyActorBody(*marble);
    marble->removeFromParent();
}

void Physics_VorpelinWorld::finishRemoveMarbleAnimation() {
    // Runs after every shot the hero survives, also when none was saved. The move back to the hero
    // sets busy_ again until the camera has arrived.
    busy_ = false;
    sequenceHoldsBusy_ = false;
    hero_->expressionIdle();
    setCenter(hero_->getPosition(), true);
    // An empty list means the level is won. Stopping the updates keeps the board from taking
    // another shot.
    if (marbles_.empty()) {
        running_ = false;
        unscheduleUpdate();
        // The recording is closed before the delegate hears of the win, so the delegate finds it
        // complete.
        recordEnd(true);
        if (delegate_) delegate_->gameplaySuccess(nullptr);
    }
    // Tested again, since the delegate may have been taken away during gameplaySuccess.
    if (delegate_) delegate_->gameplayYippieEnd();
}

void Physics_VorpelinWorld::deadExpressionFinish() {
    // Closes the recording as lost for now; a revive opens it again.
    recordEnd(false);
    if (!delegate_) return;
    delegate_->gameplayEndAnimation();
    delegate_->gameplayFailed(nullptr);
}

// --- Drop-in
// -----------------------------------------------------------------------------------------

void Physics_VorpelinWorld::reviveHero() {
    // The first drop-in of a level comes through here as well. A revive after a death is the
    // player's choice and therefore an input to record, and it reopens a recording that the death
    // had closed.
    if (heroDead_) {
        recordInput(ReplayInput::of(ReplayInput::Kind::Revive, frames_));
        if (recording_) recording_->ended = false;
    }
    busy_ = true;
    // Held through the whole drop-in: camera move, shrinking target, falling hero. reviveHeroEnd
    // lets go of it.
    sequenceHoldsBusy_ = true;
    if (delegate_) delegate_->gameplayStartAnimation();
    hero_->setVisible(false);
    hero_->setPosition(level_->start);
    // Speed left over from the last shot would otherwise carry the hero away from the start.
    if (b2Body* body = hero_->getB2Body()) {
        body->SetLinearVelocity(b2Vec2(0, 0));
        body->SetAngularVelocity(0);
    }
    setCenter(level_->start, true, [this] { reviveHeroStart(); });
}

void Physics_VorpelinWorld::reviveHeroStart() {
    if (delegate_) delegate_->gameplayReviveHeroStart();
    hero_->expressionIdle();
    reviveTarget_->setVisible(true);
    reviveTarget_->setScale(1.2f);
    reviveTarget_->runAction(
        engine::sequence({engine::easeBackInOut(engine::scaleTo(0.3f, 1.0f)),
                          engine::callFunc(guarded([this] { reviveMarkFinish(); }))}));
}

void Physics_VorpelinWorld::reviveMarkFinish() {
    reviveTarget_->setVisible(false);
    hero_->setVisible(true);
    // Shrinking from ten times the size to normal in half a second looks like a fall onto the
    // board.
    hero_->setScale(10);
    hero_->runAction(engine::sequence(
        {engine::scaleTo(0.5f, 1.0f), engine::callFunc(guarded([this] { reviveHeroEnd(); }))}));
}

void Physics_VorpelinWorld::reviveHeroEnd() {
    showDust();
    sound().playMarbleFall();
    busy_ = false;
    sequenceHoldsBusy_ = false;
    hero_->setPosition(level_->start);
    hero_->getStartMarker()->setVisible(true);
    shockAnimation();
    // Time left over from before the drop-in must not turn into a step of the new shot.
    accumulator_ = 0;
    // Has to come before removeOutsideMarbles, which holds its sequence while no update is
    // scheduled.
    scheduleUpdate();
    if (heroDead_) {
        // The marbles that were outside a pit when the hero died are saved now; this sets busy_
        // again.
        removeOutsideMarbles();
        heroDead_ = false;
    }
    if (delegate_) {
        delegate_->gameplayEndAnimation();
        delegate_->gameplayReviveHeroEnd();
    }
}

// --- Power-ups
// ---------------------------------------------------------------------------------------

void Physics_VorpelinWorld::usePowerUp(int id) {
    ReplayInput input = ReplayInput::of(ReplayInput::Kind::PowerUp, frames_);
    input.powerUp = id;
    recordInput(input);
    busy_ = true;
    sound().playPowerUp();
    powerUpParticle_->setPosition(hero_->getPosition());
    powerUpParticle_->resetSystem();
    powerUpParticle_->setVisible(true);
    darkOverlay_->setVisible(true);
    scheduleOnce(
        kHideParticleKey, [this](float) { hideParticlePowerUp(); }, 1.0f);
    hero_->setActivePowerUp(id);
    // The magnet changes the body at once, so the guide already shows the larger ball while
    // aiming.
    if (id == VorpelinHero::kMagnet) createBigHeroBody(hero_->getPosition());
}

void Physics_VorpelinWorld::hideParticlePowerUp() {
    powerUpParticle_->setVisible(false);
    darkOverlay_->setVisible(false);
    busy_ = false;
}

void Physics_VorpelinWorld::createBigHeroBody(Vec2 point) {
    destroyActorBody(*hero_);
    // The full width as radius doubles the size, which makes the area 4 times as large; with
    // density 20 instead of 1 the mass is 80 times the normal one.
    b2Body* body = makeHeroBody(point, hero_->getContentSize().width, 20);
    hero_->setB2Body(body);
    hero_->setPTMRatio(physics::kPointsPerMetre);
    physics::setBodyActor(body, hero_.get());
    if (guideActive_) {
        // The old copy still has the small shape, so it is replaced together with the body.
        destroyGuideCopy(*hero_);
        hero_->setSimulationBody(makeGuideCopy(body, hero_.get()));
    }
}

void Physics_VorpelinWorld::removeBigHeroBody(Vec2 point) {
    b2Body* big = hero_->getB2Body();
    // Read before the body goes, so the hero rolls on at the same speed as a small ball.
    // createHeroBody also makes the new guide copy when the guide is on.
    const b2Vec2 velocity = big ? big->GetLinearVelocity() : b2Vec2(0, 0);
    destroyActorBody(*hero_);
    destroyGuideCopy(*hero_);
    createHeroBody(point);
    hero_->getB2Body()->SetLinearVelocity(velocity);
}

void Physics_VorpelinWorld::heroRemovePowerUp(int powerUp) {
    // The magnet is the one power-up that swaps the body; the others leave nothing to undo here.
    if (powerUp == VorpelinHero::kMagnet) removeBigHeroBody(hero_->getPosition());
}

void Physics_VorpelinWorld::createHeroClone(float vx, float vy) {
    auto clone = VorpelinHero::createWithSpriteFrameName("marble_shadow.png");
    // Clones are kept in clones_, not in marbles_, so they are not saved or scored. endShot
    // removes them when the shot is over.
    clone->setClone(true);
    b2Body* body = makeHeroBody(hero_->getPosition(), clone->getContentSize().width / 2, 1);
    clone->setB2Body(body);
    clone->setPTMRatio(physics::kPointsPerMetre);
    physics::setBodyActor(body, clone.get());
    clones_.push_back(clone);
    addChild(clone, 0);
    clone->getStartMarker()->setVisible(false);
    clone->getHeroShadow()->setVisible(false);
    clone->startRunning(vx, vy);
}

void Physics_VorpelinWorld::dropBom(Vec2 point) {
    // Counted from the drop, so update() does not end the shot during the bomb's 0.6 seconds in
    // the air.
    ++bombsInFlight_;
    auto bomb = engine::Sprite::createWithSpriteFrameName("bom_1.png");
    bomb->setPosition(point);
    powerUpBatch_->addChild(bomb);
    flyingBombs_.push_back(bomb);
    bomb->runAction(
        engine::sequence({engine::moveBy(0.3f, {0, 100}), engine::moveBy(0.3f, {0, -100}),
                          engine::callFuncN([weak = std::weak_ptr<engine::Node>(weak_from_this()),
                                             this](engine::Node& node) {
                              if (weak.lock()) explosion(node);
                          })}));
}

void Physics_VorpelinWorld::explosion(engine::Node& bomb) {
    // endSequences may already have set the count to 0, and it must not go below that.
    if (bombsInFlight_ > 0) --bombsInFlight_;
    std::erase_if(flyingBombs_, [&bomb](const std::weak_ptr<engine::Node>& flying) {
        auto node = flying.lock();
        return !node || node.get() == &bomb;
    });
    sound().vibrate();
    sound().playExplosion();
    shockAnimation();
    // Read before the bomb is removed; both the flash and the blast start from here.
    const Vec2 at = bomb.getPosition();
    bomb.removeFromParent();
    auto blow = engine::Sprite::createWithSpriteFrameName("blow_1.png");
    blow->setPosition(at);
    powerUpBatch_->addChild(blow);
    std::vector<std::string> frames;
    for (int n = 1; n <= 7; ++n) frames.push_back("blow_" + std::to_string(n) + ".png");
    // Seven pictures of 0.15 seconds take 1.05 seconds, and the delegate hears of the blast after
    // that. The impulses below act at once.
    blow->runAction(
        engine::sequence({engine::animate(engine::Animation::fromFrameNames(frames, 0.15f)),
                          engine::callFuncN([weak = std::weak_ptr<engine::Node>(weak_from_this()),
                                             this](engine::Node& node) {
                              if (weak.lock()) explosionFinish(node);
                          })}));
    const b2Vec2 centre = physics::toMetres(at);
    for (const auto& obstacle : obstacles_) {
        int kind = obstacle->getKind();
        if (kind == 1 || kind == 2 || kind == 3 || kind == 7 || !obstacle->getB2Body()) continue;
        applyExplosionImpulse(centre, obstacle->getB2Body()->GetPosition(), obstacle->getB2Body());
    }
    for (const auto& marble : marbles_) {
        if (b2Body* body = marble->getB2Body())
            applyExplosionImpulse(centre, body->GetPosition(), body);
    }
    if (b2Body* body = hero_->getB2Body()) applyExplosionImpulse(centre, body->GetPosition(), body);
}

void Physics_VorpelinWorld::applyExplosionImpulse(b2Vec2 centre, b2Vec2 point, b2Body* body) {
    const b2Vec2 d = point - centre;
    const float r = d.Length();
    // A body right on the bomb has no direction to be pushed in, and the division would blow up.
    if (r < 0x1p-23f) return;
    // The push falls with the square of the distance: 80 at 10 metres, 20 at 20. For d = (6, 8), r
    // is 10 and the impulse (48, 64).
    const float strength = 8000 / (r * r);
    body->ApplyLinearImpulse(b2Vec2(strength * d.x / r, strength * d.y / r), point, true);
}

void Physics_VorpelinWorld::explosionFinish(engine::Node& blow) {
    blow.removeFromParent();
    if (delegate_) delegate_->gameplayBomBlow();
}

// --- Bodies and teardown
// -------------------------------------------------------------------------------

// Box2D ends the body's live contacts as it destroys it; the tags stay on until then so that
// the actors drop those pits and surfaces from their contact lists.
void Physics_VorpelinWorld::destroyBody(b2Body* body) {
    if (!body) return;
    body->GetWorld()->DestroyBody(body);
}

void Physics_VorpelinWorld::destroyActorBody(engine::PhysicsSprite& actor) {
    b2Body* body = actor.getB2Body();
    // An actor whose body is already gone is left as it is.
    if (!body) return;
    // The sprite keeps its place once its body is gone.
    const Vec2 at = actor.getPosition();
    const float angle = actor.getRotation();
    destroyBody(body);
    // The pointer is cleared before the position is set, so the sprite no longer reaches for the
    // destroyed body.
    actor.setB2Body(nullptr);
    actor.setPosition(at);
    actor.setRotation(angle);
}

void Physics_VorpelinWorld::destroyGuideCopy(Vorpelin& marble) {
    if (b2Body* copy = marble.getSimulationBody()) {
        guideWorld_->DestroyBody(copy);
        marble.setSimulationBody(nullptr);
    }
}

void Physics_VorpelinWorld::resetAll() {
    // Teardown is not play: no surface effects, pit animations or sounds from it.
    world_->SetContactListener(nullptr);
    endSequences();
    // A marble between two steps of the saved-marble sequence is owned only by the nodes
    // cleared below; every actor with a body lives until its body is gone.
    std::vector<std::shared_ptr<engine::Node>> bodyOwners;
    // Collected before the first node is removed, and held until the function returns.
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext())
        if (engine::Node* actor = physics::bodyActor(body)) bodyOwners.push_back(actor->self());
    while (b2Body* body = guideWorld_->GetBodyList()) guideWorld_->DestroyBody(body);
    destroyBody(ground_);
    ground_ = nullptr;
    auto dropActor = [this](engine::PhysicsSprite& actor) {
        destroyActorBody(actor);
        actor.removeFromParent();
    };
    if (hero_) {
        // The loop above has already destroyed the guide bodies. The pointers are just cleared
        // here and below; destroying them again would free them twice.
        hero_->setSimulationBody(nullptr);
        dropActor(*hero_);
        hero_.reset();
    }
    for (auto it = clones_.rbegin(); it != clones_.rend(); ++it) dropActor(**it);
    clones_.clear();
    // A saved marble on its way up belongs to the layer, not to a list.
    const auto children = getChildren();
    // Walks a copy of the child list, because dropActor removes nodes from the list itself.
    for (const auto& child : children) {
        if (auto* flying = dynamic_cast<Vorpelin*>(child.get())) dropActor(*flying);
    }
    for (const auto& marble : marbles_) {
        marble->setSimulationBody(nullptr);
        dropActor(*marble);
    }
    for (const auto& marble : marblesToRemove_) {
        marble->setSimulationBody(nullptr);
        dropActor(*marble);
    }
    marbles_.clear();
    marblesToRemove_.clear();
    for (const auto& shadow : shadows_) shadow->removeFromParent();
    shadows_.clear();
    marbleBatch_->removeAllChildren();
    for (auto it = pits_.rbegin(); it != pits_.rend(); ++it) {
        (*it)->getUnderlay()->stopAllActions();
        (*it)->getUnderlay()->removeFromParent();
        dropActor(**it);
    }
    pits_.clear();
    for (const auto& obstacle : obstacles_) {
        obstacle->setSimulationBody(nullptr);
        dropActor(*obstacle);
    }
    obstacles_.clear();
    terrainBatch_->removeAllChildren();
    for (const auto& gem : gems_) dropActor(*gem);
    // Gems touched in the last step that update() has not yet collected still have their bodies.
    for (const auto& gem : collectedGems_) dropActor(*gem);
    gems_.clear();
    collectedGems_.clear();
    gemBatch_->removeAllChildren();
    powerUpBatch_->removeAllChildren();
    // Bodies of saved marbles still in flight and anything else left behind.
    while (b2Body* body = world_->GetBodyList()) {
        if (auto* actor = dynamic_cast<engine::PhysicsSprite*>(physics::bodyActor(body))) {
            // The actor may outlive its body, so it must not keep the pointer.
            actor->setB2Body(nullptr);
        }
        destroyBody(body);
    }
    world_->ClearForces();
    running_ = false;
    // The bodies are gone, so the contacts of a board filled again count as play once more.
    world_->SetContactListener(this);
}

// --- Recording -----------------------------------------------------------------------------------

void Physics_VorpelinWorld::recordInput(const ReplayInput& input) {
    if (recording_) recording_->inputs.push_back(input);
}

void Physics_VorpelinWorld::recordChallengeTouch(int turn, long turnFrame, float target, bool hit) {
    ReplayInput touch = ReplayInput::of(ReplayInput::Kind::ChallengeTouch, frames_);
    touch.turn = turn;
    touch.turnFrame = turnFrame;
    touch.target = target;
    touch.hit = hit;
    // Just recorded: the touch changes nothing on the board.
    recordInput(touch);
}

void Physics_VorpelinWorld::closeRecording() {
    // A recording that already has an end keeps it, whether won or lost.
    if (!recording_ || recording_->ended) return;
    recordEnd(false);
    // Must follow recordEnd, which sets quit to false.
    recording_->quit = true;
}

// May run more than once for a recording: a revive reopens it, and the next end overwrites these
// values.
void Physics_VorpelinWorld::recordEnd(bool won) {
    if (!recording_) return;
    recording_->ended = true;
    recording_->won = won;
    recording_->quit = false;
    recording_->endFrame = frames_;
    recording_->finalHash = stateHash(recording_->score(), recording_->saved);
}

namespace {

struct Fnv1a {
    uint64_t hash = 14695981039346656037ull;
    void mix(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Each byte is mixed in before the multiplication, which is the FNV-1a order; unsigned
        // overflow wraps and is intended.
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    template <class T>
    void value(T v) {
        mix(&v, sizeof v);
    }
    void text(const std::string& s) {
        // The length goes in first, so that "ab" followed by "c" does not hash like "a" followed
        // by "bc".
        value(uint64_t(s.size()));
        mix(s.data(), s.size());
    }
    void point(Vec2 p) {
        value(p.x);
        value(p.y);
    }
};

}  // namespace

// Tells whether two boards are the same for a replay: board revision, Box2D version, stage and
// level data. Gems are not part of it. The order of the fields and their widths belong to the
// result, so a change to either gives every board a new fingerprint.
uint64_t Physics_VorpelinWorld::boardFingerprint() const {
    Fnv1a fnv;
    // The casts fix the number of bytes hashed, whatever the size of the source type.
    fnv.value(int32_t(kBoardRevision));
    fnv.value(int32_t(b2_version.major));
    fnv.value(int32_t(b2_version.minor));
    fnv.value(int32_t(b2_version.revision));
    fnv.text(stageFolder_);
    fnv.value(int32_t(level_->row));
    fnv.value(int32_t(level_->column));
    fnv.point(level_->start);
    for (const Entity_Pit& pit : level_->pits) {
        fnv.text(pit.name);
        fnv.point(pit.position);
        fnv.value(pit.rotation);
    }
    for (const Entity_Obstacle& obstacle : level_->obstacles) {
        fnv.text(obstacle.name);
        fnv.point(obstacle.position);
        fnv.value(obstacle.rotation);
    }
    for (const Entity_Marble& marble : level_->marbles) {
        fnv.value(int32_t(marble.type));
        fnv.point(marble.position);
    }
    return fnv.hash;
}

// FNV-1a over the exact bits: a replay that differs in the last bit of a velocity differs here.
uint64_t Physics_VorpelinWorld::stateHash(int score, const std::vector<long>& saved) const {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    // Covers the real world alone, in list order, so two boards match only if their bodies were
    // also created in the same order.
    for (const b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        const float values[] = {
            body->GetPosition().x,       body->GetPosition().y,       body->GetAngle(),
            body->GetLinearVelocity().x, body->GetLinearVelocity().y, body->GetAngularVelocity()};
        mix(values, sizeof values);
    }
    const int64_t score64 = score;
    mix(&score64, sizeof score64);
    for (long value : saved) {
        // long has 32 or 64 bits depending on the platform; widening gives the same bytes for
        // both.
        const int64_t value64 = value;
        mix(&value64, sizeof value64);
    }
    return hash;
}
