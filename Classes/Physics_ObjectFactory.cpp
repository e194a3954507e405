/*
 * Builds sprites together with their Box2D bodies and ties each pair both ways: the sprite gets
 * the body, and the body's user data gets a raw pointer to the sprite. The marble's circle is made
 * here, while pits, obstacles and gems get their shapes by name from Physics_PELoader. The body
 * does not own its sprite, so the caller must keep the returned pointer for as long as the body's
 * actor may be used. Random scattering goes through createGem like any single gem.
 */
#include "Physics_ObjectFactory.h"

#include "Function.h"
#include "Gem.h"
#include "GlobalVariable.h"
#include "Obstacle.h"
#include "Physics_Box2DCompat.h"
#include "Physics_PELoader.h"
#include "PitHell.h"
#include "Vorpelin.h"
#include "engine/Log.h"

using physics::FixtureTag;

const Physics_ObjectFactory::MarbleValues* Physics_ObjectFactory::marbleValues(int type) {
    static constexpr MarbleValues kTypes[] = {
        {"marble_1.png", 1.0f, 1.0f, 1.0f},
        {"marble_2.png", 0.5f, 0.5f, 1.0f},
        {"marble_3.png", 2.0f, 2.0f, 1.0f},
    };
    // Types count from 1 and the table from 0, so type 2 reads kTypes[1]; other types give null.
    return type >= 1 && type <= 3 ? &kTypes[type - 1] : nullptr;
}

std::shared_ptr<Vorpelin> Physics_ObjectFactory::createVorpelin(int type, b2World* world,
                                                                engine::Vec2 point) {
    const MarbleValues* values = marbleValues(type);
    // Checked before CreateBody, so an unknown type leaves no body behind in the world.
    if (!values) {
        engine::logError("marble type %d is not 1, 2 or 3; left out", type);
        return nullptr;
    }
    auto marble = Vorpelin::createWithSpriteFrameName(values->frame);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = physics::toMetres(point);
    def.linearDamping = values->linearDamping;
    def.angularDamping = values->angularDamping;
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    // Half the sprite's width, in metres: a frame 64 points wide gives 64 / 2 / 32 = 1.
    circle.m_radius = marble->getContentSize().width / 2 / physics::kPointsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = values->density;
    // Box2D multiplies the two frictions under a root and takes the larger restitution, so by
    // default 0 and 1 here win over whatever the marble touches: no rubbing, and full bounce.
    fixture.friction = 0;
    fixture.restitution = 1;
    // CreateFixture copies the shape, so the local circle may go out of scope afterwards.
    physics::setFixtureTag(body->CreateFixture(&fixture), FixtureTag::Marble);
    marble->setB2Body(body);
    marble->setPTMRatio(physics::kPointsPerMetre);
    marble->setPosition(point);
    marble->setType(type);
    physics::setBodyActor(body, marble.get());
    return marble;
}

namespace {
// Builds the shape-file body of `name` under `sprite`; false when the file lacks it.
bool bindShapeBody(engine::PhysicsSprite& sprite, const std::string& name, b2World* world,
                   engine::Vec2 point, FixtureTag tag, int* kind = nullptr) {
    b2Body* body =
        Physics_PELoader::getInstance()->getPolygonBody(world, &sprite, name, point, tag, kind);
    // The sprite is still unbound here; the callers drop it and return null.
    if (!body) return false;
    sprite.setB2Body(body);
    sprite.setPTMRatio(physics::kPointsPerMetre);
    sprite.setPosition(point);
    physics::setBodyActor(body, &sprite);
    return true;
}
}  // namespace

std::shared_ptr<PitHell> Physics_ObjectFactory::createPit(const std::string& name, b2World* world,
                                                          engine::Vec2 point) {
    // One name serves twice: with ".png" it is the sprite frame, without it the key of the shape.
    auto pit = PitHell::createWithSpriteFrameName(name + ".png");
    return bindShapeBody(*pit, name, world, point, FixtureTag::Pit) ? pit : nullptr;
}

std::shared_ptr<Obstacle> Physics_ObjectFactory::createObstacle(const std::string& name,
                                                                b2World* world,
                                                                engine::Vec2 point) {
    auto obstacle = Obstacle::createWithSpriteFrameName(name + ".png");
    // Passed down to the loader to be filled in; it stays 0 if nothing is written.
    int kind = 0;
    if (!bindShapeBody(*obstacle, name, world, point, FixtureTag::Obstacle, &kind)) return nullptr;
    obstacle->setKind(kind);
    return obstacle;
}

std::shared_ptr<Gem> Physics_ObjectFactory::createGem(int kind, b2World* world,
                                                      engine::Vec2 point) {
    std::string name = Gem::nameOfKind(kind);
    // An empty name marks a kind without a gem, so no sprite or body is started.
    if (name.empty()) return nullptr;
    auto gem = Gem::createWithSpriteFrameName(name + ".png");
    if (!bindShapeBody(*gem, name, world, point, FixtureTag::Gem)) return nullptr;
    gem->setKind(kind);
    gem->setRotation(float(Function::random(0, 360)));
    return gem;
}

int Physics_ObjectFactory::gemKindForRoll(int roll) {
    // Of the rolls 0 to 99,999, 70% give kind 0, 15% kind 1, 10% kind 2 and 5% kind 3. At the
    // edges, 70000 gives 1, 85000 and 94999 give 2, and 95000 gives 3.
    return roll < 70000 ? 0 : roll < 85000 ? 1 : roll > 94999 ? 3 : 2;
}

std::vector<std::shared_ptr<Gem>> Physics_ObjectFactory::generateRandomGemToCurrentLevel(
    b2World* world, engine::Node* parent) {
    std::vector<std::shared_ptr<Gem>> gems;
    auto level = GlobalVariable::getInstance()->getCurrentLevel();
    if (!level) return gems;
    // The upper bound grows with the board: 2 rows of 3 columns allow up to 2 * 3 * 5 = 30 gems.
    int count = Function::random(1, level->row * level->column * 5);
    for (int i = 0; i < count; ++i) {
        int roll = Function::random(0, 100000);
        int kind = gemKindForRoll(roll);
        // The 100 point margins apply before the shift: with 2 columns the draw is between 100 and
        // 1948, so x lies between 350 and 2198.
        float x = float(Function::random(100, level->column * 1024 - 100) + 250);
        float y = float(Function::random(100, level->row * 600 - 100) + 250);
        auto gem = createGem(kind, world, {x, y});
        // A gem that could not be made is skipped without a new try, so fewer than `count` may
        // come back.
        if (!gem) continue;
        // Without a parent the gems still get their bodies and are returned, but are attached to
        // no node.
        if (parent) parent->addChild(gem);
        gems.push_back(gem);
    }
    return gems;
}
