/*
 * Checks the way from shape file to Box2D body, and the sprites that go with it. Texts are parsed
 * to metres, polygons are validated, and the factory turns what is left into obstacles, pits,
 * marbles and gems whose tags and damping follow from their kind. These tests use a bare world of
 * their own instead of a built board and do not step it, so bodies stay where they are created.
 * The last tests cover pit animations and the hero's rolling pattern, which depend on the current
 * stage and on cached sprite frames.
 */
#include <box2d/box2d.h>

#include <cmath>
#include <optional>

#include "BoardFixture.h"
#include "Gem.h"
#include "Obstacle.h"
#include "Physics_ObjectFactory.h"
#include "PitHell.h"
#include "Vorpelin.h"
#include "engine/Layer.h"
#include "engine/SpriteFrameCache.h"

using engine::Vec2;
using physics::FixtureTag;

namespace physics_test {
namespace {

class ShapeFileTest : public BoardTest {
protected:
    // The base constructor has already written the shape file and set up the runner, so the loader
    // can find it here. The world has no gravity.
    ShapeFileTest() : box2d(b2Vec2(0, 0)) {
        Physics_PELoader::getInstance()->loadPEBodies("marble/terrain/land/obstaclephysics.plist");
    }
    b2World box2d;
};

TEST(ShapeFilePointTest, PointTextsReadAsMetres) {
    struct Case {
        const char* text;
        std::optional<b2Vec2> metres;
    };
    // Values are divided by 32, so 64 becomes 2 metres. A lone number, letters, an empty text or a
    // missing closing brace gives no value at all, not a partly filled point.
    for (Case c :
         {Case{"{ -12.5,30 }", b2Vec2(-12.5f / 32, 30.0f / 32)},
          Case{"{ 64,-0.5 }", b2Vec2(2, -0.5f / 32)}, Case{"{ 1 }", std::nullopt},
          Case{"", std::nullopt}, Case{"{ a,b }", std::nullopt}, Case{"{ 1,2", std::nullopt}}) {
        auto read = Physics_PELoader::parsePoint(c.text);
        ASSERT_EQ(read.has_value(), c.metres.has_value()) << c.text;
        // The failing cases hold no point, and reading through an empty optional is undefined.
        if (read) {
            EXPECT_FLOAT_EQ(read->x, c.metres->x) << c.text;
            EXPECT_FLOAT_EQ(read->y, c.metres->y) << c.text;
        }
    }
}

TEST(ShapeFilePolygonTest, OnlyPolygonsBox2DAcceptsPassValidation) {
    std::vector<b2Vec2> nine;
    // Steps of 0.7 radians end at 5.6, short of a full turn, so the points stay in order and
    // distinct. The first eight form a valid polygon and the ninth alone breaks the limit.
    for (int i = 0; i < 9; ++i) nine.push_back({std::cos(i * 0.7f), std::sin(i * 0.7f)});
    struct Case {
        const char* what;
        std::vector<b2Vec2> points;
        bool valid;
    };
    // The rejected shapes fail for different reasons: too many or too few points, no area, points
    // so close that Box2D merges them, a corner a millionth off the line, or a value that is not a
    // number. The concave quad passes because (0.5, 0.5) lies inside the triangle of the other
    // three.
    const std::vector<Case> cases = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"concave quad becomes its hull", {{0, 0}, {2, 0}, {0.5f, 0.5f}, {0, 2}}, true},
        {"eight points", {nine.begin(), nine.begin() + 8}, true},
        {"nine points", nine, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, false},
        {"welded", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false},
        {"sliver", {{0, 0}, {1, 0}, {2, 0.000001f}}, false},
        {"not finite", {{0, 0}, {1, 0}, {NAN, 1}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Physics_PELoader::isValidPolygon(c.points), c.valid) << c.what;
        if (c.valid) {
            b2PolygonShape shape;
            shape.Set(c.points.data(), int32(c.points.size()));
            // Not compared with the input size, since the hull may drop points: the concave quad
            // goes in with four and comes out with three.
            EXPECT_GE(shape.m_count, 3) << c.what;
        }
    }
}

TEST_F(ShapeFileTest, BrokenPolygonsAreSkippedWithALogLineAndTheRestIsBuilt) {
    std::vector<std::string> lines;
    // The sink captures a local by reference, so it must not stay installed once this test has
    // returned.
    auto previous = engine::setLogSink(
        [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    b2Body* broken = Physics_PELoader::getInstance()->getPolygonBody(
        &box2d, nullptr, "broken", {100, 100}, FixtureTag::Obstacle);
    b2Body* none = Physics_PELoader::getInstance()->getPolygonBody(
        &box2d, nullptr, "allbroken", {100, 100}, FixtureTag::Obstacle);
    b2Body* missing = Physics_PELoader::getInstance()->getPolygonBody(&box2d, nullptr, "nosuch",
                                                                      {0, 0}, FixtureTag::Obstacle);
    // Restored before the first ASSERT, because a failed ASSERT returns early and would leave
    // later log lines writing to a destroyed vector.
    engine::setLogSink(previous);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(broken->GetFixtureList(), nullptr);
    EXPECT_EQ(broken->GetFixtureList()->GetNext(), nullptr) << "only the good square";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(missing, nullptr);
    // The body without a usable polygon and the unknown name leave nothing behind in the world.
    EXPECT_EQ(box2d.GetBodyCount(), 1);
    int skipped = 0;
    // Each comparison adds 0 or 1. The unknown name must not add a "skipped" line, or the total
    // would pass 3.
    for (const auto& line : lines) skipped += line.find("skipped") != std::string::npos;
    EXPECT_EQ(skipped, 3) << "collinear and nine-point of one body, collinear of the other";
}

TEST_F(ShapeFileTest, KindCodeDecidesTagTypeAndDamping) {
    struct Case {
        const char* name;
        int kind;
        FixtureTag tag;
        b2BodyType type;
        float linear;
        float angular;
    };
    // Kinds 0 and 7 are static and the rest are dynamic, including the surfaces 1, 2, 3 and 9.
    // Only 4, 5, 6 and 8 have damping. A code with no rule of its own, such as 11, becomes an
    // undamped dynamic obstacle, and one too large for int is read as -1 and ends up the same way.
    for (Case c : {Case{"rock", 0, FixtureTag::Obstacle, b2_staticBody, 0, 0},
                   Case{"pool", 1, FixtureTag::Water, b2_dynamicBody, 0, 0},
                   Case{"lawn", 2, FixtureTag::Grass, b2_dynamicBody, 0, 0},
                   Case{"cracks", 3, FixtureTag::Crack, b2_dynamicBody, 0, 0},
                   Case{"crate", 4, FixtureTag::Obstacle, b2_dynamicBody, 5, 5},
                   Case{"heavy5", 5, FixtureTag::Obstacle, b2_dynamicBody, 20, 10},
                   Case{"heavy6", 6, FixtureTag::Obstacle, b2_dynamicBody, 10, 5},
                   Case{"block", 7, FixtureTag::Obstacle, b2_staticBody, 0, 0},
                   Case{"bush", 8, FixtureTag::Obstacle, b2_dynamicBody, 5, 10},
                   Case{"pad", 9, FixtureTag::SpeedPad, b2_dynamicBody, 0, 0},
                   Case{"odd", 11, FixtureTag::Obstacle, b2_dynamicBody, 0, 0},
                   Case{"hugeid", -1, FixtureTag::Obstacle, b2_dynamicBody, 0, 0}}) {
        auto obstacle = Physics_ObjectFactory::createObstacle(c.name, &box2d, {320, 640});
        ASSERT_TRUE(obstacle) << c.name;
        b2Body* body = obstacle->getB2Body();
        EXPECT_EQ(obstacle->getKind(), c.kind) << c.name;
        EXPECT_EQ(physics::fixtureTag(body->GetFixtureList()), c.tag) << c.name;
        EXPECT_EQ(body->GetType(), c.type) << c.name;
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), c.linear) << c.name;
        EXPECT_FLOAT_EQ(body->GetAngularDamping(), c.angular) << c.name;
        // (320, 640) points divided by 32 is (10, 20) metres.
        EXPECT_EQ(body->GetPosition(), b2Vec2(10, 20)) << c.name;
        // Contact code starts from a body, so the body has to lead back to the object that owns
        // it.
        EXPECT_EQ(physics::bodyActor(body), obstacle.get());
    }
}

TEST_F(ShapeFileTest, EveryPolygonOfABodyGetsItsOwnTaggedFixture) {
    auto pit = Physics_ObjectFactory::createPit("twin", &box2d, {0, 0});
    ASSERT_TRUE(pit);
    int fixtures = 0;
    // Box2D keeps fixtures in a linked list. Each one needs the tag, since a contact reports
    // fixtures and either piece may be the one touched.
    for (b2Fixture* f = pit->getB2Body()->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(physics::fixtureTag(f), FixtureTag::Pit);
        ++fixtures;
    }
    EXPECT_EQ(fixtures, 2);
}

TEST_F(ShapeFileTest, MarbleTypesGetTheirPhysics) {
    struct Case {
        int type;
        float density, linear, angular;
    };
    // Type 2 is the light marble that rolls longest and type 3 the heavy one that slows soonest;
    // angular damping is the same for all three.
    for (Case c : {Case{1, 1, 1, 1}, Case{2, 0.5f, 0.5f, 1}, Case{3, 2, 2, 1}}) {
        auto marble = Physics_ObjectFactory::createVorpelin(c.type, &box2d, {64, 96});
        ASSERT_TRUE(marble);
        b2Body* body = marble->getB2Body();
        b2Fixture* f = body->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetDensity(), c.density);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 1);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), c.linear);
        EXPECT_FLOAT_EQ(body->GetAngularDamping(), c.angular);
        // Dividing the width by 64 halves it to a radius and converts it to metres in one go.
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, marble->getContentSize().width / 64);
        EXPECT_EQ(marble->getPosition(), Vec2(64, 96));
        EXPECT_EQ(physics::fixtureTag(f), FixtureTag::Marble);
    }
    // Types outside 1 to 3 give null, so callers have to check before using the result.
    EXPECT_EQ(Physics_ObjectFactory::createVorpelin(4, &box2d, {0, 0}), nullptr);
}

TEST_F(ShapeFileTest, GemsOnAOneScreenLevelAreFewAndWellInside) {
    Entity_Level l = level(1, 1, {400, 400});
    // The generator takes no level argument; it reads the current one from here.
    GlobalVariable::getInstance()->currentLevel = std::make_shared<Entity_Level>(l);
    auto parent = engine::Node::create();
    // Placement is random, so forty seeds are tried; each must give one to four gems inside the
    // same limits.
    for (long seed = 1; seed <= 40; ++seed) {
        srand48(seed);
        auto gems = Physics_ObjectFactory::generateRandomGemToCurrentLevel(&box2d, parent.get());
        ASSERT_GE(gems.size(), 1u);
        ASSERT_LE(gems.size(), 4u);
        for (const auto& gem : gems) {
            Vec2 at = gem->getPosition();
            EXPECT_GE(at.x, 350);
            EXPECT_LT(at.x, 1174);
            EXPECT_GE(at.y, 350);
            EXPECT_LT(at.y, 750);
            EXPECT_EQ(physics::fixtureTag(gem->getB2Body()->GetFixtureList()), FixtureTag::Gem);
            EXPECT_EQ(Gem::nameOfKind(gem->getKind()).substr(0, 4), "gem_");
        }
    }
    // Gems of all forty rounds pile up under one parent, so equal counts show that each gem has
    // exactly one body and none was left over.
    EXPECT_EQ(parent->getChildrenCount(), size_t(box2d.GetBodyCount()));
}

// Of 100,000 rolls: 70 % green, 15 % blue, 10 % red, 5 % gold.
TEST(GemKindTest, RollThresholdsGiveTheColoursTheirShares) {
    struct Case {
        int roll, kind;
    };
    // Both sides of every limit are tested. The limits are running totals: 70000, then 70000 +
    // 15000 = 85000, then 95000.
    for (Case c : {Case{0, 0}, Case{69999, 0}, Case{70000, 1}, Case{84999, 1}, Case{85000, 2},
                   Case{94999, 2}, Case{95000, 3}, Case{99999, 3}}) {
        EXPECT_EQ(Physics_ObjectFactory::gemKindForRoll(c.roll), c.kind) << c.roll;
    }
}

TEST_F(ShapeFileTest, PitAnimationsFollowTheCurrentStage) {
    struct Case {
        const char* stage;
        size_t normal;
        size_t panic;
    };
    // A stage without an animation list, "moon" here, gives empty frame lists instead of borrowing
    // another stage's.
    for (Case c :
         {Case{"land", 3, 3}, Case{"ice", 3, 11}, Case{"future", 3, 18}, Case{"moon", 0, 0}}) {
        GlobalVariable::getInstance()->currentStageKey = c.stage;
        auto pit = PitHell::createWithSpriteFrameName("hole.png");
        EXPECT_EQ(pit->normalFrames().size(), c.normal) << c.stage;
        EXPECT_EQ(pit->panicFrames().size(), c.panic) << c.stage;
        // A new pit reports panic until its normal animation has been run once.
        EXPECT_TRUE(pit->isPanicking());
        pit->runAnimation();
        EXPECT_FALSE(pit->isPanicking());
        pit->runAnimation();
        pit->runPanicAnimation();
        EXPECT_TRUE(pit->isPanicking());
        // The panic action replaces the normal one, so exactly one runs. With no frames there is
        // no action, yet the pit still counts as panicking.
        EXPECT_EQ(pit->getUnderlay()->getNumberOfRunningActions(), c.panic ? 1u : 0u) << c.stage;
    }

    // A pit that has played its land frames panics with the future's once the stage changes.
    auto& cache = engine::Director::instance().spriteFrameCache();
    // 64 bytes is 4 by 4 pixels at four bytes each, all opaque white.
    auto texture = std::make_shared<engine::Texture>(4, 4, std::vector<uint8_t>(64, 255));
    for (int n = 1; n <= 6; ++n) {
        cache.addSpriteFrame("pitanim_" + std::to_string(n) + ".png",
                             engine::SpriteFrame::wholeTexture(texture));
    }
    GlobalVariable::getInstance()->currentStageKey = "land";
    auto pit = PitHell::createWithSpriteFrameName("hole.png");
    pit->runAnimation();
    pit->runPanicAnimation();
    // Back to calm before the stage changes, so the next panic has to start afresh and pick its
    // frames then.
    pit->runAnimation();
    GlobalVariable::getInstance()->currentStageKey = "future";
    pit->runPanicAnimation();
    EXPECT_EQ(pit->panicFrames().size(), 18u);
    // 0.05 s a frame: the sixth (pitanim_6, not in the land list) shows from 0.25 s.
    auto scene = engine::Scene::create();
    // Actions advance only in a running scene, so the underlay is put into one.
    scene->addChild(pit->getUnderlay());
    engine::Director::instance().runWithScene(scene);
    // The sixth frame shows from 0.25 to 0.30 s, so 0.27 falls inside it.
    runner.runFor(0.27f);
    EXPECT_TRUE(pit->getUnderlay()->isFrameDisplayed(cache.getSpriteFrameByName("pitanim_6.png")));
}

TEST_F(ShapeFileTest, RollingPatternStepsBackOneFramePerFifteenPoints) {
    auto& cache = engine::Director::instance().spriteFrameCache();
    auto texture = std::make_shared<engine::Texture>(4, 4, std::vector<uint8_t>(64, 255));
    std::vector<std::string> frames;
    for (int n = 1; n <= 5; ++n) {
        frames.push_back("9/tattoo_" + std::to_string(n) + ".png");
        cache.addSpriteFrame(frames.back(), engine::SpriteFrame::wholeTexture(texture));
    }
    auto hero = VorpelinHero::createWithSpriteFrameName("hero.png");
    hero->setPosition(Vec2(100, 100));
    hero->setTattoo(engine::Sprite::createWithSpriteFrame(cache.getSpriteFrameByName(frames[0])),
                    frames);
    // Naming the base class skips any override in the hero, so the pattern changes only in the
    // explicit update that follows. The move is 44 points, and 44 / 15 gives two whole steps.
    hero->Vorpelin::setPosition(Vec2(144, 100));
    hero->updatePowerUpPosition();
    EXPECT_EQ(hero->getTextureFrameIndex(), 4) << "0 - 2 wraps to the last frame";
    // Thirty points straight up are again two steps, from 4 down to 2, so vertical movement turns
    // the pattern as well.
    hero->Vorpelin::setPosition(Vec2(144, 130));
    hero->updatePowerUpPosition();
    EXPECT_EQ(hero->getTextureFrameIndex(), 2);
    EXPECT_TRUE(hero->getTextureSprite()->isFrameDisplayed(cache.getSpriteFrameByName(frames[2])));
}

}  // namespace
}  // namespace physics_test
