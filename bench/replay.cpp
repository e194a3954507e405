// What recording costs: the state hash taken when a shot comes to rest, on a busy board, and the
// writing of an attempt's file at its end (text, then the atomic store with its fsyncs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "Replay.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/Log.h"

namespace {

std::filesystem::path assetRoot() {
    if (const char* assets = std::getenv("QUORBLY_ASSETS")) return assets;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "assets";
}

// The biggest catalogue level's board, built as the game builds it.
struct Board {
    // Starts the runner and resets the singletons before a level is selected, as the selection
    // lives in one of them. The world joins a running scene before its level is built.
    explicit Board(int level) : runner(engine::freshTestFolder("bench_replay"), assetRoot()) {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        Entity_UserData::resetForTests();
        GlobalVariable::resetForTests();
        Util_SoundManager::resetForTests();
        // Levels count from 1 here and from 0 in the catalogue, so level 80 is index 79.
        GlobalVariable::getInstance()->selectLevel(level - 1);
        scene = engine::Scene::create();
        world = Physics_VorpelinWorld::create();
        scene->addChild(world);
        engine::Director::instance().runWithScene(scene);
        // A fixed seed right before the build keeps its random draws the same from run to run.
        srand48(1);
        world->createWorldLevel();
    }
    ~Board() {
        engine::Director::instance().clearScenes();
        engine::setLogSink({});
    }
    // Declared first, so it outlives the scene and the world.
    engine::HeadlessRunner runner;
    engine::ScenePtr scene;
    std::shared_ptr<Physics_VorpelinWorld> world;
};

int bodyCount(b2World& world) {
    int count = 0;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) ++count;
    return count;
}

// An attempt of `shots` shots, each with a power-up and a checkpoint, as the board records it.
Replay attemptOf(int shots) {
    Replay replay;
    replay.version = replayGameVersion();
    replay.level = 80;
    replay.seed = 123456789;
    // Each shot takes 500 frames: power-up at the start, shot 60 frames later, checkpoint at 400.
    // For i = 2 these are frames 1000, 1060 and 1400.
    for (int i = 0; i < shots; ++i) {
        ReplayInput arm = ReplayInput::of(ReplayInput::Kind::PowerUp, 500L * i);
        arm.powerUp = i % 4 + 1;
        ReplayInput shot = ReplayInput::of(ReplayInput::Kind::Shot, 500L * i + 60);
        // Fractions with many digits keep the written numbers about as long as those of real aims.
        shot.aim = {1234.5678f + float(i), 765.4321f - float(i)};
        shot.drag = {-123.456f, 78.9012f};
        replay.inputs.push_back(arm);
        replay.inputs.push_back(shot);
        // Multiplying by i + 1 gives each checkpoint its own hash.
        replay.checkpoints.push_back({500L * i + 400, 0x0123456789abcdefull * uint64_t(i + 1)});
        replay.saved.push_back(100);
    }
    replay.ended = true;
    replay.won = true;
    // Lies after the last checkpoint: ten shots end at frame 5000, with the last checkpoint at
    // 4900.
    replay.endFrame = 500L * shots;
    return replay;
}

void BM_CheckpointHashAtRest(benchmark::State& state) {
    Board board(int(state.range(0)));
    const std::vector<long> saved = {100, 80, 120};
    // No frame runs between calls, so each one hashes the same unchanged board.
    for (auto _ : state) benchmark::DoNotOptimize(board.world->stateHash(250, saved));
    state.counters["bodies"] = bodyCount(*board.world->getMainWorld());
}
// The first level against level 80; the bodies counter shows how the cost grows with the board.
BENCHMARK(BM_CheckpointHashAtRest)->Arg(1)->Arg(80);

void BM_ReplayText(benchmark::State& state) {
    const Replay replay = attemptOf(int(state.range(0)));
    size_t bytes = 0;
    // Keeping the size uses the result, and it is reported below as the length of the text.
    for (auto _ : state) bytes = writeReplayJson(replay).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ReplayText)->Arg(1)->Arg(10)->Arg(40);

void BM_StoreAttempt(benchmark::State& state) {
    const auto folder = engine::freshTestFolder("bench_replay_store");
    // Made once outside the loop, so only the storing is timed.
    const Replay replay = attemptOf(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(storeReplay(folder, replay));
}
BENCHMARK(BM_StoreAttempt)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
