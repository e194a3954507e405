// One frame of real screens (the main menu, the story, a 3 x 3 board, the shop) drawn into a
// 1024 x 600 window and presented, on the software renderer and on OpenGL. The screens are
// reached through the scene controller on the virtual clock, as the game reaches them.
// Run under an X display, for example:
//   tests/renderer_parity/with-xvfb.sh build/bench/bench_screen_drawing
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/UserDefault.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

void resetSingletons() {
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    GlobalVariable::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
}

void run(engine::HeadlessRunner& runner, float seconds) {
    runner.step(int(seconds * 60));
}

// Older trees load a level without choosing its stage; the benchmark builds against them too.
template <class Catalogue>
auto chooseLevel(Catalogue* catalogue, int index, int) -> decltype(catalogue->selectLevel(index)) {
    return catalogue->selectLevel(index);
}
template <class Catalogue>
bool chooseLevel(Catalogue* catalogue, int index, long) {
    catalogue->currentLevelIndex = index;
    catalogue->currentLevelNumber = index + 1;
    return catalogue->parseLevel(index);
}

struct Screen {
    const char* name;
    std::function<void(engine::HeadlessRunner&)> open;
};

const Screen kScreens[] = {
    {"menu",
     [](engine::HeadlessRunner& r) {
         Util_SceneController::getInstance()->showMainScene();
         run(r, 3);
     }},
    {"story",
     [](engine::HeadlessRunner& r) {
         Util_SceneController::getInstance()->showSplashScene();
         run(r, 11.7f);
     }},
    {"board_3x3",
     [](engine::HeadlessRunner& r) {
         chooseLevel(GlobalVariable::getInstance(), 38, 0);  // level 39: three by three screens
         for (const char* key : {"tutorhowtoplay", "tutorinvisible", "tutormagnet", "tutorbom",
                                 "tutorshadow", "tutorrevive"}) {
             engine::Director::instance().userDefault().setBoolForKey(key, true);
         }
         Util_SceneController::getInstance()->showGameplayScene();
         run(r, 6);
     }},
    {"shop",
     [](engine::HeadlessRunner& r) {
         Util_SceneController::getInstance()->showShopScene();
         run(r, 3);
     }},
};

// state.range(0): the screen; state.range(1): 0 software, 1 OpenGL.
void BM_DrawScreen(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    const bool opengl = state.range(1) != 0;
    state.SetLabel(std::string(screen.name) + (opengl ? " opengl" : " software"));
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    engine::sdl::WindowHandle window(SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED,
                                                      SDL_WINDOWPOS_UNDEFINED, 1024, 600,
                                                      opengl ? SDL_WINDOW_OPENGL : 0));
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, opengl ? "opengl" : "software");
    engine::sdl::RendererHandle sdl(SDL_CreateRenderer(
        window.get(), -1, opengl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE));
    SDL_RendererInfo info;
    if (!sdl || SDL_GetRendererInfo(sdl.get(), &info) != 0 ||
        (opengl && (info.flags & SDL_RENDERER_SOFTWARE))) {
        state.SkipWithError("no such renderer here");
        return;
    }
    engine::sdl::SdlRenderer renderer(std::move(sdl));
    {
        engine::HeadlessRunner runner(engine::freshTestFolder(std::string("bench-") + screen.name));
        resetSingletons();
        screen.open(runner);
        engine::Director& director = engine::Director::instance();
        engine::Viewport viewport;
        viewport.pixels = engine::Rect(0, 0, 1024, 600);
        uint32_t pixel = 0;
        const SDL_Rect corner{0, 0, 1, 1};
        for (auto _ : state) {
            renderer.beginFrame(viewport, director.getWinSize());
            director.getRunningScene()->visit(renderer, engine::AffineTransform::identity(), 255,
                                              engine::colors::white);
            renderer.endFrame();
            // Waits for the drawing to be done, on OpenGL too.
            SDL_RenderReadPixels(renderer.sdlRenderer(), &corner, SDL_PIXELFORMAT_RGBA32, &pixel,
                                 4);
            SDL_RenderPresent(renderer.sdlRenderer());
        }
        benchmark::DoNotOptimize(pixel);
        director.clearScenes();
        resetSingletons();
    }
}

BENCHMARK(BM_DrawScreen)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
