// Atlases as packing tools write them: whole-pixel offsets with an exact sourceColorRect,
// aliases in format 2, and polygon-packed format-3 frames that must be drawn as their mesh.
#include <gtest/gtest.h>

#include <sstream>

#include "ServiceTestSupport.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using services_test::LogCapture;

// frames is a run of key and dict pairs, placed as it is. The metadata names the image that the
// fixture writes into the same folder.
std::string plist(int format, const std::string& frames) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>frames</key><dict>\n" +
           frames + "</dict>\n<key>metadata</key><dict><key>format</key><integer>" +
           std::to_string(format) +
           "</integer><key>textureFileName</key><string>sheet.png</string></dict>\n"
           "</dict>\n</plist>\n";
}

// A 4 x 2 trim inside a 7 x 5 original at (2, 1), y down: both margins are odd, so the exact
// offset is (0.5, 0.5) and a packer writes it rounded.
std::string formatTwoFrame(const std::string& name, const std::string& sourceColorRect,
                           const std::string& extra = "") {
    // sourceColorRect is the field the cases vary while offset stays {1,1}; extra goes inside the
    // frame's own dict, so it must be whole key and value pairs.
    return "<key>" + name +
           "</key><dict><key>frame</key><string>{{0,0},{4,2}}</string>"
           "<key>offset</key><string>{1,1}</string><key>rotated</key><false/>"
           "<key>sourceColorRect</key><string>" +
           sourceColorRect + "</string><key>sourceSize</key><string>{7,5}</string>" + extra +
           "</dict>\n";
}

// A test gets a fresh folder with an 8 x 8 sheet.png. The runner is given the same folder for
// assets, so lists written there are found by bare name.
class PackerAtlasTest : public ::testing::Test {
protected:
    PackerAtlasTest()
        : folder(engine::freshTestFolder("packer_atlas")), runner(folder / "data", folder) {
        services_test::Image sheet(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) sheet.at(x, y) = services_test::distinctColor(x, y);
        // EXPECT rather than ASSERT, because ASSERT returns from the function with a value-less
        // return that constructors do not allow in googletest.
        EXPECT_TRUE(services_test::writePng(sheet, folder / "sheet.png"));
    }
    engine::SpriteFrameCache& frames() { return engine::Director::instance().spriteFrameCache(); }

    // Must stay declared before runner: members are built in order of declaration, and runner's
    // paths come from folder.
    fs::path folder;
    engine::HeadlessRunner runner;
};

TEST_F(PackerAtlasTest, AWellFormedSourceColorRectGivesTheExactTrimPosition) {
    const std::string aliases = "<key>aliases</key><array><string>odd_alias.png</string></array>";
    // Three of the rectangles are unusable and must fall back to the offset: one is a single pair,
    // one is 5 x 2 while the frame is 4 x 2, and one runs from x = 6 to 10 in an original 7 wide.
    services_test::writeText(folder / "two.plist",
                             plist(2, formatTwoFrame("odd.png", "{{2,1},{4,2}}", aliases) +
                                          formatTwoFrame("malformed.png", "{85, 121}") +
                                          formatTwoFrame("wrongsize.png", "{{2,1},{5,2}}") +
                                          formatTwoFrame("outside.png", "{{6,1},{4,2}}")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("two.plist"));
    struct Case {
        const char* name;
        Vec2 origin;
    };
    // Exact: x = 2, y up = 5 - 1 - 2 = 2. The offset rule: 3.5 + 1 - 2 = 2.5, 2.5 + 1 - 1 = 2.5.
    const Case cases[] = {{"odd.png", {2, 2}},
                          {"odd_alias.png", {2, 2}},
                          {"malformed.png", {2.5f, 2.5f}},
                          {"wrongsize.png", {2.5f, 2.5f}},
                          {"outside.png", {2.5f, 2.5f}}};
    for (const Case& c : cases) {
        auto frame = frames().getSpriteFrameByName(c.name);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->trimmedOrigin(), c.origin) << c.name;
    }
    // An alias is another name for the same frame object, not a copy.
    EXPECT_EQ(frames().getSpriteFrameByName("odd_alias.png"),
              frames().getSpriteFrameByName("odd.png"));
}

// Keeps the vertices and indices of the latest draw call instead of drawing them. A further call
// overwrites the earlier one, so the tests use a new recorder for each visit; both lists stay
// empty when nothing is drawn.
class RecordingRenderer : public engine::Renderer {
public:
    void drawTriangles(const engine::Texture*, const engine::Vertex* vertices, size_t vertexCount,
                       const int* indices, size_t indexCount, engine::BlendMode) override {
        drawnVertices.assign(vertices, vertices + vertexCount);
        drawnIndices.assign(indices, indices + indexCount);
    }
    std::vector<engine::Vertex> drawnVertices;
    std::vector<int> drawnIndices;
};

// The vertices are picture pixels, y down, and verticesUV are sheet pixels. The picture starts at
// (2, 2) of the sheet, so its corner (4, 0) is sheet pixel (6, 2). The triangles text holds
// indices into both lists.
std::string meshFrame(const std::string& name, const std::string& triangles) {
    // A 4 x 4 picture at (2, 2) of the sheet; only its upper-left half is the picture.
    return "<key>" + name +
           "</key><dict><key>aliases</key><array/>"
           "<key>spriteOffset</key><string>{0,0}</string>"
           "<key>spriteSize</key><string>{4,4}</string>"
           "<key>spriteSourceSize</key><string>{4,4}</string>"
           "<key>textureRect</key><string>{{2,2},{4,4}}</string>"
           "<key>textureRotated</key><false/>"
           "<key>triangles</key><string>" +
           triangles +
           "</string><key>vertices</key><string>0 0 4 0 0 4</string>"
           "<key>verticesUV</key><string>2 2 6 2 2 6</string></dict>\n";
}

TEST_F(PackerAtlasTest, APolygonPackedFrameDrawsItsMeshAloneAlsoInABatch) {
    // With three vertices, index 7 points at none, and two indices do not fill a triangle. Such
    // frames are logged by name, yet the file still loads.
    services_test::writeText(
        folder / "three.plist",
        plist(3, meshFrame("tri.png", "0 1 2") + meshFrame("badindex.png", "0 1 7") +
                     meshFrame("ragged.png", "0 1")));
    LogCapture log;
    ASSERT_TRUE(frames().addSpriteFramesWithFile("three.plist"));
    EXPECT_TRUE(log.mentions("badindex.png"));
    EXPECT_TRUE(log.mentions("ragged.png"));

    auto sprite = engine::Sprite::createWithSpriteFrameName("tri.png");
    // With this anchor the sprite's position is its lower-left corner, so the points expected
    // below are (100, 50) plus the picture point turned y up: (4, 0) becomes (4, 4) and lands at
    // (104, 54).
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(100, 50);
    RecordingRenderer renderer;
    sprite->visit(renderer, engine::AffineTransform::identity(), 255, {255, 255, 255});
    ASSERT_EQ(renderer.drawnIndices, (std::vector<int>{0, 1, 2}));
    // Ends the test if the count is wrong, before the vertices are read by index.
    ASSERT_EQ(renderer.drawnVertices.size(), 3u);
    // (0, 0) y down is the picture's top-left: (0, 4) y up.
    EXPECT_EQ(renderer.drawnVertices[0].position, Vec2(100, 54));
    EXPECT_EQ(renderer.drawnVertices[1].position, Vec2(104, 54));
    EXPECT_EQ(renderer.drawnVertices[2].position, Vec2(100, 50));
    // Sheet pixel (6, 2) divided by the sheet's size of 8 x 8.
    EXPECT_EQ(renderer.drawnVertices[1].uv, Vec2(6.0f / 8, 2.0f / 8));

    auto batch = engine::SpriteBatchNode::createWithTexture(
        engine::Director::instance().textureCache().addImage("sheet.png"));
    batch->addChild(engine::Sprite::createWithSpriteFrameName("tri.png"));
    RecordingRenderer batched;
    batch->visit(batched, engine::AffineTransform::identity(), 255, {255, 255, 255});
    // A rectangle would take two triangles, so six indices.
    EXPECT_EQ(batched.drawnIndices.size(), 3u) << "the batch draws the mesh, not the rectangle";

    for (const char* broken : {"badindex.png", "ragged.png"}) {
        RecordingRenderer fallback;
        engine::Sprite::createWithSpriteFrameName(broken)->visit(
            fallback, engine::AffineTransform::identity(), 255, {255, 255, 255});
        // Four vertices are the corners of the whole 4 x 4 rectangle: the broken mesh is dropped,
        // the picture is not.
        EXPECT_EQ(fallback.drawnVertices.size(), 4u) << broken << " is drawn as its rectangle";
    }
}

}  // namespace
