// A polygon-packed frame drawn on the real renderer shows its own triangle and none of the
// neighbouring picture that shares its rectangle in the atlas.
#include <gtest/gtest.h>

#include <SDL.h>

#include "Fixtures.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/sdl/DesktopHost.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

namespace fs = std::filesystem;

constexpr engine::Color4B kPicture{20, 200, 40, 255};
constexpr engine::Color4B kNeighbour{230, 20, 20, 255};
constexpr engine::Color4B kBackground{10, 10, 60, 255};

// Sample points count y from the bottom while surface rows run from the top, so yUp 0 reads row h
// - 1. Rows are pitch bytes apart, which may be more than w * 4. There is no range check: the
// point must lie on the surface.
engine::Color4B pixelAt(SDL_Surface& surface, int x, int yUp) {
    const int y = surface.h - 1 - yUp;
    const auto* pixel = static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch + x * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Alpha is left out. A tolerance below 12 still tells the three colours apart, as their green or
// red channels differ by far more.
bool near(engine::Color4B a, engine::Color4B b) {
    return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
}

TEST(MeshSprite, OnlyTheMeshOfAPolygonPackedFrameIsDrawn) {
    const fs::path folder = engine::freshTestFolder("mesh_sprite");
    // 8 x 8 texels at (0, 0): upper-left half (x + y < 8) the picture, the rest a neighbour.
    fixtures::writePng(folder / "poly.png", 8, 8,
                       [](int x, int y) { return x + y < 8 ? kPicture : kNeighbour; });
    // The textureRect covers the whole 8 x 8 square, so drawing it as a plain rectangle would show
    // the neighbour. The one triangle (0,0), (7,0), (0,7) stays where x + y < 8.
    fixtures::writeFile(
        folder / "poly.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>frames</key><dict><key>tri.png</key><dict>"
        "<key>spriteOffset</key><string>{0,0}</string>"
        "<key>spriteSize</key><string>{8,8}</string>"
        "<key>spriteSourceSize</key><string>{8,8}</string>"
        "<key>textureRect</key><string>{{0,0},{8,8}}</string>"
        "<key>textureRotated</key><false/>"
        "<key>triangles</key><string>0 1 2</string>"
        "<key>vertices</key><string>0 0 7 0 0 7</string>"
        "<key>verticesUV</key><string>0 0 7 0 0 7</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>3</integer>"
        "<key>textureFileName</key><string>poly.png</string></dict></dict></plist>\n");

    engine::sdl::DesktopOptions options;
    options.headless = true;
    options.assetRoot = folder;
    options.dataFolder = folder / "data";
    engine::sdl::DesktopHost host(options);
    ASSERT_TRUE(host.open());
    engine::Director& director = engine::Director::instance();
    ASSERT_TRUE(director.spriteFrameCache().addSpriteFramesWithFile("poly.plist"));
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(kBackground));
    auto sprite = engine::Sprite::createWithSpriteFrameName("tri.png");
    // With the anchor at the corner, a texel x from the left and y from the top lands at (100 +
    // 20x, 260 - 20y).
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(100, 100);
    sprite->setScale(20);  // 160 x 160 points, the picture's top-left corner at (100, 260)
    scene->addChild(sprite);
    director.runWithScene(scene);
    host.runFrame(1.0 / 60);
    engine::sdl::SurfaceHandle frame = host.captureDesignFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(engine::sdl::savePng(*frame, folder / "mesh_sprite.png"));

    // 20 points right of and below the top-left corner, which is texel (1, 1).
    EXPECT_TRUE(near(pixelAt(*frame, 120, 240), kPicture));  // inside the triangle
    // 140 points right and down is texel (7, 7): inside the sprite's rectangle but outside its
    // triangle.
    EXPECT_TRUE(near(pixelAt(*frame, 240, 120), kBackground)) << "the neighbour must not show";
    EXPECT_TRUE(near(pixelAt(*frame, 250, 110), kBackground));
}

}  // namespace
