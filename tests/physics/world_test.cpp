/*
 * Drives whole boards of the game through scripted touches and frames and compares the outcome
 * with worked numbers, covering stepping, view, aiming, guide dots, rest, damping, gems, pits and
 * saved marbles. A test describes a level, builds it, drags from the hero, lets frames run, then
 * reads the world, its Box2D bodies and the calls recorded by the delegate. Values that a build
 * consumes, such as the arrow count, have to be set before it. A test that builds more than one
 * board drops the old world and clears the scenes in between. The bounded view suite works without
 * a board, because it calls a static function and compares it with a plain reference.
 */
#include <box2d/box2d.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "BoardFixture.h"
#include "Gem.h"
#include "Obstacle.h"
#include "PitHell.h"
#include "Sprite_PowerBarArrow.h"
#include "Vorpelin.h"
#include "VorpelinShadow.h"

using engine::Vec2;

namespace physics_test {
namespace {

// GoogleTest constructs a fresh fixture object for each test, so the world, delegate and runner
// carry nothing over between tests. Only loops that build several boards inside one test have to
// clean up themselves.
class WorldTest : public BoardTest {};

TEST_F(WorldTest, FixedStepRunsOncePerThirtiethWithOneStepOfCatchUp) {
    Entity_Level l = level(2, 1, {400, 550});
    build(l);
    drag({-150, 0});
    ASSERT_TRUE(world->isRunning());

    long before = world->getStepCount();
    // Half a second holds fifteen steps of a thirtieth, yet only one may run.
    runner.step(1, 0.5f);
    EXPECT_EQ(world->getStepCount() - before, 1) << "a long frame catches up one step only";

    std::vector<long> stepsPerFrame;
    for (int i = 0; i < 6; ++i) {
        long at = world->getStepCount();
        runner.step(1, 1.0f / 60);
        stepsPerFrame.push_back(world->getStepCount() - at);
    }
    // This also shows that the backlog of the long frame is dropped. Had the other fourteen steps
    // been kept, the first short frame would step too; instead two frames of a sixtieth add up to
    // one step.
    EXPECT_EQ(stepsPerFrame, (std::vector<long>{0, 1, 0, 1, 0, 1}));
}

TEST_F(WorldTest, ScaleOutsideHalfToOneAndAHalfIsIgnored) {
    build(level(2, 2, {400, 550}));
    struct Case {
        float asked;
        float expected;
    };
    for (Case c : {Case{0.49f, 1.0f}, Case{1.51f, 1.0f}, Case{0.5f, 0.5f}, Case{1.5f, 1.5f}}) {
        // Going back to 1 first makes a refused request visible: after asking for 0.49 or 1.51 the
        // scale still reads 1, while the limits 0.5 and 1.5 themselves are accepted.
        world->setScale(1.0f, {512, 300});
        world->setScale(c.asked, {512, 300});
        EXPECT_FLOAT_EQ(world->getScale(), c.expected) << "asked " << c.asked;
    }
}

TEST_F(WorldTest, ZoomKeepsThePointUnderTheFocusStill) {
    build(level(3, 3, {1500, 1000}));
    struct Case {
        float from, to;
        Vec2 focus;
    };
    for (Case c : {Case{1.0f, 1.2f, {512, 300}}, Case{1.2f, 1.0f, {512, 300}},
                   Case{1.0f, 1.5f, {100, 500}}, Case{1.5f, 0.8f, {900, 120}}}) {
        world->setScale(c.from, {0, 0});
        world->setPosition({-1200, -700});
        // The board point under the focus is remembered before the zoom and converted back after
        // it. With the board at (-1200, -700) and scale 1, focus (512, 300) lies over board point
        // (1712, 1000); at scale 1.2 the board's origin has to move to (-1542.4, -900) to keep it
        // there.
        const Vec2 underFocus = world->convertToNodeSpace(c.focus);
        world->setScale(c.to, c.focus);
        ASSERT_FLOAT_EQ(world->getScale(), c.to);
        const Vec2 now = world->convertToWorldSpace(underFocus);
        EXPECT_NEAR(now.x, c.focus.x, 0.01f) << c.from << " -> " << c.to;
        EXPECT_NEAR(now.y, c.focus.y, 0.01f) << c.from << " -> " << c.to;
    }
}

TEST_F(WorldTest, ViewStaysOnTheBoardAndASmallBoardIsCentred) {
    build(level(2, 2, {400, 550}));
    world->setScale(1.0f, {0, 0});
    const engine::Size extent = world->getBoardExtent();
    // A position above zero would show a gap at the left or bottom edge, so it is pulled to zero.
    // The opposite limit is the window size minus the board extent, and a position between the two
    // comes back unchanged.
    EXPECT_EQ(world->keepOnBoundary({100, 80}), Vec2(0, 0));
    EXPECT_EQ(world->keepOnBoundary({-5000, -5000}),
              Vec2(1024 - extent.width, 600 - extent.height));
    EXPECT_EQ(world->keepOnBoundary({-300, -200}), Vec2(-300, -200));

    // A 1 x 1 board at half scale is 762 x 550 points: smaller than the window both ways, so it
    // sits in the middle wherever the view is asked to go.
    world.reset();
    engine::Director::instance().clearScenes();
    build(level(1, 1, {400, 550}));
    world->setScale(0.5f, {0, 0});
    // This gives (131, 25).
    const Vec2 middle((1024 - 762) / 2.0f, (600 - 550) / 2.0f);
    for (Vec2 asked : {Vec2(120, -40), Vec2(-900, 300), Vec2(0, 0)})
        EXPECT_EQ(world->keepOnBoundary(asked), middle) << asked.x << ", " << asked.y;
    // The position is read without running a frame, so this form of the call has to place the view
    // immediately, and the centring has to win over the hero's own place.
    world->setCenter(hero().getPosition(), false);
    EXPECT_EQ(world->getPosition(), middle);

    // A 2 x 1 board at half scale is wider than the window but lower: it follows the view
    // across and stays centred up and down.
    world.reset();
    engine::Director::instance().clearScenes();
    build(level(2, 1, {400, 550}));
    world->setScale(0.5f, {0, 0});
    // The two axes are decided independently: x keeps -100 because the scaled board is wider than
    // 1024, while y becomes 25 because its 550 points fit into 600.
    EXPECT_EQ(world->keepOnBoundary({-100, 90}), Vec2(-100, middle.y));
    EXPECT_EQ(world->keepOnBoundary({50, 90}), Vec2(0, middle.y));
}

// The camera's bounds in one pass must give the bits of the plain two steps: pull the view onto
// the board (std::clamp), then keep it on the boundary, centring a board smaller than the
// window. Signed zeros, NaN, infinities and boards exactly as wide as the window included.
TEST(BoundedView, GivesTheBitsOfClampThenKeepOnBoundary) {
    // The reference is deliberately long-winded, and its order of comparisons is part of the
    // expected result. For a width of 2048 and a candidate x of -1976.3, the first stage gives
    // -1024, and the second leaves it alone because -1024 + 2048 is not below 1024.
    auto plain = [](engine::Size extent, float s, Vec2 candidate) {
        auto clampAxis = [](float value, float size, float window) {
            const float low = window - size;
            // std::clamp requires the lower bound not to exceed the upper one, so a board smaller
            // than the window must not reach it. The zero returned here is only provisional, since
            // the second stage centres such a board. A candidate of -0 passes through the clamp
            // with its sign intact.
            return low >= 0 ? 0.0f : std::clamp(value, low, 0.0f);
        };
        const float width = extent.width * s, height = extent.height * s;
        Vec2 c(clampAxis(candidate.x, width, 1024), clampAxis(candidate.y, height, 600));
        Vec2 result = c;
        // Equality belongs to the centring branch, so a board exactly as wide as the window gets 0
        // whatever was asked. A NaN width fails this comparison and falls through to the edge
        // checks.
        if (width <= 1024) {
            result.x = (1024 - width) / 2;
        } else if (c.x > 0) {
            result.x = 0;
        } else if (c.x + width < 1024) {
            result.x = 1024 - width;
        }
        if (height <= 600) {
            result.y = (600 - height) / 2;
        } else if (c.y + height < 600) {
            result.y = 600 - height;
        } else if (c.y > 0) {
            result.y = 0;
        }
        return result;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The two neighbours of 1024 differ from it by the smallest possible float step, so they land
    // on either side of the switch between centring and clamping.
    const float sizes[] = {0,
                           -0.0f,
                           600,
                           1024,
                           std::nextafter(1024.0f, 0.0f),
                           std::nextafter(1024.0f, 2048.0f),
                           1200,
                           2048,
                           3000.3f,
                           1e30f,
                           inf,
                           -inf,
                           nan,
                           tiny};
    const float scales[] = {1, 0.5f, 1.5f, 0.7f};
    // Several candidates sit on a lower limit at scale 1: -176 is 1024 - 1200, -424 is 600 - 1024,
    // and -1976.3 is about 1024 - 3000.3. That is where a swapped comparison or a different
    // rounding would show.
    const float values[] = {0,    -0.0f,    tiny,   -tiny, 5,    -5,  -176,
                            -424, -1976.3f, -1e31f, inf,   -inf, nan, -nan};
    // Comparing floats with == would accept -0 for +0 and reject a NaN against an identical NaN,
    // so the raw bit patterns are compared instead.
    auto bits = [](Vec2 v) {
        return std::pair(std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y));
    };
    // Fourteen sizes and fourteen candidates per axis with four scales make 153,664 combinations.
    // The assertion inside ends the test at the first mismatch, which keeps the output readable.
    for (float w : sizes)
        for (float h : sizes)
            for (float s : scales)
                for (float x : values)
                    for (float y : values) {
                        const engine::Size extent(w, h);
                        const Vec2 candidate(x, y);
                        ASSERT_EQ(bits(Physics_VorpelinWorld::boundedView(extent, s, candidate)),
                                  bits(plain(extent, s, candidate)))
                            << "extent " << w << " x " << h << ", scale " << s << ", asked " << x
                            << ", " << y;
                    }
}

TEST_F(WorldTest, ShootingGuideNeedsAnArrowAndEveryBuildSpendsOne) {
    Entity_Level l = level(1, 1, {400, 550});
    l.marbles.push_back({1, {800, 550}});
    l.obstacles.push_back({"rock", {600, 700}, 0});
    l.obstacles.push_back({"pool", {600, 400}, 0});

    // With no arrow to spend, the guide world stays empty and the hero gets no simulation body, so
    // code that uses that body has to expect null.
    Entity_UserData::getInstance()->arrowCount = 0;
    build(l);
    EXPECT_FALSE(world->isGuideActive());
    EXPECT_EQ(world->getGuideWorld()->GetBodyCount(), 0);
    EXPECT_EQ(hero().getSimulationBody(), nullptr);

    Entity_UserData::getInstance()->arrowCount = 3;
    world.reset();
    engine::Director::instance().clearScenes();
    build(l);
    EXPECT_TRUE(world->isGuideActive());
    EXPECT_EQ(Entity_UserData::getInstance()->arrowCount, 2);
    // Borders, hero, the marble and the rock; the water patch has no copy.
    EXPECT_EQ(world->getGuideWorld()->GetBodyCount(), 4);

    // A retry keeps the same world object and rebuilds its content in this order: clear,
    // initialise, create the level. The count goes from 2 to 1, as with a new world.
    world->resetAll();
    world->initWorld();
    world->createWorldLevel();
    EXPECT_EQ(Entity_UserData::getInstance()->arrowCount, 1) << "a retry spends another arrow";
}

TEST_F(WorldTest, GuideDotsPreviewTheHerosPathWithoutMovingIt) {
    Entity_UserData::getInstance()->arrowCount = 1;
    build(level(2, 1, {400, 550}));
    // The drag is left unreleased, because the dots are visible only while aiming. The single
    // arrow was already spent by the build, and that is enough for this board's guide.
    drag({-60, 0}, false);
    ASSERT_TRUE(world->getDotBatch()->isVisible());
    const auto& dots = world->getDots();
    // 20 m/s for 0.01 s per dot, slowed a little by the copy's damping.
    EXPECT_NEAR(dots.front()->getPositionX() - 400, 20 * 0.01f * 32, 0.5f);
    // Comparing the last dot with an earlier one proves that the preview advances along the path
    // and does not pile up at the start; the unchanged y shows that it runs straight.
    EXPECT_GT(dots.back()->getPositionX(), dots[10]->getPositionX());
    EXPECT_NEAR(dots.back()->getPositionY(), 550, 0.01f);
    EXPECT_EQ(hero().getPosition(), Vec2(400, 550));
    runner.touchUp(screen({340, 550}));
    EXPECT_FALSE(world->getDotBatch()->isVisible());
}

// 50 m/s to the right for 0.2 s; each patch lies across the path 60 points ahead of the hero.
TEST_F(WorldTest, GuideRunsOverEverySurfaceAndBouncesOnlyOffSolidObstacles) {
    struct Case {
        const char* obstacle;
        bool solid;
    };
    for (Case c : {Case{"pool", false}, Case{"lawn", false}, Case{"cracks", false},
                   Case{"pad", false}, Case{"wall", true}}) {
        Entity_UserData::getInstance()->arrowCount = 1;
        Entity_Level l = level(2, 1, {600, 550});
        l.obstacles.push_back({c.obstacle, {760, 550}, 0});
        build(l);
        drag({-150, 0}, false);
        ASSERT_TRUE(world->getDotBatch()->isVisible());
        float furthest = 0;
        for (const auto& dot : world->getDots()) furthest = std::max(furthest, dot->getPositionX());
        const float last = world->getDots().back()->getPositionX();
        // The wall's centre is at x 760, so no dot may get that far, and the last dot has to lie
        // behind the furthest one, which is only possible after a bounce.
        if (c.solid) {
            EXPECT_LT(furthest, 760) << c.obstacle;
            EXPECT_LT(last, furthest) << c.obstacle << ": the dots turn back";
        } else {
            // Without damping the path would end at 600 + 50 * 0.2 * 32 = 920. The limit of 850
            // leaves room for damping but still lies well past the patch's centre.
            EXPECT_GT(last, 850) << c.obstacle << ": the dots run straight on";
            EXPECT_FLOAT_EQ(last, furthest) << c.obstacle;
        }
        // Lifting at the hero's own position makes a drag of zero length, so the aim ends without
        // a shot before the board is destroyed.
        runner.touchUp(screen({600, 550}));
        world.reset();
        engine::Director::instance().clearScenes();
    }
}

TEST_F(WorldTest, ReleaseMustBeFartherThanFiftyPointsAndSetsAThirdOfTheDrag) {
    struct Case {
        Vec2 drag;
        bool shoots;
        b2Vec2 velocity;
    };
    // The distance decides, not the single components: (30, -40) is exactly 50 long and does not
    // shoot. A shot goes against the drag at a third of its length, so -51 gives 17 and (0, 150)
    // gives (0, -50).
    for (Case c : {Case{{-50, 0}, false, {0, 0}}, Case{{-51, 0}, true, {17, 0}},
                   Case{{0, 150}, true, {0, -50}}, Case{{30, -40}, false, {0, 0}}}) {
        // The delegate outlives the board in this loop, so its record is emptied to keep an
        // earlier shot out of the next count.
        delegate = {};
        build(level(2, 1, {600, 550}));
        drag(c.drag);
        EXPECT_EQ(world->isRunning(), c.shoots) << c.drag.x << "," << c.drag.y;
        EXPECT_EQ(delegate.count("shoot"), c.shoots ? 1 : 0);
        // The aim is over after the release whether or not it led to a shot.
        EXPECT_FALSE(world->isAiming());
        EXPECT_FLOAT_EQ(heroVelocity().x, c.velocity.x);
        EXPECT_FLOAT_EQ(heroVelocity().y, c.velocity.y);
        world.reset();
        engine::Director::instance().clearScenes();
    }
}

TEST_F(WorldTest, ArrowGrowsWithTheDragAndKeepsItsLastLengthInsideFiftyPoints) {
    build(level(2, 1, {600, 550}));
    Vec2 h = hero().getPosition();
    runner.touchDown(screen(h));
    struct Step {
        float length;
        int pieces;
    };
    // The steps run in order on one unbroken touch, and the last depends on those before it: at 30
    // points the arrow is not recomputed, so it still shows the five pieces left from 480.
    for (Step s : {Step{51, 1}, Step{250, 3}, Step{400, 5}, Step{480, 5}, Step{30, 5}}) {
        runner.touchMove(screen(h + Vec2(-s.length, 0)));
        EXPECT_EQ(hero().getPowerBarArrow()->getCountArrowShowed(), s.pieces) << s.length;
    }
    runner.touchMove(screen(h + Vec2(-250, 0)));
    runner.touchUp(screen(h + Vec2(-250, 0)));
    EXPECT_EQ(hero().getPowerBarArrow()->getCountArrowShowed(), -1) << "hidden at the shot";
}

TEST_F(WorldTest, ArrowPointsWhereTheShotGoes) {
    build(level(2, 1, {600, 550}));
    Vec2 h = hero().getPosition();
    struct Case {
        Vec2 drag;
        float rotation;  // clockwise degrees
    };
    // The arrow points against the drag, and with y pointing up a clockwise angle is positive for
    // a downward shot. Dragging up by 100 therefore gives 90, and dragging down and left gives a
    // shot up and right at -45.
    for (Case c : {Case{{-100, 0}, 0}, Case{{100, 0}, 180}, Case{{0, 100}, 90},
                   Case{{0, -100}, -90}, Case{{-100, -100}, -45}}) {
        runner.touchDown(screen(h));
        runner.touchMove(screen(h + c.drag));
        EXPECT_NEAR(hero().getPowerBarArrow()->getRotation(), c.rotation, 0.01f)
            << c.drag.x << "," << c.drag.y;
        // Bringing the finger back to the hero before lifting cancels the shot, so the next case
        // starts with the hero still in place.
        runner.touchMove(screen(h));
        runner.touchUp(screen(h));
    }
    EXPECT_FALSE(world->isRunning());
}

TEST_F(WorldTest, RestTestBrakesBelowOneMetrePerSecondAndReportsRestOnTheNextCheck) {
    Entity_Level l = level(1, 1, {400, 550});
    l.marbles.push_back({1, {800, 550}});
    build(l);
    Vorpelin& marble = *world->getMarbles().front();
    b2Body* body = marble.getB2Body();
    // A braked marble, and one already at rest, also stops spinning.
    struct Case {
        b2Vec2 velocity;
        bool firstAnswer;
        b2Vec2 afterFirst;
        float spinAfterFirst;
        bool secondAnswer;
    };
    // Both components have to be below 1 in magnitude, whatever the total speed: (0.99, 0.99) is
    // about 1.4 m/s and is still braked, while (1, 0) keeps its velocity and spin.
    for (Case c :
         {Case{{0.99f, 0.99f}, false, {0, 0}, 0, true},
          Case{{-0.99f, 0.5f}, false, {0, 0}, 0, true}, Case{{1.0f, 0}, false, {1.0f, 0}, 2, false},
          Case{{0, 0}, true, {0, 0}, 0, true}, Case{{-0.0f, 0}, true, {0, 0}, 0, true}}) {
        body->SetLinearVelocity(c.velocity);
        body->SetAngularVelocity(2);
        // Asking has a side effect: the call that brakes a slow marble still answers false, and
        // only the next one reports rest. A marble without linear velocity answers true at once,
        // even if it was spinning.
        EXPECT_EQ(marble.isStop(), c.firstAnswer) << c.velocity.x;
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, c.afterFirst.x);
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, c.afterFirst.y);
        EXPECT_EQ(body->GetAngularVelocity(), c.spinAfterFirst) << c.velocity.x;
        EXPECT_EQ(marble.isStop(), c.secondAnswer) << c.velocity.x;
    }
}

TEST_F(WorldTest, OverlappingSurfacePatchesChangeDampingOnce) {
    Entity_Level l = level(1, 1, {400, 700});
    l.marbles.push_back({1, {900, 400}});
    l.obstacles.push_back({"pool", {700, 450}, 0});
    l.obstacles.push_back({"pool", {760, 450}, 0});
    l.obstacles.push_back({"lawn", {1100, 450}, 0});
    build(l);
    Vorpelin& marble = *world->getMarbles().front();
    b2Body* body = marble.getB2Body();
    // The obstacles are read in the order the level lists them, so index 0 is the pool at x 700.
    b2Fixture* firstPool = world->getObstacles()[0]->getB2Body()->GetFixtureList();
    // Moving a body does not report contacts by itself; Box2D begins and ends them during a step.
    // The velocity is zeroed so that the marble is tested where it was put.
    auto placeAndStep = [&](Vec2 at) {
        body->SetTransform(physics::toMetres(at), 0);
        body->SetLinearVelocity({0, 0});
        world->getMainWorld()->Step(Physics_VorpelinWorld::kStep, 3, 2);
    };
    marble.removeContactFixture(firstPool);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 1.0f) << "removing an absent fixture";

    struct Case {
        Vec2 at;
        float damping;
        size_t contacts;
    };
    // The order matters, because each case starts from the contacts of the one before. Going from
    // two pools to one must keep 1.5 although a contact has just ended, and only leaving the last
    // patch restores 1.
    for (Case c : {Case{{730, 450}, 1.5f, 2}, Case{{600, 450}, 1.5f, 1}, Case{{900, 650}, 1.0f, 0},
                   Case{{1100, 450}, 2.0f, 1}, Case{{900, 650}, 1.0f, 0}}) {
        placeAndStep(c.at);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), c.damping) << c.at.x << "," << c.at.y;
        EXPECT_EQ(marble.getContactFixtures().size(), c.contacts);
    }
}

TEST_F(WorldTest, GemTouchedByTwoMarblesIsCollectedOnce) {
    Entity_Level l = level(2, 2, {400, 400});
    l.marbles.push_back({1, {1500, 900}});
    l.marbles.push_back({1, {1600, 900}});
    build(l);
    const size_t gemsBefore = world->getGems().size();
    ASSERT_GT(gemsBefore, 0u);
    // This is a copy of the position, so it stays valid after the gem itself has been removed.
    Vec2 gemAt = world->getGems().front()->getPosition();
    // The hero is shot only to set the board running. The marbles are moved after it and before
    // the next frame, so both reach the gem in the same step, 8 points to either side of it.
    drag({60, 0});
    for (size_t i = 0; i < 2; ++i) {
        b2Body* body = world->getMarbles()[i]->getB2Body();
        body->SetTransform(physics::toMetres(gemAt + Vec2(i == 0 ? -8.0f : 8.0f, 0)), 0);
    }
    runUntilEvaluated();
    // More than one gem may go, since the marbles can touch others as they move apart. The test
    // therefore compares the number of callbacks with the number of gems removed and does not fix
    // a total.
    const size_t taken = gemsBefore - world->getGems().size();
    EXPECT_GE(taken, 1u);
    EXPECT_EQ(delegate.gems.size(), taken) << "one callback per gem taken";
    for (const auto& gem : world->getGems()) EXPECT_NE(gem->getPosition(), gemAt);
}

// The hero stops in a large pit; the marble outside stays until the revive saves it.
TEST_F(WorldTest, HeroRestingInAPitDiesAndTheReviveSavesTheMarblesThatWereOut) {
    Entity_Level l = level(2, 1, {400, 550});
    l.pits.push_back({"crater", {1450, 550}, 0});
    l.marbles.push_back({3, {2200, 800}});
    build(l);
    drag({-51, 0});
    runUntilEvaluated();
    ASSERT_EQ(delegate.count("failed"), 1);
    EXPECT_TRUE(world->isHeroDead());
    EXPECT_TRUE(delegate.saved.empty());
    EXPECT_EQ(world->getMarbles().size(), 1u);
    // The step counter is the evidence that the simulation is halted: thirty more frames may not
    // add a step until the hero is revived.
    long steps = world->getStepCount();
    runner.step(30);
    EXPECT_EQ(world->getStepCount(), steps) << "the board stands still while the hero is dead";

    world->reviveHero();
    runUntil([&] { return delegate.count("success") > 0; });
    // The marble is paid out only after the revive, with 120 for its kind 3, and the level then
    // counts as won.
    EXPECT_EQ(delegate.saved, (std::vector<long>{120}));
    EXPECT_EQ(delegate.count("success"), 1);
    EXPECT_FALSE(world->isHeroDead());
    EXPECT_EQ(hero().getPosition(), l.start);
}

TEST_F(WorldTest, LevelWithoutMarblesIsWonAtTheFirstRest) {
    build(level(1, 1, {400, 550}));
    drag({-60, 0});
    runUntilEvaluated();
    EXPECT_EQ(delegate.count("success"), 1);
    // Winning does not replace the other report: with no marble left, the same rest brings both
    // callbacks, once each.
    EXPECT_EQ(delegate.count("yippie"), 1);
    EXPECT_FALSE(world->isRunning());
}

TEST_F(WorldTest, SavedMarblesLeaveInReverseListOrderWithTheirValues) {
    Entity_Level l = level(2, 2, {300, 400});
    l.pits.push_back({"hole", {1800, 1200}, 0});
    l.marbles.push_back({1, {1200, 700}});
    l.marbles.push_back({2, {1400, 900}});
    l.marbles.push_back({3, {1600, 1100}});
    l.marbles.push_back({1, {1800, 1200}});  // in the pit: stays
    build(l);
    drag({0, -60});
    runUntilEvaluated();
    // The pairing by kind is 3 for 120, 2 for 80 and 1 for 100. The marble in the pit is last in
    // the list, so the walk from the end passes over it and starts with kind 3.
    EXPECT_EQ(delegate.saved, (std::vector<long>{120, 80, 100}));
    // One marble is still in the pit, so the shot saves marbles without winning the level.
    EXPECT_EQ(delegate.count("success"), 0);
    EXPECT_EQ(delegate.count("yippie"), 1);
    EXPECT_EQ(world->getMarbles().size(), 1u);
    EXPECT_EQ(world->getShadows().size(), 1u);
    EXPECT_TRUE(world->isReady());
    EXPECT_EQ(world->getMainWorld()->GetBodyCount(), int(1 + 1 + 1 + 1 + world->getGems().size()))
        << "ground, hero, pit, the remaining marble and gems";
}

// Resting marbles are not placed again; one that is moved without being woken still is.
TEST_F(WorldTest, ShadowAndExpressionFollowEveryMarbleOnEveryFrameOfAShot) {
    Entity_Level l = level(2, 1, {300, 550});
    l.marbles.push_back({1, {600, 550}});   // in the hero's way
    l.marbles.push_back({2, {1500, 300}});  // out of it
    build(l);
    ASSERT_EQ(world->getMarbles().size(), 2u);
    // The face sits exactly on the marble, while the shadow is shifted by 5 points to the right
    // and 5 down. Exact equality is intended, so a position one frame old fails.
    auto followed = [](const Vorpelin& marble) {
        Vec2 p = marble.getPosition();
        return marble.getShadow()->getPosition() == Vec2(p.x + 5, p.y - 5) &&
               marble.getExpression()->getPosition() == p;
    };
    drag({-80, 0});
    // The frame limit turns a shot that never comes to rest into a failed expectation after the
    // loop, where it would otherwise hang the test.
    for (int frame = 1; world->isRunning() && frame < 3000; ++frame) {
        runner.step(1);
        for (const auto& marble : world->getMarbles())
            ASSERT_TRUE(followed(*marble)) << "frame " << frame;
        // The second marble lies out of the hero's way, so nothing else would move it. The shift
        // of (1, 0.5) metres is 32 by 16 points, and skipping resting marbles by their sleep state
        // alone would leave the face and shadow behind.
        if (frame == 40) {
            b2Body* still = world->getMarbles()[1]->getB2Body();
            still->SetTransform(still->GetPosition() + b2Vec2(1, 0.5f), 0);
        }
    }
    EXPECT_FALSE(world->isRunning());
    EXPECT_NE(world->getMarbles()[0]->getPosition(), Vec2(600, 550)) << "the hit marble moved";
}

// A resting marble is placed again when its body's position differs by ==: a body moved from
// 0 to -0 has not moved (the expression keeps +0), one moved by a metre has.
TEST_F(WorldTest, ARestingMarbleIsPlacedAgainOnlyWhenItsPositionChanges) {
    Entity_Level l = level(2, 1, {300, 550});
    l.marbles.push_back({2, {1500, 300}});
    build(l);
    Vorpelin& marble = *world->getMarbles()[0];
    b2Body* body = marble.getB2Body();
    drag({-80, 0});
    // At 32 points per metre the height of 10 metres becomes 320. This first placing stores +0,
    // against which the move to -0 is then measured.
    body->SetTransform(b2Vec2(0, 10), 0);
    runner.step(1);
    ASSERT_TRUE(world->isRunning());
    ASSERT_EQ(marble.getExpression()->getPosition(), Vec2(0, 320));
    // The sign bit has to be checked separately, because the equality above also holds for -0.
    ASSERT_FALSE(std::signbit(marble.getExpression()->getPosition().x));
    body->SetTransform(b2Vec2(-0.0f, 10), 0);
    body->SetAwake(false);  // a step would add 0 and make it +0
    for (int frame = 0; frame < 2; ++frame) runner.step(1);
    ASSERT_TRUE(std::signbit(body->GetPosition().x)) << "the body still sits at -0";
    EXPECT_FALSE(std::signbit(marble.getExpression()->getPosition().x));
    body->SetTransform(b2Vec2(1, 10), 0);
    runner.step(1);
    ASSERT_TRUE(world->isRunning());
    EXPECT_EQ(marble.getExpression()->getPosition(), Vec2(32, 320));
    EXPECT_EQ(marble.getShadow()->getPosition(), Vec2(37, 315));
}

// A new points-per-metre ratio places the face again when it compares unequal: -0 after +0 does
// not, and a NaN ratio stays where its first placing put it.
TEST_F(WorldTest, ARatioChangePlacesTheFaceAgainWhenItComparesUnequal) {
    Entity_Level l = level(2, 1, {300, 550});
    l.marbles.push_back({2, {1500, 300}});
    build(l);
    Vorpelin& marble = *world->getMarbles()[0];
    marble.getB2Body()->SetTransform(b2Vec2(10, 5), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float ratio;
        Vec2 expected;
        bool negativeX;
    };
    // Each case is compared with the ratio left by the one before. After 0, the ratio -0 compares
    // equal and nothing is placed; placing again would give 10 * -0 = -0 and set the sign bit.
    // With -2 the body at (10, 5) gives (-20, -10).
    for (const Case& c :
         {Case{32, {320, 160}, false}, Case{16, {160, 80}, false}, Case{0, {0, 0}, false},
          Case{-0.0f, {0, 0}, false}, Case{nan, {nan, nan}, false}, Case{nan, {nan, nan}, false},
          Case{-2, {-20, -10}, true}, Case{32, {320, 160}, false}}) {
        marble.setPTMRatio(c.ratio);
        marble.updateExpressionAndShadowPosition();
        const Vec2 at = marble.getExpression()->getPosition();
        // NaN is unequal to itself, so the expected point cannot be compared directly.
        if (std::isnan(c.ratio)) {
            EXPECT_TRUE(std::isnan(at.x) && std::isnan(at.y));
        } else {
            EXPECT_EQ(at, c.expected) << "ratio " << c.ratio;
        }
        EXPECT_EQ(std::signbit(at.x), c.negativeX) << "ratio " << c.ratio;
    }
    marble.setPTMRatio(32);
}

// Without a body there is nothing to compare: the face and the shadow follow the node each time.
TEST_F(WorldTest, AMarbleWithoutABodyIsPlacedAtItsNodeEachTime) {
    Entity_Level l = level(2, 1, {300, 550});
    l.marbles.push_back({2, {1500, 300}});
    build(l);
    Vorpelin& marble = *world->getMarbles()[0];
    // The pointer is kept because the body goes on existing in the physics world while the marble
    // does not refer to it.
    b2Body* body = marble.getB2Body();
    marble.setB2Body(nullptr);
    // The position repeated in the third case must give the same result as in the second, and the
    // last case checks that the sign of -0 reaches the face unchanged.
    for (Vec2 at : {Vec2(700, 200), Vec2(710, 200), Vec2(710, 200), Vec2(0, -0.0f)}) {
        marble.setPosition(at);
        marble.updateExpressionAndShadowPosition();
        EXPECT_EQ(marble.getExpression()->getPosition(), at);
        EXPECT_EQ(std::signbit(marble.getExpression()->getPosition().y), std::signbit(at.y));
        EXPECT_EQ(marble.getShadow()->getPosition(), Vec2(at.x + 5, at.y - 5));
    }
    // The marble gets its body back before the fixture tears the board down.
    marble.setB2Body(body);
}

TEST_F(WorldTest, TouchesAreIgnoredWhileBusy) {
    build(level(2, 1, {600, 550}));
    world->usePowerUp(VorpelinHero::kBom);
    EXPECT_TRUE(world->isBusy());
    // This drag is twice the minimum length, so it would shoot on a ready board; the same drag
    // does so once arming is over.
    drag({-100, 0});
    EXPECT_FALSE(world->isRunning());
    runner.runFor(1.05f);
    EXPECT_FALSE(world->isBusy()) << "arming blocks the board for one second";
    drag({-100, 0});
    EXPECT_TRUE(world->isRunning());
}

// The finger that started an aim lifts while arming makes the board busy: that aim is over.
TEST_F(WorldTest, AFingerLiftedWhileBusyEndsTheAim) {
    build(level(2, 1, {600, 550}));
    runner.touchDown(screen(hero().getPosition()));
    ASSERT_TRUE(world->isAiming());
    world->usePowerUp(VorpelinHero::kBom);
    // The lift has to be handled even though the board is busy. If it were dropped, the aim would
    // stay open and the next touch would continue it.
    runner.touchUp(screen(hero().getPosition()));
    EXPECT_FALSE(world->isAiming());
    runner.runFor(1.05f);
    ASSERT_TRUE(world->isReady());

    // A drag that starts far from the hero pans the view; it shoots nothing.
    runner.touchDown({900, 100});
    // The move of 300 points is far longer than the 50 a shot needs, so an aim left open would
    // fire here.
    runner.touchMove({600, 100});
    runner.touchUp({600, 100});
    EXPECT_FALSE(world->isRunning());
    EXPECT_EQ(delegate.count("shoot"), 0);
    EXPECT_EQ(heroVelocity(), b2Vec2(0, 0));
}

}  // namespace
}  // namespace physics_test
