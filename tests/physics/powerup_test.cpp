/*
 * Arms each power-up on a live board and checks what it changes, how long it lasts and what it
 * gives back. Most tests build a level, arm through the world, then either drag a real shot or set
 * a body's velocity and ask the hero whether it has stopped. That question matters because
 * isStop() also ends power-ups, so the order of velocity, isStop() and the following checks is
 * part of each test. The blast and contact sound tests skip the shot and call the world's own
 * entry points with chosen numbers.
 */
#include <box2d/box2d.h>

#include "BoardFixture.h"
#include "Obstacle.h"
#include "Vorpelin.h"

using engine::Vec2;

namespace physics_test {
namespace {

class PowerUpTest : public BoardTest {
protected:
    // Using a power-up makes the board busy for a while, so this steps until it is ready to take a
    // drag again.
    void arm(int id) {
        world->usePowerUp(id);
        runUntil([&] { return world->isReady(); });
    }
};

TEST_F(PowerUpTest, InvisibilityLastsUntilBothSpeedsDropBelowTwoMetresPerSecond) {
    build(level(2, 1, {600, 550}));
    arm(VorpelinHero::kInvisible);
    EXPECT_EQ(hero().getOpacity(), 100);
    b2Body* body = hero().getB2Body();
    struct Case {
        b2Vec2 velocity;
        int powerUpAfter;
    };
    // Each axis is compared by magnitude. {-2.5, 1.9} stays armed because of x alone, while {1.9,
    // -1.9} disarms although its length is about 2.69. The disarming case has to be last, since
    // nothing arms the hero again.
    for (Case c : {Case{{2.5f, 0}, 1}, Case{{-2.5f, 1.9f}, 1}, Case{{1.9f, -1.9f}, 0}}) {
        body->SetLinearVelocity(c.velocity);
        // Called for its side effect as well: it returns false because the hero still moves, yet
        // it is this call that ends the invisibility in the third case.
        EXPECT_FALSE(hero().isStop());
        EXPECT_EQ(hero().getActivePowerUp(), c.powerUpAfter) << c.velocity.x << "," << c.velocity.y;
    }
    EXPECT_EQ(hero().getOpacity(), 255);
}

// Every rest test of a shot's tail disarms again; a later arming must still show its sprite
// and the disarm after it must still put it away.
TEST_F(PowerUpTest, ArmedSpriteShowsUntilTheHeroRestsAndEveryArmingShowsItsOwn) {
    build(level(2, 1, {600, 550}));
    // True only if all four sprites exist and each is hidden with no action running, no sprite
    // counts as active and the hero is fully opaque. A missing sprite counts as a failure, not as
    // put away.
    auto putAway = [&] {
        for (int id : {VorpelinHero::kInvisible, VorpelinHero::kShadow, VorpelinHero::kMagnet,
                       VorpelinHero::kBom}) {
            const engine::Sprite* sprite = hero().getPowerUpSprite(id);
            if (!sprite) return false;
            if (sprite->isVisible() || sprite->getNumberOfRunningActions() > 0) return false;
        }
        return hero().getActivePowerUpSprite() == nullptr && hero().getOpacity() == 255;
    };
    b2Body* body = hero().getB2Body();
    // Invisibility comes first and last, so one power-up is also armed a second time after others
    // have been through the same cycle.
    for (int id : {VorpelinHero::kInvisible, VorpelinHero::kMagnet, VorpelinHero::kBom,
                   VorpelinHero::kShadow, VorpelinHero::kInvisible}) {
        hero().setActivePowerUp(id);
        runner.step(20);  // into the armed sprite's own animation
        engine::Sprite* shown = hero().getPowerUpSprite(id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(hero().getActivePowerUpSprite(), shown) << id;
        EXPECT_TRUE(shown->isVisible()) << id;
        EXPECT_GT(shown->getNumberOfRunningActions(), 0u) << id;
        // An active body with zero velocity is what the rest test below needs, whatever the armed
        // power-up did to the body.
        physics::setBodyActive(body, true);
        body->SetLinearVelocity({0, 0});
        // The first rest test disarms and the next two run with nothing armed, which must leave
        // everything put away.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(hero().isStop());
            EXPECT_TRUE(putAway()) << "after power-up " << id << ", rest test " << frame;
            runner.step(1);
        }
        EXPECT_EQ(hero().getActivePowerUp(), VorpelinHero::kNone);
    }
}

TEST_F(PowerUpTest, InvisibleHeroRollsThroughAWallThatStopsAPlainOne) {
    for (bool invisible : {true, false}) {
        // Both passes share one fixture, so the first pass's events would otherwise end the second
        // wait immediately.
        delegate = {};
        Entity_Level l = level(2, 1, {400, 550});
        // The wall is 20 points to each side of x = 600, so it covers 580 to 620. Those edges are
        // the limits checked below, and its height of 600 leaves no way round for a level shot.
        l.obstacles.push_back({"wall", {600, 550}, 0});
        build(l);
        if (invisible) arm(VorpelinHero::kInvisible);
        drag({-60, 0});
        runUntilEvaluated();
        if (invisible) {
            EXPECT_GT(hero().getPositionX(), 620) << "passed the wall";
            EXPECT_EQ(delegate.powerUps, (std::vector<int>{1}));
        } else {
            EXPECT_LT(hero().getPositionX(), 580) << "bounced off the wall";
            EXPECT_TRUE(delegate.powerUps.empty());
        }
        EXPECT_EQ(hero().getActivePowerUp(), 0);
        // The board is dropped here so that the next pass builds its own from nothing.
        world.reset();
        engine::Director::instance().clearScenes();
    }
}

TEST_F(PowerUpTest, ShadowSendsADoubleAndTheHeroStaysUntilAllRests) {
    Entity_Level l = level(2, 1, {400, 550});
    // A marble already sitting in a pit keeps the level from being won, so the board returns to
    // play after the shot. The pit reaches down to y = 760, clear of the double's path at y = 550.
    l.marbles.push_back({1, {1200, 800}});
    l.pits.push_back({"hole", {1200, 800}, 0});
    build(l);
    arm(VorpelinHero::kShadow);
    drag({-90, 0});
    ASSERT_EQ(world->getClones().size(), 1u);
    // The hero's body is switched off while the double rolls, which is why its position can be
    // compared exactly further down.
    EXPECT_FALSE(physics::isBodyActive(hero().getB2Body()));
    runner.step(20);
    EXPECT_EQ(hero().getPosition(), Vec2(400, 550));
    EXPECT_GT(world->getClones().front()->getPositionX(), 450);
    EXPECT_TRUE(world->getClones().front()->isClone());
    runUntilEvaluated();
    EXPECT_TRUE(world->getClones().empty());
    EXPECT_EQ(hero().getActivePowerUp(), 0);
    EXPECT_EQ(hero().getOpacity(), 255);
    EXPECT_TRUE(physics::isBodyActive(hero().getB2Body()));
    EXPECT_EQ(hero().getPosition(), Vec2(400, 550));
    EXPECT_EQ(delegate.powerUps, (std::vector<int>{2}));
}

TEST_F(PowerUpTest, MagnetMakesABigHeavyBodyThatTheGuidePreviewsAndGivesBackWhenSlow) {
    // Set before build() because the guide's copy of the hero, checked below, is wanted on this
    // board; the fixture's default is zero arrows.
    Entity_UserData::getInstance()->arrowCount = 2;
    build(level(2, 1, {400, 550}));
    const float width = hero().getContentSize().width;
    auto radius = [](b2Body* body) { return body->GetFixtureList()->GetShape()->m_radius; };
    // Half the sprite's width in points, divided by 32 points to the metre. The magnet doubles
    // this to width / 32.
    ASSERT_FLOAT_EQ(radius(hero().getB2Body()), width / 2 / 32);

    arm(VorpelinHero::kMagnet);
    EXPECT_FLOAT_EQ(radius(hero().getB2Body()), width / 32);
    EXPECT_FLOAT_EQ(hero().getB2Body()->GetFixtureList()->GetDensity(), 20);
    ASSERT_NE(hero().getSimulationBody(), nullptr);
    EXPECT_FLOAT_EQ(radius(hero().getSimulationBody()), width / 32);
    // A single fixture means the big circle replaced the small one instead of being added to it.
    EXPECT_EQ(hero().getSimulationBody()->GetFixtureList()->GetNext(), nullptr);

    // Slow enough to end the magnet but not to count as stopped, so the body is swapped in
    // mid-roll and has to hand its velocity on.
    hero().getB2Body()->SetLinearVelocity({1.5f, -1.2f});
    EXPECT_FALSE(hero().isStop());
    EXPECT_EQ(hero().getActivePowerUp(), 0);
    EXPECT_FLOAT_EQ(radius(hero().getB2Body()), width / 2 / 32);
    EXPECT_FLOAT_EQ(radius(hero().getSimulationBody()), width / 2 / 32);
    EXPECT_FLOAT_EQ(hero().getB2Body()->GetLinearVelocity().x, 1.5f) << "keeps its velocity";
    EXPECT_FLOAT_EQ(hero().getB2Body()->GetLinearVelocity().y, -1.2f);
    EXPECT_EQ(world->getGuideWorld()->GetBodyCount(), 2) << "borders and one hero copy";
}

TEST_F(PowerUpTest, BlastImpulseFallsWithTheSquareOfTheDistance) {
    Entity_Level l = level(2, 2, {400, 550});
    l.marbles.push_back({1, {1500, 900}});
    build(l);
    b2Body* body = world->getMarbles().front()->getB2Body();
    struct Case {
        float metres;
        float impulse;
    };
    // The numbers follow 8000 / d²: 8000 / 4 = 2000, 8000 / 100 = 80 and 8000 / 1600 = 5.
    for (Case c : {Case{2, 2000}, Case{10, 80}, Case{40, 5}}) {
        body->SetLinearVelocity({0, 0});
        b2Vec2 at = body->GetPosition();
        // (0.6, 0.8) has length 1, so the blast sits exactly c.metres away and the push splits 0.6
        // to 0.8 between the axes.
        world->applyExplosionImpulse(at - b2Vec2(0.6f * c.metres, 0.8f * c.metres), at, body);
        // The body starts at rest, so mass times velocity equals the impulse received and the
        // check does not depend on the marble's mass.
        b2Vec2 momentum = body->GetMass() * body->GetLinearVelocity();
        EXPECT_NEAR(momentum.x, 0.6f * c.impulse, c.impulse * 1e-4f) << c.metres;
        EXPECT_NEAR(momentum.y, 0.8f * c.impulse, c.impulse * 1e-4f) << c.metres;
    }
    body->SetLinearVelocity({0, 0});
    // At distance zero there is no direction to push in and the square law would divide by zero,
    // so the velocity has to stay exactly zero.
    world->applyExplosionImpulse(body->GetPosition(), body->GetPosition(), body);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0)) << "no push from the very centre";
}

TEST_F(PowerUpTest, BlastPushesMovableObstaclesAndMarblesButNotFixedOnesOrSurfaces) {
    Entity_Level l = level(2, 2, {400, 550});
    // This order fixes the indices used below. All five stand on one spot, so distance cannot
    // explain why some move and others do not.
    for (const char* name : {"rock", "crate", "block", "pool", "heavy5"}) {
        l.obstacles.push_back({name, {1500, 900}, 0});
    }
    l.marbles.push_back({2, {1300, 900}});
    build(l);
    auto bomb = engine::Sprite::create("marble/arrow.png");
    bomb->setPosition(1400, 700);
    world->explosion(*bomb);
    const auto& obstacles = world->getObstacles();
    auto moved = [](b2Body* body) { return body->GetLinearVelocity().LengthSquared() > 0; };
    EXPECT_FALSE(moved(obstacles[0]->getB2Body())) << "kind 0";
    EXPECT_TRUE(moved(obstacles[1]->getB2Body())) << "kind 4";
    EXPECT_FALSE(moved(obstacles[2]->getB2Body())) << "kind 7";
    // The pool's body is dynamic and could take a push, so being left alone is a matter of its
    // kind. Kinds 0 and 7 are static bodies, which Box2D never moves by impulse.
    EXPECT_FALSE(moved(obstacles[3]->getB2Body())) << "water";
    EXPECT_TRUE(moved(obstacles[4]->getB2Body())) << "kind 5";
    EXPECT_TRUE(moved(world->getMarbles().front()->getB2Body()));
    EXPECT_TRUE(moved(hero().getB2Body()));
    EXPECT_EQ(effectCount("explosion"), 1);
}

TEST_F(PowerUpTest, ReleasingDuringTheShotDropsTheArmedBombAtTheHero) {
    build(level(2, 1, {400, 550}));
    arm(VorpelinHero::kBom);
    drag({-120, 0});
    ASSERT_TRUE(world->isRunning());
    EXPECT_EQ(hero().getActivePowerUp(), VorpelinHero::kBom) << "the shot itself drops nothing";
    runner.step(10);
    // The tap is far from the hero: during a shot the release drops the bomb wherever it happens.
    runner.tap({900, 100});
    EXPECT_EQ(hero().getActivePowerUp(), 0);
    // Long enough for the bomb, which goes off 0.6 s after it is dropped.
    runner.runFor(0.7f);
    EXPECT_EQ(effectCount("explosion"), 1);
}

TEST_F(PowerUpTest, ContactSoundsFollowTheImpulse) {
    Entity_Level l = level(1, 1, {300, 300});
    l.marbles.push_back({1, {800, 550}});
    l.marbles.push_back({1, {800 + 40, 550}});
    l.obstacles.push_back({"rock", {800, 650}, 0});
    build(l);
    // Puts the second marble one diameter to the right of the first one's x. The first is then set
    // half its width below y = 630, the rock's near edge, so one step can produce both kinds of
    // contact.
    world->getMarbles()[1]->getB2Body()->SetTransform(
        physics::toMetres({800 + world->getMarbles()[0]->getContentSize().width, 550}), 0);
    world->getMarbles()[0]->getB2Body()->SetTransform(
        physics::toMetres({800, 650 - 20 - world->getMarbles()[0]->getContentSize().width / 2}), 0);
    // Moving a body does not list new contacts by itself; Box2D finds them during a step.
    world->getMainWorld()->Step(Physics_VorpelinWorld::kStep, 3, 2);
    b2Contact* marbles = nullptr;
    b2Contact* obstacle = nullptr;
    for (b2Contact* c = world->getMainWorld()->GetContactList(); c; c = c->GetNext()) {
        auto a = physics::fixtureTag(c->GetFixtureA());
        auto b = physics::fixtureTag(c->GetFixtureB());
        if (a == physics::FixtureTag::Marble && b == physics::FixtureTag::Marble) marbles = c;
        if (a == physics::FixtureTag::Obstacle || b == physics::FixtureTag::Obstacle) obstacle = c;
    }
    ASSERT_NE(marbles, nullptr);
    ASSERT_NE(obstacle, nullptr);
    struct Case {
        b2Contact* contact;
        float impulse;
        int marbleSounds;
        int obstacleSounds;
        int vibrations;
    };
    // The pairs sit close to the limits: 0.2 between marbles is silent and 0.21 sounds, while only
    // 350 also vibrates. Against an obstacle 0.99 is silent and 25 sounds without vibrating.
    for (Case c :
         {Case{marbles, 0.2f, 0, 0, 0}, Case{marbles, 0.21f, 1, 0, 0}, Case{marbles, 350, 1, 0, 1},
          Case{obstacle, 0.99f, 0, 0, 0}, Case{obstacle, 25, 0, 1, 0}}) {
        audio().clearRequests();
        host.clear();
        // Zeroed first, so the one normal impulse set below is all the listener can see.
        b2ContactImpulse impulse{};
        impulse.normalImpulses[0] = c.impulse;
        impulse.count = 1;
        // Calling the listener directly gives exact impulses, which a solver step could not
        // promise.
        world->PostSolve(c.contact, &impulse);
        EXPECT_EQ(effectCount("marble_marble"), c.marbleSounds) << c.impulse;
        EXPECT_EQ(effectCount("marble_2"), c.obstacleSounds) << c.impulse;
        EXPECT_EQ(vibrations(), c.vibrations) << c.impulse;
    }
}

}  // namespace
}  // namespace physics_test
