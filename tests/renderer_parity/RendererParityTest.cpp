// The same scenes drawn by the software renderer and by the OpenGL renderer of a real window
// must agree pixel by pixel. The screens are the real ones, reached through the scene
// controller on the virtual clock; each is drawn by both renderers from the same state.
//
// Needs an X display: ctest runs this program under its own Xvfb (with-xvfb.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/sdl/SdlRenderer.h"

// Read only by the sanitizer runtime (./quorbly test --sanitize): what the X11, D-Bus and Mesa
// libraries keep for the life of the process is theirs, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}

namespace {

namespace fs = std::filesystem;
using engine::sdl::SurfaceHandle;

// Two renderers seldom land an edge on the same pixel, and filtering rounds differently: a
// pixel agrees when each colour channel is within kChannelTolerance of the other picture's
// pixel there or of one of its eight neighbours. At most kDisagreeingShare of the pixels may
// disagree. A triangle sampled from the wrong texels, a blurred or misplaced picture, a missing
// sprite or a wrong tint each makes far more disagree.
constexpr int kChannelTolerance = 24;
constexpr double kDisagreeingShare = 0.01;

struct Comparison {
    int disagreeing = 0;
    int total = 0;
    int largestDifference = 0;
    double share() const { return total ? double(disagreeing) / total : 1; }
};

const uint8_t* pixelAt(const SDL_Surface& image, int x, int y) {
    return static_cast<const uint8_t*>(image.pixels) + y * image.pitch + x * 4;
}

int channelDifference(const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Both pictures are RGBA32 of the same size. `marks` (same size) gets red where they disagree.
Comparison compare(const SDL_Surface& a, const SDL_Surface& b, SDL_Surface& marks) {
    Comparison result;
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            const uint8_t* here = pixelAt(a, x, y);
            const int direct = channelDifference(here, pixelAt(b, x, y));
            result.largestDifference = std::max(result.largestDifference, direct);
            bool agrees = direct <= kChannelTolerance;
            for (int dy = -1; dy <= 1 && !agrees; ++dy) {
                for (int dx = -1; dx <= 1 && !agrees; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= a.w || ny >= a.h) continue;
                    agrees = channelDifference(here, pixelAt(b, nx, ny)) <= kChannelTolerance &&
                             channelDifference(pixelAt(a, nx, ny), pixelAt(b, x, y)) <=
                                 kChannelTolerance;
                }
            }
            auto* mark = static_cast<uint8_t*>(marks.pixels) + y * marks.pitch + x * 4;
            const uint8_t grey = uint8_t(here[0] / 4 + here[1] / 4 + here[2] / 4);
            mark[0] = agrees ? grey : 255;
            mark[1] = agrees ? grey : 0;
            mark[2] = agrees ? grey : 0;
            mark[3] = 255;
            ++result.total;
            if (!agrees) ++result.disagreeing;
        }
    }
    return result;
}

struct Scene {
    const char* name;
    std::function<void(class RendererParity&)> open;
};

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

class RendererParity : public ::testing::TestWithParam<Scene> {
public:
    RendererParity()
        : folder_(engine::freshTestFolder(std::string("parity-") + GetParam().name)),
          runner_(folder_ / "data") {
        resetSingletons();
    }
    ~RendererParity() override {
        engine::Director::instance().clearScenes();
        resetSingletons();
    }

    // One X connection and one pair of windows serve the whole suite.
    static void SetUpTestSuite() {
        // The window must be a real one on the X display, whatever the test setup prefers.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            setupError() =
                std::string("no X display (") + SDL_GetError() + "): run this under xvfb-run -a";
            return;
        }
        windows() = std::make_unique<Windows>();
        Windows& w = *windows();
        w.opengl.reset(SDL_CreateWindow("parity", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        1024, 600, SDL_WINDOW_OPENGL));
        w.software.reset(SDL_CreateWindow("parity software", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 1024, 600, SDL_WINDOW_HIDDEN));
        if (!w.opengl || !w.software) {
            setupError() = std::string("no window: ") + SDL_GetError();
            return;
        }
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_OVERRIDE);
        engine::sdl::RendererHandle gl(
            SDL_CreateRenderer(w.opengl.get(), -1, SDL_RENDERER_ACCELERATED));
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_RendererInfo info;
        if (!gl || SDL_GetRendererInfo(gl.get(), &info) != 0 ||
            std::string(info.name) != "opengl") {
            setupError() = std::string("no OpenGL renderer: ") + SDL_GetError();
            return;
        }
        engine::sdl::RendererHandle sw(
            SDL_CreateRenderer(w.software.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!sw) {
            setupError() = std::string("no software renderer: ") + SDL_GetError();
            return;
        }
        w.openglRenderer = std::make_unique<engine::sdl::SdlRenderer>(std::move(gl));
        w.softwareRenderer = std::make_unique<engine::sdl::SdlRenderer>(std::move(sw));
    }

    // SDL's video stays up until the program ends: X11, D-Bus and Mesa keep a little memory for
    // good, which the sanitizer can name only while their libraries are still loaded.
    static void TearDownTestSuite() { windows().reset(); }

    void SetUp() override { ASSERT_TRUE(setupError().empty()) << setupError(); }

    static void resetSingletons() {
        Util_SceneController::resetForTests();
        Util_SoundManager::resetForTests();
        GlobalVariable::resetForTests();
        Entity_AllAchievement::resetForTests();
        Entity_UserData::resetForTests();
    }

    static Util_SceneController* controller() { return Util_SceneController::getInstance(); }

    void run(float seconds) { runner_.step(int(seconds * 60)); }
    engine::HeadlessRunner& runner() { return runner_; }

    void drawBothAndCompare() {
        engine::Director& director = engine::Director::instance();
        ASSERT_NE(director.getRunningScene(), nullptr);
        SurfaceHandle soft = windows()->softwareRenderer->renderDesignFrame(
            director.getRunningScene(), director.getWinSize());
        SurfaceHandle gl = windows()->openglRenderer->renderDesignFrame(director.getRunningScene(),
                                                                        director.getWinSize());
        ASSERT_TRUE(soft && gl);
        ASSERT_EQ(soft->w, gl->w);
        ASSERT_EQ(soft->h, gl->h);
        SurfaceHandle marks(
            SDL_CreateRGBSurfaceWithFormat(0, soft->w, soft->h, 32, SDL_PIXELFORMAT_RGBA32));
        const Comparison result = compare(*soft, *gl, *marks);
        const std::string name = GetParam().name;
        engine::sdl::savePng(*soft, folder_ / (name + "-software.png"));
        engine::sdl::savePng(*gl, folder_ / (name + "-opengl.png"));
        engine::sdl::savePng(*marks, folder_ / (name + "-disagreeing.png"));
        std::cout << name << ": " << result.disagreeing << " of " << result.total
                  << " pixels disagree (" << result.share() * 100
                  << " %), largest channel difference " << result.largestDifference
                  << "; pictures in " << folder_.string() << "\n";
        EXPECT_LE(result.share(), kDisagreeingShare)
            << result.disagreeing << " pixels disagree; see " << name << "-disagreeing.png";
    }

private:
    struct Windows {
        // The renderers go first, then their windows.
        engine::sdl::WindowHandle opengl;
        engine::sdl::WindowHandle software;
        std::unique_ptr<engine::sdl::SdlRenderer> openglRenderer;
        std::unique_ptr<engine::sdl::SdlRenderer> softwareRenderer;
    };
    static std::unique_ptr<Windows>& windows() {
        static std::unique_ptr<Windows> suiteWindows;
        return suiteWindows;
    }
    static std::string& setupError() {
        static std::string error;
        return error;
    }

    fs::path folder_;
    engine::HeadlessRunner runner_;
};

TEST_P(RendererParity, BothRenderersDrawTheSamePicture) {
    GetParam().open(*this);
    if (HasFatalFailure()) return;
    drawBothAndCompare();
}

void openGameplay(RendererParity& test, int level) {
    ASSERT_TRUE(GlobalVariable::getInstance()->selectLevel(level - 1));
    for (const char* key : {"tutorhowtoplay", "tutorinvisible", "tutormagnet", "tutorbom",
                            "tutorshadow", "tutorrevive"}) {
        engine::Director::instance().userDefault().setBoolForKey(key, true);
    }
    RendererParity::controller()->showGameplayScene();
    test.run(4);
}

// Sprites from the menu's atlas turned, scaled, mirrored, tinted and faded, frames trimmed and
// stored turned, both kinds of label and a running particle system.
void openSpriteSampler(RendererParity& test) {
    engine::Director& director = engine::Director::instance();
    ASSERT_TRUE(director.spriteFrameCache().addSpriteFramesWithFile("scene/mainscene.plist"));
    auto scene = engine::Scene::create();
    auto background = engine::Sprite::createWithSpriteFrameName("main_bg.png");
    background->setPosition(512, 300);
    scene->addChild(background);

    const char* frame = "main_button_play.png";
    struct Placement {
        float x, y, scale, rotation;
        engine::Color3B tint;
        uint8_t opacity;
        bool flipX;
    };
    const Placement placements[] = {
        {150, 480, 1, 0, {255, 255, 255}, 255, false},     // one to one
        {400, 480, 1.7f, 0, {255, 255, 255}, 255, false},  // scaled up
        {650, 480, 0.6f, 0, {255, 255, 255}, 255, false},  // scaled down
        {850, 480, 1, 37, {255, 255, 255}, 255, false},    // turned
        {150, 300, 1.3f, -120, {255, 160, 60}, 255, false},
        {400, 300, 1, 0, {90, 200, 255}, 255, false},      // tinted
        {650, 300, 1, 0, {255, 255, 255}, 120, false},     // faded
        {850, 300, 1.2f, 15, {255, 255, 255}, 255, true},  // mirrored and turned
    };
    for (const Placement& p : placements) {
        auto sprite = engine::Sprite::createWithSpriteFrameName(frame);
        ASSERT_TRUE(sprite->getTexture()) << frame;
        sprite->setPosition(p.x, p.y);
        sprite->setScale(p.scale);
        sprite->setRotation(p.rotation);
        sprite->setColor(p.tint);
        sprite->setOpacity(p.opacity);
        sprite->setFlipX(p.flipX);
        scene->addChild(sprite);
    }

    // Trimmed and stored-turned frames cut from the same atlas texture.
    const engine::TexturePtr atlas = director.textureCache().addImage("scene/mainscene.png");
    auto trimmed = std::make_shared<engine::SpriteFrame>();
    trimmed->texture = atlas;
    trimmed->rect = engine::Rect(100, 100, 120, 80);
    trimmed->offset = engine::Vec2(15, -10);
    trimmed->originalSize = engine::Size(180, 140);
    auto turned = std::make_shared<engine::SpriteFrame>(*trimmed);
    turned->rotated = true;
    for (const auto& [framePtr, x] : {std::pair{trimmed, 120.0f}, std::pair{turned, 330.0f}}) {
        auto sprite = engine::Sprite::createWithSpriteFrame(framePtr);
        sprite->setPosition(x, 110);
        scene->addChild(sprite);
        auto scaled = engine::Sprite::createWithSpriteFrame(framePtr);
        scaled->setPosition(x + 40, 110);
        scaled->setScale(0.8f);
        scaled->setRotation(20);
        scene->addChild(scaled);
    }

    auto bitmapLabel = engine::LabelBMFont::create("Level 39 Clear!", "fonts/newsqz7.fnt");
    bitmapLabel->setPosition(700, 150);
    bitmapLabel->setColor({255, 230, 120});
    scene->addChild(bitmapLabel);
    auto turnedLabel = engine::LabelBMFont::create("1234", "fonts/scoreqz7.fnt");
    turnedLabel->setPosition(900, 60);
    turnedLabel->setRotation(-12);
    turnedLabel->setScale(1.4f);
    scene->addChild(turnedLabel);
    auto systemLabel = engine::LabelTTF::create("a marble rescue", "fonts/VTC-GarageSale.ttf", 30);
    systemLabel->setPosition(700, 60);
    scene->addChild(systemLabel);

    auto stars = engine::ParticleSystem::create("particle/winstar.plist");
    stars->setPosition(540, 200);
    scene->addChild(stars);
    director.runWithScene(scene);
    test.run(0.5f);
}

const Scene kScenes[] = {
    {"story", [](RendererParity& t) { t.controller()->showSplashScene(), t.run(11.7f); }},
    {"splash_zoom", [](RendererParity& t) { t.controller()->showSplashScene(), t.run(2.6f); }},
    {"loading", [](RendererParity& t) { t.controller()->showMainSceneWithLoading(), t.run(0.3f); }},
    {"main_menu", [](RendererParity& t) { t.controller()->showMainScene(), t.run(3); }},
    {"stage_map", [](RendererParity& t) { t.controller()->showLevelSelectionScene(), t.run(3); }},
    {"board_3x3", [](RendererParity& t) { openGameplay(t, 39); }},
    {"pause",
     [](RendererParity& t) {
         openGameplay(t, 1);
         t.run(4);  // the title has gone: the back key pauses
         t.runner().backKey();
         t.run(1.5f);
     }},
    {"shop", [](RendererParity& t) { t.controller()->showShopScene(), t.run(3); }},
    {"costume_room", [](RendererParity& t) { t.controller()->showSaloonScene(), t.run(3); }},
    {"collection", [](RendererParity& t) { t.controller()->showCollectionScene(), t.run(3); }},
    {"achievements", [](RendererParity& t) { t.controller()->showAchievementScene(), t.run(3); }},
    {"about", [](RendererParity& t) { t.controller()->showAboutScene(), t.run(3); }},
    {"sprites", openSpriteSampler},
};

INSTANTIATE_TEST_SUITE_P(Screens, RendererParity, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
