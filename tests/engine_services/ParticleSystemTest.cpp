#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "ServiceTestSupport.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/ParticleColumns.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"

namespace {

// 20 particles of 1 s: 20 a second, none textured.
constexpr const char* kSteadyEmitter = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>20</real>
<key>duration</key><real>-1</real>
<key>particleLifespan</key><real>1</real>
<key>speed</key><real>40</real>
<key>startParticleSize</key><real>4</real>
<key>startColorAlpha</key><real>1</real>
</dict></plist>)";

// The board keeps its dust hidden through every shot: hidden, a system costs nothing and stays
// as it was; the game always restarts one when it shows it.
TEST(ParticleSystem, AHiddenSystemIsHeldUntilShownAgain) {
    const auto folder = engine::freshTestFolder("particles_hidden");
    services_test::writeText(folder / "assets" / "steady.plist", kSteadyEmitter);
    engine::HeadlessRunner runner(folder / "data", folder / "assets");
    auto scene = engine::Scene::create();
    auto particles = engine::ParticleSystem::create("steady.plist");
    scene->addChild(particles);
    engine::Director::instance().runWithScene(scene);

    runner.step(30);
    const size_t living = particles->particleCount();
    EXPECT_GE(living, 8u);
    particles->setVisible(false);
    EXPECT_TRUE(particles->isPaused()) << "frames skip a hidden system";
    runner.step(120);
    EXPECT_EQ(particles->particleCount(), living) << "nothing born, nothing died";

    particles->resetSystem();
    particles->setVisible(true);
    EXPECT_FALSE(particles->isPaused());
    EXPECT_EQ(particles->particleCount(), 0u);
    runner.step(30);
    EXPECT_EQ(particles->particleCount(), living) << "the same start as the first time";

    // Paused by its owner, a system stays paused through a hide and a show.
    particles->pause();
    particles->setVisible(false);
    particles->resetSystem();
    particles->setVisible(true);
    EXPECT_TRUE(particles->isPaused());
    runner.step(30);
    EXPECT_EQ(particles->particleCount(), 0u) << "held by its owner's pause";
    particles->resume();
    runner.step(30);
    EXPECT_EQ(particles->particleCount(), living);
}

class VertexRecorder : public engine::Renderer {
public:
    void drawTriangles(const engine::Texture*, const engine::Vertex* vertices, size_t count,
                       const int*, size_t, engine::BlendMode) override {
        drawn.insert(drawn.end(), vertices, vertices + count);
    }
    std::vector<engine::Vertex> drawn;
};

// Every frame's particles as drawn, for a system standing away from the origin.
std::vector<engine::Vertex> drawnFrames(const engine::ValueMap& description, int frames) {
    engine::HeadlessRunner runner(engine::freshTestFolder("particle_motion"));
    auto scene = engine::Scene::create();
    auto system = std::make_shared<engine::ParticleSystem>(description, "particle/test.plist");
    system->setPosition(300, 200);
    scene->addChild(system);
    engine::Director::instance().runWithScene(scene);
    VertexRecorder recorder;
    for (int i = 0; i < frames; ++i) {
        runner.step();
        system->draw(recorder, system->nodeToWorldTransform(), 255, engine::colors::white);
    }
    return recorder.drawn;
}

// A step leaves out the acceleration terms that are zero for every particle. What is drawn must
// be bit for bit what the full sum gives. A gravity x of -0 makes the system keep every term
// (adding -0 can keep a zero's sign that adding +0 clears), so that twin is the reference.
TEST(ParticleSystem, LeavingOutZeroAccelerationsDrawsTheSameParticles) {
    struct Case {
        const char* name;
        double radial, radialVariance, gravityY, speed, sourceVariance;
        bool overflows;
    };
    const Case cases[] = {
        {"radial only, like the dust", -40, 10, 0, 90, 20, false},
        {"gravity only", 0, 0, -500, 220, 6, false},
        {"born on the emitter and standing still", -40, 0, 0, 0, 0, false},
        {"radial only, offsets overflow", -40, 10, 0, 3.4e38, 0, true},
        {"gravity only, offsets overflow", 0, 0, -500, 3.4e38, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ValueMap description{{"maxParticles", 12},
                                     {"duration", -1},
                                     {"particleLifespan", 1.5},
                                     {"particleLifespanVariance", 0.4},
                                     {"angle", 90},
                                     {"angleVariance", 180},
                                     {"speed", c.speed},
                                     {"speedVariance", c.speed / 3},
                                     {"radialAcceleration", c.radial},
                                     {"radialAccelVariance", c.radialVariance},
                                     {"gravityx", 0.0},
                                     {"gravityy", c.gravityY},
                                     {"sourcePositionVariancex", c.sourceVariance},
                                     {"sourcePositionVariancey", c.sourceVariance},
                                     {"startParticleSize", 20},
                                     {"finishParticleSize", 60},
                                     {"startColorAlpha", 0.8},
                                     {"startColorVarianceRed", 0.3},
                                     {"rotationEndVariance", 90}};
        const std::vector<engine::Vertex> skipping = drawnFrames(description, 150);
        description["gravityx"] = -0.0;
        const std::vector<engine::Vertex> everyTerm = drawnFrames(description, 150);

        ASSERT_FALSE(everyTerm.empty());
        ASSERT_EQ(skipping.size(), everyTerm.size());
        EXPECT_EQ(std::memcmp(skipping.data(), everyTerm.data(),
                              everyTerm.size() * sizeof(engine::Vertex)),
                  0);
        const bool reachedInfinity =
            std::any_of(everyTerm.begin(), everyTerm.end(), [](const engine::Vertex& v) {
                return !std::isfinite(v.position.x) || !std::isfinite(v.position.y);
            });
        EXPECT_EQ(reachedInfinity, c.overflows);
    }
}

// rotationIsDir turns each particle along its velocity (here straight up) in place of its own
// spin; without it the particle spins from 0 to 90 degrees clockwise over its life. Either way
// it grows from 20 to 60 points. The one particle is born in frame 30 (the emission counter,
// summed in floats, passes half a second there) and is drawn after 16 steps.
TEST(ParticleSystem, ParticlesSpinAndGrowOrTurnAlongTheirVelocity) {
    for (bool turns : {true, false}) {
        SCOPED_TRACE(turns ? "rotationIsDir" : "own rotation");
        const engine::ValueMap description{{"maxParticles", 4},
                                           {"duration", -1},
                                           {"particleLifespan", 2},
                                           {"angle", 90},
                                           {"speed", 50},
                                           {"radialAcceleration", -10},
                                           {"startParticleSize", 20},
                                           {"finishParticleSize", 60},
                                           {"rotationEnd", 90},
                                           {"startColorAlpha", 1},
                                           {"rotationIsDir", turns ? 1 : 0}};
        const std::vector<engine::Vertex> drawn = drawnFrames(description, 45);
        ASSERT_GE(drawn.size(), 4u);
        // The last particle drawn: its first corner to its second is the quad's own x axis.
        const engine::Vertex* quad = drawn.data() + drawn.size() - 4;
        const engine::Vec2 edge = quad[1].position - quad[0].position;
        const float age = 16.0f / 60;
        EXPECT_NEAR(std::hypot(edge.x, edge.y), 20 + 40 / 2.0f * age, 0.01f);
        const float degrees = engine::radiansToDegrees(std::atan2(edge.y, edge.x));
        EXPECT_NEAR(degrees, turns ? 90 : -90 / 2.0f * age, 0.01f);
    }
}

// What a frame's step must keep, field by field: a four-at-once step has to give every field
// of every particle the bits the plain one-by-one step gives it. The particles get ordinary
// values with awkward ones sprinkled in (signed zeros, NaN, infinities, denormals, the colour
// bounds), are born a few at a time so that counts are rarely a multiple of four, and die in
// the middle of groups.
TEST(ParticleSystem, FourAtOnceStepsEveryFieldAsTheOneByOneStep) {
    using engine::ParticleMotion;
    using Columns = engine::ParticleColumns;
    using Step = size_t (*)(Columns&, engine::Vec2, float);
    struct Case {
        const char* name;
        Step fours, plain;
        engine::Vec2 gravity;  // finite and not -0 where zero terms are left out
    };
    const Case cases[] = {
        {"radial only",
         engine::stepParticles<ParticleMotion::RadialOnly, false>,
         engine::stepEachParticle<ParticleMotion::RadialOnly, false>,
         {0, 0}},
        {"radial only with gravity",
         engine::stepParticles<ParticleMotion::RadialOnly, false>,
         engine::stepEachParticle<ParticleMotion::RadialOnly, false>,
         {15, -60}},
        {"gravity only",
         engine::stepParticles<ParticleMotion::GravityOnly, false>,
         engine::stepEachParticle<ParticleMotion::GravityOnly, false>,
         {0, -500}},
        {"every term",
         engine::stepParticles<ParticleMotion::Gravity, false>,
         engine::stepEachParticle<ParticleMotion::Gravity, false>,
         {-0.0f, 20}},
        {"radius",
         engine::stepParticles<ParticleMotion::Radius, false>,
         engine::stepEachParticle<ParticleMotion::Radius, false>,
         {0, 0}},
        {"radial only, turning",
         engine::stepParticles<ParticleMotion::RadialOnly, true>,
         engine::stepEachParticle<ParticleMotion::RadialOnly, true>,
         {0, -60}},
        {"gravity only, turning",
         engine::stepParticles<ParticleMotion::GravityOnly, true>,
         engine::stepEachParticle<ParticleMotion::GravityOnly, true>,
         {0, -60}},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {0, -0.0f, nan,    -nan,   inf,   -inf,   1e-45f, -1e-45f, 1e-39f,
                             1, -1,    0.999f, 1.001f, 3e38f, -3e38f, 1e-20f, -2e-38f};
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::minstd_rand random(7);
        auto uniform = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        auto value = [&](Columns::Field field) {
            if (random() % 12 == 0) return awkward[random() % std::size(awkward)];
            switch (field) {
                case Columns::Red:
                case Columns::Green:
                case Columns::Blue:
                case Columns::Alpha:
                    return uniform(-0.1f, 1.1f);
                case Columns::TimeToLive:
                    return uniform(0, 0.6f);
                default:
                    return uniform(-300, 300);
            }
        };
        Columns fours(37), plain(37);
        int deaths = 0;
        for (int frame = 0; frame < 400; ++frame) {
            const int born = int(random() % 4);
            for (int n = 0; n < born && fours.size() < fours.capacity(); ++n) {
                const size_t i = fours.add();
                ASSERT_EQ(plain.add(), i);
                for (int field = 0; field < Columns::kFieldCount; ++field) {
                    const auto f = Columns::Field(field);
                    fours.at(f, i) = plain.at(f, i) = value(f);
                }
                // Some start on the emitter and standing still, as with no spread and no speed.
                if (random() % 8 == 0) {
                    for (auto f : {Columns::OffsetX, Columns::OffsetY, Columns::VelocityX,
                                   Columns::VelocityY})
                        fours.at(f, i) = plain.at(f, i) = random() % 2 ? 0.0f : -0.0f;
                }
            }
            const float dt = frame % 50 == 49 ? 0.25f : 1.0f / 60;
            const size_t before = plain.size();
            const size_t firstDead = c.plain(plain, c.gravity, dt);
            ASSERT_EQ(c.fours(fours, c.gravity, dt), firstDead) << "frame " << frame;
            fours.dropDead(firstDead);
            plain.dropDead();  // looking at every particle
            deaths += int(before - plain.size());
            ASSERT_EQ(fours.size(), plain.size()) << "frame " << frame;
            for (int field = 0; field < Columns::kFieldCount; ++field) {
                const auto f = Columns::Field(field);
                for (size_t i = 0; i < plain.size(); ++i) {
                    ASSERT_EQ(bits(fours.at(f, i)), bits(plain.at(f, i)))
                        << "frame " << frame << ", particle " << i << ", field " << field << ": "
                        << fours.at(f, i) << " vs " << plain.at(f, i);
                }
            }
        }
        EXPECT_GT(deaths, 200) << "particles must die throughout";
    }
}

}  // namespace
