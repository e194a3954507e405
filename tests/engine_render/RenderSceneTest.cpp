// Draws one scene with every kind of node offscreen, through the desktop host's own code, and
// checks pixels at chosen points.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixtures.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/sdl/DesktopHost.h"

namespace {

namespace fs = std::filesystem;
using engine::Color4B;
using engine::Vec2;

constexpr Color4B kBackground{40, 40, 40, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kMagenta{255, 0, 255, 255};
constexpr Color4B kClear{0, 0, 0, 0};
// An absolute path outside the test folder: the TTF label needs this font installed on the
// machine.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Half-open on both axes, so a 20-wide box at 2 covers 2 to 21 and touching boxes do not overlap.
bool inside(int x, int y, int left, int top, int width, int height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// A 64x64 atlas: red 20x20, a trimmed frame stored rotated (upright: green left half, blue
// right half), a 20x6 blue bar and a 12x12 yellow square.
void writeAtlas(const fs::path& folder) {
    // Coordinates are texels with y down. The rotated frame takes up 8 x 16 here, green above
    // blue: a clockwise quarter turn of the upright 16 x 8 picture puts its left half on top.
    fixtures::writePng(folder / "atlas.png", 64, 64, [](int x, int y) {
        if (inside(x, y, 2, 2, 20, 20)) return kRed;
        if (inside(x, y, 30, 2, 8, 8)) return kGreen;
        if (inside(x, y, 30, 10, 8, 8)) return kBlue;
        if (inside(x, y, 2, 30, 20, 6)) return kBlue;
        if (inside(x, y, 30, 30, 12, 12)) return kYellow;
        return kClear;
    });
    // Builds one frame entry. The strings go into the plist as they are, so the caller must keep
    // rectangle, offset and source size consistent.
    auto frame = [](const char* name, const char* rect, bool rotated, const char* offset,
                    const char* colorRect, const char* sourceSize) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
               (rotated ? "<true/>" : "<false/>") + "<key>sourceColorRect</key><string>" +
               colorRect + "</string><key>sourceSize</key><string>" + sourceSize +
               "</string></dict>";
    };
    // The trimmed frame's rectangle gives its upright size, 16 x 8. Its colour box starts at (8,
    // 2) in a 24 x 16 original, so its centre is (16, 6) against (12, 8): 4 right and 2 up, the
    // offset {4,2}.
    fixtures::writeFile(
        folder / "atlas.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key>"
        "<dict>" +
            frame("red.png", "{{2,2},{20,20}}", false, "{0,0}", "{{0,0},{20,20}}", "{20,20}") +
            frame("trimmed.png", "{{30,2},{16,8}}", true, "{4,2}", "{{8,2},{16,8}}", "{24,16}") +
            frame("bar.png", "{{2,30},{20,6}}", false, "{0,0}", "{{0,0},{20,6}}", "{20,6}") +
            frame("yellow.png", "{{30,30},{12,12}}", false, "{0,0}", "{{0,0},{12,12}}", "{12,12}") +
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>atlas.png</string><key>size</key>"
            "<string>{64,64}</string></dict></dict></plist>\n");
}

// Two solid glyphs, 'A' and 'B', 8x12 each, advance 10, 2 below the line top.
void writeFont(const fs::path& folder) {
    // The space in the page's file name makes the font loader honour the quotes around it. Columns
    // 8 and 9 stay clear between the glyphs.
    fixtures::writePng(folder / "font page.png", 32, 16, [](int x, int y) {
        return inside(x, y, 0, 0, 8, 12) || inside(x, y, 10, 0, 8, 12) ? Color4B{255, 255, 255, 255}
                                                                       : kClear;
    });
    fixtures::writeFile(folder / "test.fnt",
                        "info face=\"Test Face\" size=12 bold=0 italic=0 charset=\"\" unicode=1 "
                        "padding=0,0,0,0 spacing=1,1\n"
                        "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1 packed=0\n"
                        "page id=0 file=\"font page.png\"\n"
                        "chars count=3\n"
                        "char id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 "
                        "page=0 chnl=15\n"
                        "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 "
                        "page=0 chnl=15\n"
                        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 "
                        "page=0 chnl=15\n");
}

// A still, long-lived magenta emitter whose texture exists only as embedded gzip data.
void writeParticles(const fs::path& folder) {
    // The PNG is written just to get its encoded bytes and is removed again. As no missing.png is
    // written either, the dot can come only from the embedded data.
    const fs::path dot = folder / "dot-source.png";
    fixtures::writePng(dot, 8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; });
    const std::string data = fixtures::base64(fixtures::gzip(fixtures::readBytes(dot)));
    fs::remove(dot);
    std::string plist = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>";
    // Appends to plist through the reference, so the entries appear in the order of the calls
    // below.
    auto real = [&](const char* key, double value) {
        plist += std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
    };
    real("maxParticles", 200);
    real("duration", -1);
    // Three seconds outlasts the 40 frames the test runs, so particles born at the emitter's first
    // position are still there when it checks them.
    real("particleLifespan", 3);
    real("startParticleSize", 20);
    real("finishParticleSize", -1);
    // Start and finish colours are equal, so a particle's age cannot change the colour that is
    // checked.
    for (const char* prefix : {"startColor", "finishColor"}) {
        real((std::string(prefix) + "Red").c_str(), 1);
        real((std::string(prefix) + "Green").c_str(), 0);
        real((std::string(prefix) + "Blue").c_str(), 1);
        real((std::string(prefix) + "Alpha").c_str(), 1);
    }
    plist +=
        "<key>blendFuncSource</key><integer>770</integer>"
        "<key>blendFuncDestination</key><integer>771</integer>"
        "<key>emitterType</key><integer>0</integer>"
        "<key>textureFileName</key><string>missing.png</string>"
        "<key>textureImageData</key><string>" +
        data + "</string></dict></plist>\n";
    fixtures::writeFile(folder / "particle/still.plist", plist);
}

// Owns the captured surface and reads it by design point. Check valid() first, because the other
// methods use the surface without a null check, and keep points inside it, because at() has no
// range check.
class Frame {
public:
    explicit Frame(engine::sdl::SurfaceHandle surface) : surface_(std::move(surface)) {}
    bool valid() const { return surface_ != nullptr; }
    /// The colour at a design point (y up).
    Color4B at(Vec2 p) const {
        // The fraction is cut off, so a point picks the pixel that contains it.
        const int x = int(p.x);
        // Surface rows run downwards: at a height of 600, point y 90 is row 509.
        const int y = surface_->h - 1 - int(p.y);
        const auto* pixel =
            static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    int countNear(const engine::Rect& area, Color4B colour, int tolerance) const;
    SDL_Surface& surface() { return *surface_; }

private:
    engine::sdl::SurfaceHandle surface_;
};

// The tolerance is inclusive, so 0 asks for an exact match. Alpha is not compared.
bool near(Color4B a, Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The area's edges are cut to whole pixels and the far ones are left out. The area must lie inside
// the frame, since at() does not check.
int Frame::countNear(const engine::Rect& area, Color4B colour, int tolerance) const {
    int count = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
            count += near(at(Vec2(float(x), float(y))), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

std::string describe(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A macro, so that a failure is reported at the line of the check. On failure the frame, point and
// colour expressions are evaluated again for the message, so they must have no side effects.
#define EXPECT_COLOUR(frame, point, colour, tolerance)                                          \
    EXPECT_TRUE(near((frame).at(point), colour, tolerance))                                     \
        << "at (" << (point).x << "," << (point).y << ") found " << describe((frame).at(point)) \
        << ", wanted " << describe(colour)

// Writes the assets and opens a new headless host for each test. The files must exist before the
// test body asks for them by name through the host's asset root.
class RenderSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the running test keeps the two tests' files apart.
        folder_ = engine::freshTestFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        assets_ = folder_ / "assets";
        writeAtlas(assets_);
        writeFont(assets_);
        writeParticles(assets_);
        engine::sdl::DesktopOptions options;
        options.headless = true;
        options.assetRoot = assets_;
        options.dataFolder = folder_ / "data";
        host_ = std::make_unique<engine::sdl::DesktopHost>(options);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the body can count on
        // an open host.
        ASSERT_TRUE(host_->open());
    }

    // The step is fixed, so 30 frames are half a second of game time however fast the machine
    // runs.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) host_->runFrame(1.0 / 60);
    }

    fs::path folder_;
    fs::path assets_;
    std::unique_ptr<engine::sdl::DesktopHost> host_;
};

TEST_F(RenderSceneTest, EveryKindOfNodeLandsWhereTheSceneGraphSays) {
    using namespace engine;
    Director& director = Director::instance();
    // The frames must be registered before a sprite can be made from a name such as "red.png".
    ASSERT_TRUE(director.spriteFrameCache().addSpriteFramesWithFile("atlas.plist"));
    // Unsmoothed, like the terrain.
    director.textureCache().addImage("atlas.png")->setSmooth(false);

    auto scene = Scene::create();
    // The negative z order puts the backdrop beneath the nodes added with the default order.
    scene->addChild(LayerColor::create(kBackground), -10);

    auto red = Sprite::createWithSpriteFrameName("red.png");
    red->setScale(3);  // 60 x 60 around (100, 500)
    red->setPosition(100, 500);
    scene->addChild(red);

    auto trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    trimmed->setScale(4);  // original 24 x 16 -> 96 x 64 around (300, 480)
    // The position is the centre of the untrimmed original. The offset (4, 2) times 4 moves the
    // colours to (316, 488), so they span x 284 to 348 and y 472 to 504.
    trimmed->setPosition(300, 480);
    scene->addChild(trimmed);

    auto parent = Node::create();
    parent->setPosition(550, 480);
    parent->setScale(2);
    auto bar = Sprite::createWithSpriteFrameName("bar.png");
    // The parent's scale applies to the offset as well as the size: 550 + 20 x 2 = 590, and the
    // bar's length is 20 x 1.5 x 2 = 60.
    bar->setPosition(20, 0);
    bar->setScale(1.5f);
    bar->setRotation(90);  // 20 x 6 bar standing up: 18 x 60 around (590, 480)
    parent->addChild(bar);
    scene->addChild(parent);

    auto batch = SpriteBatchNode::createWithTexture(director.textureCache().addImage("atlas.png"));
    for (int i = 0; i < 5; ++i) {
        auto square = Sprite::createWithSpriteFrameName("yellow.png");
        square->setScale(2);  // 24 x 24
        // Centres are 40 apart and squares 24 wide, which leaves gaps of 16. The first gap runs
        // from 112 to 128.
        square->setPosition(100 + float(i) * 40, 350);
        batch->addChild(square);
    }
    scene->addChild(batch);

    // 30 x 32 points, scaled 2: lower-left corner at (670, 318).
    auto title = LabelBMFont::create("ABA\nB", "test.fnt", 0, TextAlignment::Center);
    title->setScale(2);
    title->setPosition(700, 350);
    title->setColor({255, 128, 0});
    scene->addChild(title);

    auto ttf = LabelTTF::create("Hi", kSystemFont, 48);
    ttf->setColor({0, 255, 0});
    ttf->setPosition(880, 520);
    scene->addChild(ttf);

    auto particles = ParticleSystem::create("particle/still.plist");
    particles->setPosition(850, 200);
    scene->addChild(particles);

    auto veil = LayerColor::create({255, 255, 255, 128}, Size(200, 100));
    veil->setPosition(40, 40);
    scene->addChild(veil, 10);

    director.runWithScene(scene);
    runFrames(30);
    // Half a second of particles has been born at x 850. The move shows whether those stay behind,
    // and the ten frames after it give new ones time to appear at x 950.
    particles->setPosition(950, 200);
    runFrames(10);

    Frame frame(host_->captureDesignFrame());
    // Must come before the colour checks, which read the surface.
    ASSERT_TRUE(frame.valid());
    const fs::path png = folder_ / "render_scene.png";
    ASSERT_TRUE(engine::sdl::savePng(frame.surface(), png));
    std::cout << "rendered test scene: " << png.string() << "\n";

    // Atlas sprite: inside red, just outside its 60-point square the background.
    EXPECT_COLOUR(frame, Vec2(100, 500), kRed, 4);
    EXPECT_COLOUR(frame, Vec2(85, 515), kRed, 4);
    // The square ends at x 130, five points before this one.
    EXPECT_COLOUR(frame, Vec2(135, 500), kBackground, 4);

    // Rotated, trimmed frame: upright green left, blue right, the trimmed-away margin empty.
    EXPECT_COLOUR(frame, Vec2(300, 488), kGreen, 4);
    // The colours change over at x 316, so 300 is in the green half and 332 in the blue.
    EXPECT_COLOUR(frame, Vec2(332, 488), kBlue, 4);
    // Still inside the original's box, which starts at x 252, but left of the colours at 284. The
    // next point is likewise inside the box, which starts at y 448, but below the colours at 472.
    EXPECT_COLOUR(frame, Vec2(268, 488), kBackground, 4);
    EXPECT_COLOUR(frame, Vec2(300, 466), kBackground, 4);

    // Child turned 90 degrees inside a parent scaled 2: tall, not wide.
    EXPECT_COLOUR(frame, Vec2(590, 505), kBlue, 4);
    // The upright bar covers y 450 to 510, so this point and the one above are near its two ends.
    EXPECT_COLOUR(frame, Vec2(590, 455), kBlue, 4);
    // The upright bar ends at x 599. Lying flat it would reach x 620 and cover this point.
    EXPECT_COLOUR(frame, Vec2(612, 480), kBackground, 4);

    // Batch: every square drawn, gaps between them empty.
    for (int i = 0; i < 5; ++i) {
        EXPECT_COLOUR(frame, Vec2(100 + float(i) * 40, 350), kYellow, 4);
        EXPECT_COLOUR(frame, Vec2(120 + float(i) * 40, 350), kBackground, 4);
    }

    // Bitmap label, centred: the one-letter second line sits in the middle, tinted orange.
    const Color4B orange{255, 128, 0, 255};
    // The label's top is at 382. The glyph starts 2 units down, 4 points when scaled, so its ink
    // runs from 378 to 354 with 366 in the middle.
    EXPECT_COLOUR(frame, Vec2(678, 366), orange, 4);       // first line, first A
    // The A's ink ends at x 686 and the B starts at 690, because the advance of 10 is 2 more than
    // the glyph's width.
    EXPECT_COLOUR(frame, Vec2(689, 366), kBackground, 4);  // between A and B
    // The second line is 10 units wide against 30, so centring shifts it by 10 units, or 20
    // points. The B covers x 690 to 706.
    EXPECT_COLOUR(frame, Vec2(698, 334), orange, 4);       // second line's B, centred
    EXPECT_COLOUR(frame, Vec2(678, 334), kBackground, 4);  // where a left-aligned B would be

    // TTF label: green ink inside its box, nothing around it.
    const Rect box = ttf->boundingBox();
    // Smoothed text has no exact pixels to compare, so this counts nearly solid green ones and
    // sets a low bar.
    EXPECT_GT(frame.countNear(box, {0, 255, 0, 255}, 40), 100);
    // Looks at a strip 30 points wide that ends 10 points left of the label. The wide tolerance
    // also catches faint edge pixels, while the grey background stays well outside it.
    EXPECT_EQ(frame.countNear(Rect(box.minX() - 40, box.minY(), 30, box.size.height),
                              {0, 255, 0, 255}, 120),
              0);

    // Particles: the first ones stay where they were born, new ones come from the moved node.
    EXPECT_COLOUR(frame, Vec2(850, 200), kMagenta, 4);
    EXPECT_COLOUR(frame, Vec2(950, 200), kMagenta, 4);
    // Halfway between the emitter's two positions. Particles 20 points wide reach 10 points to
    // each side, so one here would mean that old particles had moved with the node.
    EXPECT_COLOUR(frame, Vec2(900, 200), kBackground, 4);

    // Half-transparent white over the grey background.
    const int mixed = 40 + (255 - 40) * 128 / 255;
    EXPECT_COLOUR(frame, Vec2(140, 90),
                  (Color4B{uint8_t(mixed), uint8_t(mixed), uint8_t(mixed), 255}), 3);
    // The veil ends at x 240, so this point shows that it keeps to its own size.
    EXPECT_COLOUR(frame, Vec2(300, 90), kBackground, 4);
}

TEST_F(RenderSceneTest, SoftwareCopiesEachSpriteOfABatchAndTheWindowShowsTheDesignAreaLetterboxed) {
    using namespace engine;
    Director& director = Director::instance();
    ASSERT_TRUE(director.spriteFrameCache().addSpriteFramesWithFile("atlas.plist"));
    auto scene = Scene::create();
    auto batch = SpriteBatchNode::createWithTexture(director.textureCache().addImage("atlas.png"));
    for (int i = 0; i < 50; ++i) {
        auto square = Sprite::createWithSpriteFrameName("yellow.png");
        // The centres run from 20 to 951 in steps of 19, so the 12-wide squares do not overlap.
        square->setPosition(20 + float(i) * 19, 300);
        // A different opacity for each square, from 100 to 149, gives every copy its own alpha.
        square->setOpacity(uint8_t(100 + i));
        batch->addChild(square);
    }
    scene->addChild(batch);
    // Added last but drawn beneath the batch because of its z order. It also marks the bottom of
    // the design area for the letterbox check.
    scene->addChild(LayerColor::create(kRed, Size(1024, 100)), -1);
    director.runWithScene(scene);
    runFrames(1);
    EXPECT_EQ(host_->renderer().submissionCount(), 51u);  // a fill, then a copy per sprite

    // The window's own frame: grow the drawable to a tall 1024 x 1000 target and look at it.
    SDL_Renderer* sdl = host_->renderer().sdlRenderer();
    // RGBA32 fixes the byte order as red, green, blue, alpha on any machine, which the pixel
    // reader below depends on.
    engine::sdl::TextureHandle target(
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 1024, 1000));
    ASSERT_TRUE(target);
    SDL_SetRenderTarget(sdl, target.get());
    // The design area is 1024 x 600. The width already fits at scale 1, so the 400 spare rows
    // split into two bands of 200.
    director.setFrameSize({1024, 1000});
    host_->renderer().beginFrame(director.viewport(), director.getWinSize());
    // The scene is visited by hand, with no transform, full opacity and white, so that nothing but
    // its own nodes shapes the picture.
    scene->visit(host_->renderer(), AffineTransform::identity(), 255, colors::white);
    host_->renderer().endFrame();
    std::vector<uint8_t> pixels(1024 * 1000 * 4);
    // Reads the current render target, so it has to come before the target is set back. The pitch
    // of 1024 * 4 packs the rows without padding.
    ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 1024 * 4),
              0);
    SDL_SetRenderTarget(sdl, nullptr);
    // Here y counts down from the top of the target, unlike the design points used in the other
    // test.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &pixels[size_t(y * 1024 + x) * 4];
        return Color4B{p[0], p[1], p[2], 255};
    };
    // Bands of 200 pixels above and below; the red strip is the design area's bottom 100.
    const Color4B black{0, 0, 0, 255};
    EXPECT_TRUE(near(pixel(512, 100), black, 0)) << describe(pixel(512, 100));
    // The design area fills rows 200 to 799, so its bottom 100 points are rows 700 to 799, with
    // 750 in the middle. Tolerance 0 demands the exact colour.
    EXPECT_TRUE(near(pixel(512, 750), kRed, 0)) << describe(pixel(512, 750));
    EXPECT_TRUE(near(pixel(512, 850), black, 0)) << describe(pixel(512, 850));
}

}  // namespace
