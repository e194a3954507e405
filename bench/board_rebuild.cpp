// Building a board again and again, as the solver's trials, the replays and a retry do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "tools/levels/WorldPlay.h"

namespace {

constexpr long kGemSeed = 20240601;

std::filesystem::path assetRoot() {
    if (const char* assets = std::getenv("QUORBLY_ASSETS")) return assets;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "assets";
}

struct Session {
    explicit Session(int level)
        : session(engine::freshTestFolder("bench_board_rebuild"), assetRoot()) {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        session.selectLevel(level);
    }
    ~Session() { engine::setLogSink({}); }
    levels::PlaySession session;
};

// A spread of shots around the hero, like the solver's first grid.
std::vector<levels::Shot> shotGrid() {
    std::vector<levels::Shot> shots;
    for (int a = 0; a < 36; ++a) {
        for (float length : {60.0f, 140.0f}) shots.push_back({float(a) * 10, length});
    }
    return shots;
}

// One solver trial: a fresh board of the level and one shot played to rest.
[[gnu::noinline]] int solverTrial(levels::PlaySession& session, const levels::Shot& shot) {
    levels::WorldPlay play(session, kGemSeed);
    return play.shoot(shot).steps;
}

void BM_SolverTrial(benchmark::State& state) {
    Session s(int(state.range(0)));
    const auto shots = shotGrid();
    {
        // the first board of a process loads what every later one finds ready
        levels::WorldPlay warmUp(s.session, kGemSeed);
        warmUp.shoot(shots.back());
    }
    size_t next = 0;
    long steps = 0;
    for (auto _ : state) {
        steps += solverTrial(s.session, shots[next]);
        next = (next + 1) % shots.size();
    }
    state.counters["shots/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["steps/shot"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_SolverTrial)->Arg(1)->Arg(80)->Unit(benchmark::kMillisecond);

// The retry of the gameplay screen: the board's content goes and is built again in place.
[[gnu::noinline]] void retryBoard(Physics_VorpelinWorld& world) {
    world.resetAll();
    world.initWorld();
    world.createWorldLevel();
}

void BM_RetryThreeByThree(benchmark::State& state) {
    Session s(80);
    const auto& level = *GlobalVariable::getInstance()->getCurrentLevel();
    if (level.column != 3 || level.row != 3) state.SkipWithError("level 80 is not 3 x 3");
    srand48(kGemSeed);
    auto scene = engine::Scene::create();
    auto world = Physics_VorpelinWorld::create();
    scene->addChild(world);
    engine::Director::instance().runWithScene(scene);
    world->createWorldLevel();
    for (auto _ : state) retryBoard(*world);
    engine::Director::instance().clearScenes();
}
BENCHMARK(BM_RetryThreeByThree)->Unit(benchmark::kMicrosecond);

}  // namespace
