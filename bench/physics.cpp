// One shot on a busy board against bare Box2D stepping the same bodies, and one guide update.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Entity_UserData.h"
#include "Function.h"
#include "GlobalVariable.h"
#include "Physics_ShotSession.h"
#include "Physics_VorpelinWorld.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"

namespace {

// The environment variable wins. Without it the path is worked out from the running binary:
// /a/build/bench/x gives /a/build/assets. This relies on Linux's /proc, and canonical throws if
// the link cannot be resolved.
std::filesystem::path assetRoot() {
    if (const char* assets = std::getenv("QUORBLY_ASSETS")) return assets;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "assets";
}

// 3 x 2 screens, 12 marbles, 30 obstacles of every kind; the gem scatter is seeded to its
// largest count for this size (29).
Entity_Level busyLevel() {
    Entity_Level level;
    level.column = 3;
    level.row = 2;
    level.start = {500, 850};
    const char* names[] = {"stone", "barrel", "crate", "bush",  "bigstone",
                           "tree",  "block",  "water", "grass", "speedpad"};
    // The remainder picks both the kind and the column, the quotient picks the row, so each kind
    // fills one column of three. For i = 23 that is a bush at x = 900 + 3 * 230 = 1590 and y = 400
    // + 2 * 420 = 1240.
    for (int i = 0; i < 30; ++i) {
        level.obstacles.push_back(
            {names[i % 10], {900.0f + float(i % 10) * 230, 400.0f + float(i / 10) * 420}, 15});
    }
    for (int i = 0; i < 6; ++i) {
        // Names run from pit1 to pit5 and then wrap, so the sixth pit is pit1 again, at (2500,
        // 1040).
        level.pits.push_back({"pit" + std::to_string(i % 5 + 1),
                              {1100.0f + float(i % 3) * 700, 620.0f + float(i / 3) * 420},
                              0});
    }
    for (int i = 0; i < 12; ++i) {
        level.marbles.push_back(
            {i % 3 + 1, {1000.0f + float(i % 6) * 330, 700.0f + float(i / 6) * 330}});
    }
    return level;
}

// Tries seeds from 1 upwards until the first draw is 29, then seeds again with the same number,
// because the test itself used up that draw. The next caller of Function::random(1, 30) therefore
// gets 29. There is no upper limit on the search, and it works only while Function::random draws
// from the srand48 sequence.
void seedForMostGems() {
    for (long seed = 1;; ++seed) {
        srand48(seed);
        if (Function::random(1, 30) == 29) {
            srand48(seed);
            return;
        }
    }
}

// One complete game around one shot. The constructor silences the log, resets the singletons and
// drops the session in; the destructor undoes this in reverse. It works on process-wide state, so
// two boards must not be alive at once.
struct Board {
    Board() : runner(engine::freshTestFolder("bench_physics"), assetRoot()) {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        Entity_UserData::resetForTests();
        GlobalVariable::resetForTests();
        Util_SoundManager::resetForTests();
        Entity_UserData::getInstance()->arrowCount = 1;
        // Must stay directly before the session is built: a random draw in between would use up
        // the 29.
        seedForMostGems();
        session = std::make_unique<Physics_ShotSession>(runner, busyLevel());
        session->dropIn();
    }
    ~Board() {
        // The session goes first, while the director and its scenes still exist.
        session.reset();
        engine::Director::instance().clearScenes();
        engine::setLogSink({});
    }
    Physics_VorpelinWorld& world() { return session->world(); }

    // Presses on the hero, drags by (-150, -20) and lets go, with no frame run in between. The
    // position is read once, so press and release are measured from the same point.
    void fire() {
        engine::Vec2 hero = world().getHero()->getPosition();
        runner.touchDown(world().convertToWorldSpace(hero));
        runner.touchMove(world().convertToWorldSpace(hero + engine::Vec2(-150, -20)));
        runner.touchUp(world().convertToWorldSpace(hero + engine::Vec2(-150, -20)));
    }

    // Declared before the session, so it is constructed first and destroyed last.
    engine::HeadlessRunner runner;
    std::unique_ptr<Physics_ShotSession> session;
};

// The same bodies as `source`, with no listener and no game around them.
std::unique_ptr<b2World> bareCopy(b2World& source) {
    // Gravity is zero as the bodies lie on a flat board; what slows them is the damping copied
    // below.
    auto copy = std::make_unique<b2World>(b2Vec2(0, 0));
    copy->SetAllowSleeping(true);
    copy->SetContinuousPhysics(true);
    for (b2Body* body = source.GetBodyList(); body; body = body->GetNext()) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.enabled = body->IsEnabled();
        def.awake = body->IsAwake();
        b2Body* made = copy->CreateBody(&def);
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fixture;
            // The definition only borrows the shape. CreateFixture clones it, so the copy does not
            // depend on the source world afterwards.
            fixture.shape = f->GetShape();
            fixture.density = f->GetDensity();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            fixture.isSensor = f->IsSensor();
            made->CreateFixture(&fixture);
        }
    }
    return copy;
}

void BM_BusyBoardShotToRest(benchmark::State& state) {
    long frames = 0;
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Made and torn down untimed, as the bare steps' board is: only the shot's frames count.
        auto board = std::make_unique<Board>();
        board->fire();
        // Counted from here so that steps made while the board was dropping in are left out.
        long stepsBefore = board->world().getStepCount();
        state.ResumeTiming();
        while (board->world().isRunning()) {
            board->runner.step(1, 1.0f / 60);
            ++frames;
        }
        state.PauseTiming();
        steps += board->world().getStepCount() - stepsBefore;
        board.reset();
        state.ResumeTiming();
    }
    // A rate counter divides the total by the measured time, which leaves out the paused parts.
    // The two below are plain averages: 3000 steps over 10 iterations give 300 per shot.
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["steps/shot"] = double(steps) / double(state.iterations());
    state.counters["frames/shot"] = double(frames) / double(state.iterations());
}

// Bare Box2D for the same shot: one step per two frames.
void BM_BareBox2DSameShot(benchmark::State& state) {
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<Board>();
        board->fire();
        // The copy has to be taken before the loop below plays the shot out, or it would start
        // from a board already at rest.
        auto bare = bareCopy(*board->world().getMainWorld());
        long stepsBefore = board->world().getStepCount();
        while (board->world().isRunning()) board->runner.step(1, 1.0f / 60);
        long shotSteps = board->world().getStepCount() - stepsBefore;
        state.ResumeTiming();
        // The step count comes from the game's own run, so both benchmarks do the same number of
        // steps. The arguments are the time step, 3 velocity iterations and 2 position iterations.
        for (long i = 0; i < shotSteps; ++i) bare->Step(1.0f / 30, 3, 2);
        state.PauseTiming();
        steps += shotSteps;
        bare.reset();
        board.reset();
        state.ResumeTiming();
    }
    // Doubled to be comparable with the game's figure: 300 steps stand for 600 frames.
    state.counters["frames/s"] = benchmark::Counter(double(2 * steps), benchmark::Counter::kIsRate);
    state.counters["steps/shot"] = double(steps) / double(state.iterations());
}

void BM_ShootingGuideUpdate(benchmark::State& state) {
    Board board;
    float vx = 40;
    for (auto _ : state) {
        board.world().createGuideArrow(vx, 12);
        // Sweeps from 40 to 60.5 in halves and starts over, so consecutive calls never get the
        // same velocity.
        vx = vx > 60 ? 40 : vx + 0.5f;
    }
    board.world().removeGuideArrow();
}

}  // namespace

// The iteration count is fixed because each one builds a whole board outside the timer; the guide
// update below leaves the count to the library.
BENCHMARK(BM_BusyBoardShotToRest)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareBox2DSameShot)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShootingGuideUpdate)->Unit(benchmark::kMicrosecond);
