// What happens when one sequence of the board runs on while something else acts: a body swap
// under live contacts, a retry during the saved-marble flights, a bomb late in a shot.
#include <box2d/box2d.h>

#include "BoardFixture.h"
#include "Obstacle.h"
#include "PitHell.h"
#include "Vorpelin.h"

using engine::Vec2;

namespace physics_test {
namespace {

class SequenceTest : public BoardTest {
protected:
    void arm(int id) {
        world->usePowerUp(id);
        runUntil([&] { return world->isReady(); });
    }

    // One marble in a small pit far away, so that the level is not won by saving nobody.
    static Entity_Level withKeptMarble(Entity_Level l) {
        l.pits.push_back({"hole", {2100, 350}, 0});
        l.marbles.push_back({1, {2100, 350}});
        return l;
    }
};

// The hero dies in the crater; after the revive it stands at the start while Box2D still holds
// its old contact with the crater. Arming the magnet swaps its body there.
TEST_F(SequenceTest, AMagnetAfterAReviveDoesNotCarryThePitAlong) {
    Entity_Level l = withKeptMarble(level(2, 1, {400, 550}));
    l.pits.push_back({"crater", {1450, 550}, 0});
    build(l);
    drag({-51, 0});
    runUntilEvaluated();
    ASSERT_EQ(delegate.count("failed"), 1);

    world->reviveHero();
    runUntil([&] { return world->isReady(); });
    arm(VorpelinHero::kMagnet);
    EXPECT_FALSE(hero().isStillInPitHell()) << "400 points from the crater";

    // Straight up and down between the borders, far from every pit.
    delegate.events.clear();
    drag({0, -60});
    runUntilEvaluated();
    EXPECT_EQ(delegate.count("failed"), 0);
    EXPECT_EQ(delegate.count("yippie"), 1);
    EXPECT_FALSE(world->isHeroDead());
    EXPECT_NEAR(hero().getPositionX(), 400, 1);
}

TEST_F(SequenceTest, SurfaceDampingSurvivesTheMagnetsBodySwaps) {
    Entity_Level l = level(2, 1, {400, 550});
    l.obstacles.push_back({"pool", {1000, 550}, 0});
    build(l);
    auto stepAt = [&](Vec2 at) {
        hero().getB2Body()->SetTransform(physics::toMetres(at), 0);
        hero().getB2Body()->SetLinearVelocity({0, 0});
        world->getMainWorld()->Step(Physics_VorpelinWorld::kStep, 3, 2);
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        Vec2 at;
        float damping;
        size_t contacts;
    };
    const Case cases[] = {
        {"onto the water", [] {}, {1000, 550}, 1.0f, 1},
        {"magnet on the water",
         [&] {
             world->createBigHeroBody({1000, 550});
         },
         {1000, 550},
         1.0f,
         1},
        {"magnet ends on the water",
         [&] {
             world->removeBigHeroBody({1000, 550});
         },
         {1000, 550},
         1.0f,
         1},
        {"off the water", [] {}, {400, 550}, 0.5f, 0},
        {"back onto the water", [] {}, {1000, 550}, 1.0f, 1},
    };
    for (const Case& c : cases) {
        c.act();
        stepAt(c.at);
        EXPECT_FLOAT_EQ(hero().getB2Body()->GetLinearDamping(), c.damping) << c.what;
        EXPECT_EQ(hero().getContactFixtures().size(), c.contacts) << c.what;
    }
}

TEST_F(SequenceTest, ThePitCalmsDownWhenTheDoubleThatRestedInItIsRemoved) {
    Entity_Level l = withKeptMarble(level(2, 1, {400, 550}));
    l.pits.push_back({"crater", {1450, 550}, 0});
    build(l);
    PitHell& crater = *world->getPits().back();
    arm(VorpelinHero::kShadow);
    drag({-51, 0});
    runUntil([&] { return crater.isPanicking(); });
    ASSERT_TRUE(crater.isPanicking()) << "the double rolled into the crater";
    runUntilEvaluated();
    EXPECT_TRUE(world->getClones().empty());
    EXPECT_EQ(delegate.count("failed"), 0) << "the hero stayed at the start";
    EXPECT_FALSE(crater.isPanicking());
}

// Three marbles leave one by one; the player retries while the second is on its way.
TEST_F(SequenceTest, ARetryDuringTheSavedMarbleFlightsEndsThatSequence) {
    Entity_Level l = level(2, 2, {300, 400});
    l.pits.push_back({"hole", {1800, 1200}, 0});
    l.marbles.push_back({1, {1200, 700}});
    l.marbles.push_back({2, {1400, 900}});
    l.marbles.push_back({3, {1600, 1100}});
    l.marbles.push_back({1, {1800, 1200}});
    build(l);
    drag({0, -60});
    runUntil([&] { return delegate.saved.size() == 1; });
    ASSERT_EQ(delegate.saved.size(), 1u);
    ASSERT_TRUE(world->isBusy());

    world->resetAll();
    world->initWorld();
    world->createWorldLevel();
    delegate = {};
    world->reviveHero();
    bool busyThroughout = true;
    for (int frame = 0; frame < 600 && delegate.count("revived") == 0; ++frame) {
        busyThroughout = busyThroughout && world->isBusy();
        runner.step();
    }
    EXPECT_TRUE(busyThroughout) << "the old sequence cleared busy during the new drop-in";
    runner.runFor(3);  // well past where the old flights would have ended
    EXPECT_TRUE(delegate.saved.empty());
    EXPECT_EQ(delegate.count("yippie"), 0);
    EXPECT_EQ(delegate.count("success"), 0);
    EXPECT_EQ(delegate.count("revived"), 1);
    EXPECT_EQ(world->getMarbles().size(), 4u);
    EXPECT_TRUE(world->isReady());
    int flying = 0;
    for (const auto& child : world->getChildren()) {
        if (dynamic_cast<Vorpelin*>(child.get()) && child.get() != world->getHero()) ++flying;
    }
    EXPECT_EQ(flying, 0) << "a saved marble of the old board is still on the layer";
}

// The bomb goes off 0.6 s after it is dropped; dropped as the hero comes to rest, its blast
// still belongs to this shot and knocks the marble out of its pit.
TEST_F(SequenceTest, ABombDroppedAsTheShotEndsIsPartOfThatShot) {
    Entity_Level l = level(2, 1, {400, 550});
    l.pits.push_back({"hole", {1700, 700}, 0});
    l.marbles.push_back({1, {1700, 700}});
    build(l);
    arm(VorpelinHero::kBom);
    drag({-51, 0});
    runUntil([&] { return heroVelocity().Length() < 1.2f; });
    ASSERT_TRUE(world->isRunning());
    runner.tap({900, 100});
    ASSERT_EQ(hero().getActivePowerUp(), 0) << "dropped";

    runUntil([&] { return delegate.count("stop") > 0; });
    EXPECT_EQ(effectCount("explosion"), 1) << "the shot was decided before its bomb went off";
    runUntilEvaluated();
    EXPECT_EQ(delegate.saved, (std::vector<long>{100}));
    for (b2Body* body = world->getMainWorld()->GetBodyList(); body; body = body->GetNext()) {
        EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0)) << "a push left for the next shot";
    }
}

}  // namespace
}  // namespace physics_test
