// A particle file may give no lifespan and only a variance: its particles still live, so the
// system must still emit them.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"

namespace {

TEST(ParticleLifespan, EmissionFollowsTheLifespanWithItsVariance) {
    struct Case {
        const char* name;
        double lifespan;
        double variance;
        size_t atLeast;
        size_t atMost;
    };
    // About maxParticles (40) stay alive in each living case; none without any lifespan.
    const Case cases[] = {
        {"lifespan only", 2, 0, 30, 40},
        {"zero lifespan with variance", 0, 1, 15, 40},
        {"negative lifespan with variance", -0.5, 1, 15, 40},
        {"no lifespan at all", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::HeadlessRunner runner(engine::freshTestFolder("particle_lifespan"));
        engine::ValueMap description{{"maxParticles", 40},
                                     {"duration", -1},
                                     {"particleLifespan", c.lifespan},
                                     {"particleLifespanVariance", c.variance},
                                     {"startParticleSize", 4},
                                     {"speed", 10}};
        services_test::LogCapture log;
        auto system = std::make_shared<engine::ParticleSystem>(description, "particle/test.plist");
        EXPECT_EQ(log.mentions("lets no particle live"), c.atMost == 0);
        auto scene = engine::Scene::create();
        scene->addChild(system);
        engine::Director::instance().runWithScene(scene);
        runner.runFor(3);
        EXPECT_GE(system->particleCount(), c.atLeast);
        EXPECT_LE(system->particleCount(), c.atMost);
    }
}

}  // namespace
