// Sprites zoomed far past the window's edges, drawn through the desktop host's software renderer
// the way the splash logo's zoom-in draws them. SDL's software rasteriser reads past the texture
// for such geometry; with the allocator handing big blocks their own mappings, those reads fault.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/sdl/DesktopHost.h"

namespace {

using engine::Color4B;

constexpr Color4B kInside{200, 120, 40, 255};
constexpr Color4B kOutside{20, 220, 240, 255};

// A 2048 x 1392 atlas, the splash atlas's size, with one 680 x 250 frame where its logo is.
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasHeight = 1392;
const engine::Rect kFrame(1034, 570, 680, 250);

engine::TexturePtr makeAtlas() {
    std::vector<uint8_t> pixels(size_t(kAtlasWidth) * kAtlasHeight * 4);
    for (int y = 0; y < kAtlasHeight; ++y) {
        for (int x = 0; x < kAtlasWidth; ++x) {
            const bool inside = kFrame.containsPoint({float(x) + 0.5f, float(y) + 0.5f});
            const Color4B c = inside ? kInside : kOutside;
            uint8_t* p = &pixels[(size_t(y) * kAtlasWidth + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return std::make_shared<engine::Texture>(kAtlasWidth, kAtlasHeight, std::move(pixels), "atlas");
}

struct Zoom {
    const char* name;
    float fromScale;
    float rotation;
    engine::Vec2 position;
    bool flipX;
};

// Draws the zoom frame by frame, then checks that the last frame (the sprite still covering the
// whole window) shows only the frame's own colour. Exits with 0 when it does.
void drawZoom(const Zoom& zoom) {
    // Big blocks get their own mappings, so a read past the texture's pixels faults at once.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const auto folder = engine::freshTestFolder(std::string("zoom-") + zoom.name);
    engine::sdl::DesktopOptions options;
    options.headless = true;
    options.dataFolder = folder / "data";
    engine::sdl::DesktopHost host(options);
    if (!host.open()) std::exit(2);

    auto scene = engine::Scene::create();
    auto logo = engine::Sprite::createWithTexture(makeAtlas());
    logo->setTextureRect(kFrame);
    logo->setPosition(zoom.position);
    logo->setRotation(zoom.rotation);
    logo->setFlipX(zoom.flipX);
    scene->addChild(logo);
    engine::Director::instance().runWithScene(scene);
    const int frames = 30;
    for (int i = 0; i <= frames; ++i) {
        // Down to a scale that still covers the window: 680 x 250 at 6 is 4080 x 1500.
        logo->setScale(zoom.fromScale + (6 - zoom.fromScale) * float(i) / frames);
        host.runFrame(1.0 / 60);
    }
    engine::sdl::SurfaceHandle picture = host.captureDesignFrame();
    if (!picture) std::exit(3);
    int wrong = 0;
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < picture->w; ++x) {
            const uint8_t* p = row + x * 4;
            const bool right = std::abs(p[0] - kInside.r) <= 2 && std::abs(p[1] - kInside.g) <= 2 &&
                               std::abs(p[2] - kInside.b) <= 2;
            wrong += right ? 0 : 1;
        }
    }
    std::exit(wrong == 0 ? 0 : 4);
}

TEST(ZoomedSpriteTest, SpritesZoomedFarPastTheWindowDrawWithoutReadingPastTheirTexture) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Zoom zooms[] = {
        {"centred", 10, 0, {512, 300}, false},  // the splash logo
        {"turned", 9, 30, {480, 320}, false},
        {"mirrored", 10, 0, {530, 290}, true},
        {"off-centre", 12, 0, {100, 550}, false},
    };
    for (const Zoom& zoom : zooms) {
        SCOPED_TRACE(zoom.name);
        // 0: drawn and right; 4: wrong pixels; a signal: the renderer read out of bounds.
        EXPECT_EXIT(drawZoom(zoom), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
