// 1,000 sprites of one atlas: collected into one SDL_RenderGeometry call (what SdlRenderer does)
// against one geometry call per sprite and against one SDL_RenderCopyEx per sprite, on the software
// renderer and, where there is one, an accelerated renderer. Run: bench_render_batch
// (SDL_VIDEODRIVER=offscreen for the software case alone).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

using engine::sdl::SdlRenderer;

constexpr int kSprites = 1000;

// The window is declared before the renderer, so it is destroyed after it, as SDL needs.
struct Setup {
    engine::sdl::WindowHandle window;
    std::unique_ptr<SdlRenderer> renderer;
    engine::TexturePtr atlas;
    std::vector<engine::Vertex> quads;  // four corners per sprite
};

// Returns null when video, the window or the wanted kind of renderer is not to be had; callers
// then skip their benchmark.
std::unique_ptr<Setup> makeSetup(bool accelerated) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    auto setup = std::make_unique<Setup>();
    setup->window.reset(SDL_CreateWindow("bench", 0, 0, 1024, 600, SDL_WINDOW_HIDDEN));
    if (!setup->window) return nullptr;
    engine::sdl::RendererHandle sdl(SDL_CreateRenderer(
        setup->window.get(), -1, accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE));
    if (!sdl) return nullptr;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl.get(), &info);
    // Checks what was really created, since a software renderer here would give figures under the
    // wrong name.
    if (accelerated && (info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
    setup->renderer = std::make_unique<SdlRenderer>(std::move(sdl));

    std::vector<uint8_t> pixels(256 * 256 * 4);
    // Fills the atlas with a pattern that varies in colour and alpha; the cast wraps at 256, so
    // byte 40 holds 280 - 256 = 24.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    setup->atlas = std::make_shared<engine::Texture>(256, 256, std::move(pixels), "bench");

    for (int i = 0; i < kSprites; ++i) {
        engine::AffineTransform place;
        // Each sprite is turned 0.37 radians further than the one before, so copies cannot fall
        // back on plain upright blits.
        const float angle = float(i) * 0.37f;
        place.a = std::cos(angle);
        place.b = -std::sin(angle);
        place.c = std::sin(angle);
        place.d = std::cos(angle);
        // Scatters the centres over the 1024 x 600 window without random numbers, so runs are
        // comparable. Sprite 30 lands at x = 1110 % 1000 + 12 = 122 and y = 1590 % 580 + 10 = 440.
        place.tx = float((i * 37) % 1000) + 12;
        place.ty = float((i * 53) % 580) + 10;
        engine::Vertex corners[4];
        // Used for both x and y, so the sprites walk along the diagonal of the atlas: sprite 18
        // takes the cell at (32, 32).
        const float cell = float(i % 16) * 16;
        engine::makeQuad(corners, place, engine::Rect(-12, -12, 24, 24), setup->atlas.get(),
                         engine::Rect(cell, cell, 16, 16), false, {255, 255, 255, 200});
        // Sprite i owns the vertices from i * 4 on; the drawing loops index by this.
        setup->quads.insert(setup->quads.end(), corners, corners + 4);
    }
    return setup;
}

// Draws every quad through SdlRenderer once per iteration, however it is configured.
void drawQuadFrames(benchmark::State& state, Setup& setup) {
    engine::Viewport viewport;
    viewport.pixels = engine::Rect(0, 0, 1024, 600);
    for (auto _ : state) {
        setup.renderer->beginFrame(viewport, {1024, 600});
        for (int i = 0; i < kSprites; ++i) {
            setup.renderer->drawQuad(setup.atlas.get(), &setup.quads[size_t(i) * 4],
                                     engine::BlendMode::Normal);
        }
        setup.renderer->endFrame();
        // SDL queues drawing commands. Without the flush, the loop would mostly time the queueing
        // and leave the drawing to some later call. Nothing is presented.
        SDL_RenderFlush(setup.renderer->sdlRenderer());
    }
    state.counters["submissions"] = double(setup.renderer->submissionCount());
    // Makes the library report sprites per second beside the time per frame.
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void drawSprites(benchmark::State& state, bool accelerated, bool batched) {
    auto setup = makeSetup(accelerated);
    if (!setup) {
        // SkipWithError does not leave the function, so the return is needed before setup is used.
        state.SkipWithError("no such renderer here");
        return;
    }
    setup->renderer->setBatching(batched);
    // With copies off the quads go out as geometry, which is what the batched and one-call cases
    // compare.
    setup->renderer->setQuadCopies(false);
    drawQuadFrames(state, *setup);
}

// SdlRenderer's copy path: the same quads as one SDL_RenderCopyEx each.
void copyThroughRenderer(benchmark::State& state, bool accelerated) {
    auto setup = makeSetup(accelerated);
    if (!setup) {
        state.SkipWithError("no such renderer here");
        return;
    }
    // The benchmark's argument picks the filter: 0 for nearest, 1 for smooth.
    setup->atlas->setSmooth(state.range(0) != 0);
    setup->renderer->setQuadCopies(true);
    drawQuadFrames(state, *setup);
}

// The alternative to geometry: SDL_RenderCopyEx per sprite, colour and alpha as texture mods.
void copySprites(benchmark::State& state, bool accelerated) {
    auto setup = makeSetup(accelerated);
    if (!setup) {
        state.SkipWithError("no such renderer here");
        return;
    }
    SDL_Renderer* sdl = setup->renderer->sdlRenderer();
    // Belongs to the renderer inside setup. Declared after setup, it is released first, while that
    // renderer still exists.
    engine::sdl::TextureHandle texture(
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 256, 256));
    // The last argument is the length of a row in bytes: 256 pixels of 4 bytes.
    SDL_UpdateTexture(texture.get(), nullptr, setup->atlas->pixels().data(), 256 * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(),
                            state.range(0) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (int i = 0; i < kSprites; ++i) {
            const engine::Vertex* q = &setup->quads[size_t(i) * 4];
            // Corners 0 and 2 lie opposite each other, so their midpoint is the sprite's centre.
            // The angle comes from the edge between corners 0 and 1. Both are worked out inside
            // the timed loop, as part of the price of this path.
            const engine::Vec2 centre = (q[0].position + q[2].position) / 2;
            const float angle = engine::radiansToDegrees(
                std::atan2(q[1].position.y - q[0].position.y, q[1].position.x - q[0].position.x));
            const SDL_Rect source{(i % 16) * 16, (i % 16) * 16, 16, 16};
            // The quads have y pointing up and SDL has it pointing down, so y is flipped and the
            // half size taken off. A centre of (122, 440) gives a corner at (110, 148).
            const SDL_FRect target{centre.x - 12, 600 - centre.y - 12, 24, 24};
            // The mods are state of the texture and apply to the copies that follow, so they are
            // set before each one.
            SDL_SetTextureColorMod(texture.get(), q[0].color.r, q[0].color.g, q[0].color.b);
            SDL_SetTextureAlphaMod(texture.get(), q[0].color.a);
            // The sign changes because SDL turns clockwise on a y-down screen. The null centre
            // means rotation about the middle of the target.
            SDL_RenderCopyExF(sdl, texture.get(), &source, &target, -angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(sdl);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// The wrappers below only fix the flags; in drawSprites they are accelerated first, then batched.
void BM_Software_Batched(benchmark::State& s) {
    drawSprites(s, false, true);
}
void BM_Software_OneCallEach(benchmark::State& s) {
    drawSprites(s, false, false);
}
void BM_Software_CopyEach(benchmark::State& s) {
    copySprites(s, false);
}
void BM_Software_RendererCopies(benchmark::State& s) {
    copyThroughRenderer(s, false);
}
void BM_Accelerated_CopyEach(benchmark::State& s) {
    copySprites(s, true);
}
void BM_Accelerated_Batched(benchmark::State& s) {
    drawSprites(s, true, true);
}
void BM_Accelerated_OneCallEach(benchmark::State& s) {
    drawSprites(s, true, false);
}

BENCHMARK(BM_Software_Batched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Software_OneCallEach)->Unit(benchmark::kMillisecond);
// The two arguments run the copy cases with nearest and with linear filtering, whose costs can
// differ widely in software.
BENCHMARK(BM_Software_CopyEach)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Software_RendererCopies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Accelerated_Batched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Accelerated_OneCallEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Accelerated_CopyEach)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
