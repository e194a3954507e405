/*
 * Puts a complete board under test without a window or sound. The constructor writes a shape file,
 * points the headless runner at it and resets the shared singletons; build() then sets the current
 * level, creates the world and steps it until the hero has dropped in. From there tests send
 * touches with drag(), advance frames with runUntil() and read results from RecordingDelegate, the
 * silent audio backend and the scripted host. build() has to come before hero(), screen() or
 * drag(), because all three go through the world it creates.
 */
#pragma once
// A headless board on the real world and atlases, with a small shape file of its own so that
// every test knows the exact shapes it plays on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../bridge/TestApplication.h"
#include "Entity_UserData.h"
#include "GameplayDelegate.h"
#include "GlobalVariable.h"
#include "Physics_PELoader.h"
#include "Physics_ShotSession.h"
#include "Physics_VorpelinWorld.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "bridge/ScriptedHost.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/SilentAudio.h"

namespace physics_test {

// std::to_string writes six decimals, so point(20, -20) becomes "{ 20.000000,-20.000000 }", the
// brace-and-comma form that Physics_PELoader::parsePoint reads.
inline engine::Value point(float x, float y) {
    return engine::Value("{ " + std::to_string(x) + "," + std::to_string(y) + " }");
}

// Takes half extents in points around the body's origin and lists the corners counter-clockwise
// from the lower right. box(20, 300) is therefore 40 wide and 600 high, or 1.25 by 18.75 metres at
// 32 points to the metre.
inline engine::Value box(float halfWidth, float halfHeight) {
    return engine::ValueVector{point(halfWidth, -halfHeight), point(halfWidth, halfHeight),
                               point(-halfWidth, halfHeight), point(-halfWidth, -halfHeight)};
}

// The kind is stored as text under "id", and all polygons share one fixture dictionary. Material
// values therefore apply to the whole body even when it is made of several polygons.
inline engine::Value body(int kind, bool sensor, engine::ValueVector polygons, float density = 1,
                          float restitution = 0.5f) {
    engine::ValueMap fixture{{"density", density},         {"friction", 0.3},
                             {"restitution", restitution}, {"isSensor", sensor},
                             {"id", std::to_string(kind)}, {"polygons", std::move(polygons)}};
    return engine::ValueMap{{"fixtures", engine::ValueVector{fixture}}};
}

// Bodies named after what they are in these tests.
inline engine::ValueMap fixtureBodies() {
    engine::ValueMap bodies;
    bodies["rock"] = body(0, false, {box(20, 20)});
    bodies["wall"] = body(0, false, {box(20, 300)});
    bodies["pool"] = body(1, true, {box(100, 100)}, 0);
    bodies["lawn"] = body(2, true, {box(100, 100)}, 0);
    bodies["cracks"] = body(3, true, {box(100, 100)}, 0);
    bodies["crate"] = body(4, false, {box(20, 20)});
    bodies["heavy5"] = body(5, false, {box(20, 20)});
    bodies["heavy6"] = body(6, false, {box(20, 20)});
    bodies["block"] = body(7, false, {box(20, 20)});
    bodies["bush"] = body(8, false, {box(20, 20)});
    bodies["pad"] = body(9, true, {box(100, 100)}, 0);
    bodies["odd"] = body(11, false, {box(20, 20)});
    bodies["hugeid"] = body(0, false, {box(20, 20)});  // a kind code far outside int's range
    // body() takes an int, so the out-of-range code has to be written over the finished
    // dictionary.
    bodies["hugeid"].asDict()["fixtures"].asArray()[0].asDict()["id"] = engine::Value("1e20");
    bodies["hole"] = body(0, true, {box(40, 40)}, 0);
    bodies["crater"] = body(0, true, {box(500, 250)}, 0);
    // Two separate pieces: the square ends at x = 20 and the triangle starts at x = 30, so they
    // cannot be mistaken for one hull.
    bodies["twin"] = body(
        0, false, {box(20, 20), engine::ValueVector{point(30, 0), point(60, 0), point(45, 30)}});
    engine::ValueVector collinear{point(0, 0), point(10, 10), point(20, 20)};
    engine::ValueVector nine;
    // Nine points 40 degrees apart on a circle of radius 30: convex and well spaced, so the only
    // thing wrong with the polygon is that it has one point more than Box2D's usual limit of
    // eight.
    for (int i = 0; i < 9; ++i) {
        float angle = float(i) * 2 * engine::kPi / 9;
        nine.push_back(point(30 * std::cos(angle), 30 * std::sin(angle)));
    }
    // The good square comes last, so it is built only if the loader carries on after the two bad
    // polygons.
    bodies["broken"] = body(0, false, {collinear, nine, box(10, 10)});
    bodies["allbroken"] = body(0, false, {collinear});
    for (const char* gem : {"gem_green", "gem_blue", "gem_red", "gem_gold"}) {
        bodies[gem] = body(0, true, {box(10, 10)}, 0);
    }
    return bodies;
}

// The asset root for these tests: the shape file above over the generated assets.
inline std::filesystem::path writeFixtureAssets() {
    std::filesystem::path root = engine::freshTestFolder("physics_assets");
    std::filesystem::path shapes = root / "marble/terrain/land/obstaclephysics.plist";
    // The folders have to exist before the write below. The path under the root is the same
    // relative path the shape tests hand to the loader.
    std::filesystem::create_directories(shapes.parent_path());
    engine::writeFileAtomically(shapes,
                                engine::writePlist(engine::ValueMap{{"bodies", fixtureBodies()}}));
    return root;
}

// Every callback, in order, as one word each.
class RecordingDelegate : public GameplayDelegate {
public:
    // Plain notifications share one list, which keeps their order. Callbacks that carry a value go
    // to lists of their own, so their order relative to these words is not recorded.
    void gameplaySuccess(void*) override { events.push_back("success"); }
    void gameplayFailed(void*) override { events.push_back("failed"); }
    void gameplayShoot() override { events.push_back("shoot"); }
    void gameplayGemCollect(int kind) override { gems.push_back(kind); }
    void gameplayPowerUpUsed(int id) override { powerUps.push_back(id); }
    // Both lists grow together, so saved[i] and savedAt[i] describe the same marble.
    void gameplayMarbleOutside(long value, engine::Vec2 at) override {
        saved.push_back(value);
        savedAt.push_back(at);
    }
    void gameplayStartAnimation() override { events.push_back("start"); }
    void gameplayEndAnimation() override { events.push_back("end"); }
    void gameplayReviveHeroEnd() override { events.push_back("revived"); }
    void gameplayAllMarbleStop() override { events.push_back("stop"); }
    void gameplayYippieEnd() override { events.push_back("yippie"); }

    int count(const std::string& event) const {
        return int(std::count(events.begin(), events.end(), event));
    }

    std::vector<std::string> events;
    std::vector<int> gems;
    std::vector<int> powerUps;
    std::vector<long> saved;
    std::vector<engine::Vec2> savedAt;
};

class BoardTest : public ::testing::Test {
protected:
    // The shape file is written while the runner's arguments are evaluated, so it is on disk
    // before the runner exists. The runner is also the first member, hence constructed before the
    // others and destroyed after them.
    BoardTest() : runner(engine::freshTestFolder("physics_data"), writeFixtureAssets()) {
        if (const char* assets = std::getenv("QUORBLY_ASSETS")) {
            engine::Director::instance().fileUtils().addSearchPath(assets);
        }
        // These singletons outlive a single test when several run in one process, so each test
        // starts by clearing what an earlier one left behind.
        Entity_UserData::resetForTests();
        GlobalVariable::resetForTests();
        Util_SoundManager::resetForTests();
        host.attach(app.hostClass());
        // A fixed seed makes every draw from the drand48 family repeat from run to run.
        srand48(7);
        Entity_UserData::getInstance()->arrowCount = 0;
    }
    ~BoardTest() override {
        engine::Director::instance().clearScenes();
        world.reset();
        Util_SoundManager::resetForTests();
    }

    static Entity_Level level(int columns, int rows, engine::Vec2 start) {
        Entity_Level l;
        l.column = columns;
        l.row = rows;
        l.start = start;
        return l;
    }

    // Builds the board and runs its drop-in; the view is then at scale 1 with the layer at the
    // origin so that screen and board points differ by whole numbers.
    void build(const Entity_Level& l) {
        // The level is copied, so changing the caller's object after build() has no effect on the
        // board.
        GlobalVariable::getInstance()->currentLevel = std::make_shared<Entity_Level>(l);
        auto scene = engine::Scene::create();
        world = Physics_VorpelinWorld::create();
        // The world gets the address of a member declared before it, so the delegate is destroyed
        // after the fixture's own reference to the world.
        world->setGameplayDelegate(&delegate);
        scene->addChild(world);
        engine::Director::instance().runWithScene(scene);
        world->createWorldLevel();
        world->reviveHero();
        runUntil([&] { return world->isReady(); });
        // In a helper, ASSERT returns from build() only; the calling test carries on with its next
        // line.
        ASSERT_TRUE(world->isReady());
        world->setScale(1.0f, {0, 0});
        world->setPosition({0, 0});
        // Sounds of the drop-in are dropped here, so effectCount() starts from zero for the test's
        // own actions.
        audio().clearRequests();
    }

    // The condition is checked before each step, so nothing runs if it already holds. After
    // maxFrames steps, 3600 by default, the loop ends without reporting anything, so callers
    // assert the condition themselves where it matters.
    void runUntil(const std::function<bool()>& done, int maxFrames = 60 * 60) {
        for (int i = 0; i < maxFrames && !done(); ++i) runner.step();
    }

    // A failure or success ends the wait at once, while "yippie" also needs the board to be ready
    // for the next shot. Events add up over a test, so clear the delegate before waiting for a
    // second shot.
    void runUntilEvaluated() {
        runUntil([&] {
            return delegate.count("failed") > 0 || delegate.count("success") > 0 ||
                   (delegate.count("yippie") > 0 && world->isReady());
        });
    }

    VorpelinHero& hero() { return *world->getHero(); }
    engine::Vec2 screen(engine::Vec2 layerPoint) { return world->convertToWorldSpace(layerPoint); }

    // Drags from the hero to hero + drag and releases.
    void drag(engine::Vec2 offset, bool release = true) {
        // The shot goes against the pull: an offset of {-60, 0} sends the hero to the right. The
        // position is read once, so both later touches are relative to where the drag began.
        engine::Vec2 h = hero().getPosition();
        runner.touchDown(screen(h));
        runner.touchMove(screen(h + offset));
        if (release) runner.touchUp(screen(h + offset));
    }

    b2Vec2 heroVelocity() { return hero().getB2Body()->GetLinearVelocity(); }

    engine::SilentAudio& audio() {
        // A cast to a reference throws std::bad_cast if the director holds another audio backend,
        // so a wrong setup fails here instead of counting nothing.
        return dynamic_cast<engine::SilentAudio&>(engine::Director::instance().audio());
    }
    int effectCount(const std::string& name) {
        const std::string path = "marble/sfx/mp3/" + name + ".mp3";
        const auto& played = audio().playedEffects();
        return int(std::count(played.begin(), played.end(), path));
    }
    int vibrations() {
        int n = 0;
        for (const auto& request : host.requests()) n += request.method == "vibrate";
        return n;
    }

    engine::HeadlessRunner runner;
    TestApplication app;
    bridge::ScriptedHost host;
    RecordingDelegate delegate;
    std::shared_ptr<Physics_VorpelinWorld> world;
};

}  // namespace physics_test
