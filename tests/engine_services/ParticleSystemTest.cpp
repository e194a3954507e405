#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"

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

}  // namespace
