// One headless frame of 2,000 nodes, each running a looping sequence of actions.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"

namespace {

constexpr int kNodes = 2000;

// Counts what would be drawn, so the visit is measured without a GPU.
class CountingRenderer : public engine::Renderer {
public:
    void drawTriangles(const engine::Texture*, const engine::Vertex*, size_t, const int*,
                       size_t indexCount, engine::BlendMode) override {
        // Adding up the index counts gives each draw call a visible effect while costing next to
        // nothing itself.
        indices += indexCount;
    }
    size_t indices = 0;
};

// Builds the scene both benchmarks step. The callbacks capture this object, so it must stay in
// place while the actions run.
struct BusyScene {
    explicit BusyScene(bool draw) : runner(engine::freshTestFolder("bench_engine_frame")) {
        auto scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        for (int i = 0; i < kNodes; ++i) {
            // Coloured quads so that drawing has real work to hand to the renderer.
            auto node = engine::LayerColor::create({200, 100, 50, 255}, {8, 8});
            // Integer division fills rows of 100, ten units apart: node 250 lands at 500, 20.
            node->setPosition(float(i % 100) * 10, float(i / 100) * 10);
            // One round takes 0.5 + 0.25 + 0.25 = 1 second of action time, so each node adds one
            // callback per round.
            node->runAction(engine::repeatForever(engine::sequence({
                engine::moveBy(0.5f, {5, 3}),
                engine::scaleTo(0.25f, 1.5f),
                engine::fadeTo(0.25f, 128),
                engine::callFunc([this] { ++callbacks; }),
            })));
            scene->addChild(node);
        }
        // The two benchmarks differ only in this renderer, so the gap between their times is the
        // cost of drawing.
        if (draw) engine::Director::instance().setRenderer(&renderer);
    }
    engine::HeadlessRunner runner;
    CountingRenderer renderer;
    long callbacks = 0;
};

void BM_FrameTickOnly(benchmark::State& state) {
    BusyScene busy(false);
    // The scene is built before the loop, so only the frame steps are timed.
    for (auto _ : state) busy.runner.step();
    benchmark::DoNotOptimize(busy.callbacks);
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_FrameTickOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameTickAndVisit(benchmark::State& state) {
    BusyScene busy(true);
    for (auto _ : state) busy.runner.step();
    // Using the total keeps the compiler from discarding the counting as unused work.
    benchmark::DoNotOptimize(busy.renderer.indices);
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_FrameTickAndVisit)->Unit(benchmark::kMicrosecond);

}  // namespace
