/*
 * Checks how geometry strings from atlas plists are read and how the frame cache loads, shares,
 * replaces and forgets the frames of an atlas. Each cache test writes the fixture atlases into a
 * fresh folder and reads them through its own FileUtils, TextureCache and SpriteFrameCache, so
 * nothing loaded by one test reaches the next. Frames and textures are often compared by pointer,
 * which tells a shared object from an equal copy.
 */
#include <gtest/gtest.h>

#include "AtlasFixture.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace fs = std::filesystem;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using services_test::LogCapture;

namespace {

// Spaces may stand around braces, commas and numbers, and a number may carry a sign, a fraction or
// an exponent: 4e1 reads as 40.
TEST(GeometryStrings, ReadPointsSizesAndRectsWithSpacesAndFractions) {
    EXPECT_EQ(engine::parsePointString("{1,2}"), Vec2(1, 2));
    EXPECT_EQ(engine::parsePointString("{ -0.5 , 1.25 }"), Vec2(-0.5f, 1.25f));
    EXPECT_EQ(engine::parsePointString("{+3,4e1}"), Vec2(3, 40));
    EXPECT_EQ(engine::parseSizeString("{32.5,16}"), Size(32.5f, 16));
    EXPECT_EQ(engine::parseRectString("{{0,0},{32.5,16}}"), Rect(0, 0, 32.5f, 16));
    EXPECT_EQ(engine::parseRectString(" {{ 1 , 2 } , { 3 , 4 }} "), Rect(1, 2, 3, 4));
}

// One error makes the whole value zero; the numbers already read are not kept. "{1,2}x" gives (0,
// 0), not (1, 2), so text after the closing brace counts as an error too.
TEST(GeometryStrings, MalformedTextReadsAsZero) {
    for (const char* text : {"", "{}", "{1}", "{1,2,3}", "1,2", "{a,b}", "{1,2", "{1,,2}", "{1,2}x",
                             "{{1,2}}", "{1 2}"}) {
        EXPECT_EQ(engine::parsePointString(text), Vec2()) << text;
        EXPECT_EQ(engine::parseSizeString(text), Size()) << text;
    }
    // A rect needs exactly two inner pairs: flat numbers, a third pair or deeper nesting all give
    // the empty rect.
    for (const char* text : {"", "{1,2,3,4}", "{{1,2},{3}}", "{{1,2},3,4}", "{{1,2},{3,4}",
                             "{{1,2},{3,4},{5,6}}", "{{1,{2}},{3,4}}"}) {
        EXPECT_EQ(engine::parseRectString(text), Rect()) << text;
    }
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = engine::freshTestFolder("sprite_frame_cache");
        // The files must exist before a test loads a plist; a failed assertion here ends SetUp and
        // the test body is not run.
        ASSERT_TRUE(services_test::writeFixtureAtlases(root));
        files.setAssetRoot(root);
    }

    fs::path root;
    // The order of these members matters: each cache is built from the ones above it and is
    // destroyed before them.
    engine::FileUtils files;
    engine::TextureCache textures{files};
    engine::SpriteFrameCache frames{files, textures};
};

// The two plists describe the same pictures in one sheet, the second under names starting with
// "f3_", so both names of a fixture must give equal geometry and the very same texture object.
TEST_F(SpriteFrameCacheTest, BothFormatsGiveTheSameFrameGeometry) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet2.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet3.plist"));
    auto texture = textures.getTextureForKey("atlas/sheet.png");
    ASSERT_TRUE(texture) << "the texture is found next to the plist";
    for (const auto& fixture : services_test::fixtureFrames()) {
        for (const std::string& name : {fixture.name, "f3_" + fixture.name}) {
            SCOPED_TRACE(name);
            auto frame = frames.getSpriteFrameByName(name);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->texture, texture);
            // The rect keeps the trimmed picture's own width and height whether or not the frame
            // is stored rotated; rotated alone tells the two apart.
            EXPECT_EQ(frame->rect, Rect(float(fixture.atlasX), float(fixture.atlasY),
                                        float(fixture.trimW), float(fixture.trimH)));
            EXPECT_EQ(frame->rotated, fixture.rotated);
            EXPECT_EQ(frame->offset, fixture.offset());
            EXPECT_EQ(frame->originalSize,
                      Size(float(fixture.originalW), float(fixture.originalH)));
            // The trimmed area's lower-left corner, y up, inside the original picture.
            EXPECT_EQ(frame->trimmedOrigin(),
                      Vec2(float(fixture.trimX),
                           float(fixture.originalH - fixture.trimY - fixture.trimH)));
        }
    }
    // An alias gives the same frame object, not a copy.
    EXPECT_EQ(frames.getSpriteFrameByName("f3_plain_alias"),
              frames.getSpriteFrameByName("f3_plain.png"));
}

TEST_F(SpriteFrameCacheTest, LoadingTheSameAtlasTwiceChangesNothing) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet2.plist"));
    auto before = frames.getSpriteFrameByName("hero.png");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet2.plist"));
    // Another spelling of the same path must also count as already loaded; a second load that
    // rebuilt the frames would change the pointer compared below.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/./sheet2.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("hero.png"), before);
}

TEST_F(SpriteFrameCacheTest, FramesAreForgottenPerAtlasOrAllAtOnce) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet2.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet3.plist"));
    frames.removeSpriteFramesFromFile("atlas/sheet3.plist");
    EXPECT_FALSE(frames.isAtlasLoaded("atlas/sheet3.plist"));
    EXPECT_FALSE(frames.hasFrame("f3_hero.png"));
    // Aliases have to go with the atlas that brought them, or a removed frame could still be
    // reached by its second name.
    EXPECT_FALSE(frames.hasFrame("f3_plain_alias"));
    EXPECT_TRUE(frames.hasFrame("hero.png"));

    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet3.plist")) << "can be loaded again";
    EXPECT_TRUE(frames.hasFrame("f3_hero.png"));
    frames.removeSpriteFrames();
    EXPECT_FALSE(frames.hasFrame("hero.png"));
    EXPECT_FALSE(frames.hasFrame("f3_gem.png"));
    EXPECT_FALSE(frames.isAtlasLoaded("atlas/sheet2.plist"));
}

TEST_F(SpriteFrameCacheTest, AFrameNameBelongsToTheAtlasThatLoadedItLast) {
    // This second atlas defines gem.png again with a 2 by 2 rect, so the size tells which atlas a
    // frame came from.
    services_test::writeText(root / "atlas" / "other.plist",
                             R"(<plist version="1.0"><dict><key>frames</key><dict>
        <key>gem.png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>
        </dict><key>metadata</key><dict><key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string></dict></dict></plist>)");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet2.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/other.plist"));
    // The atlas loaded first is removed last: removal must skip gem.png, which has changed owner,
    // yet still drop hero.png.
    frames.removeSpriteFramesFromFile("atlas/sheet2.plist");
    auto gem = frames.getSpriteFrameByName("gem.png");
    ASSERT_TRUE(gem) << "the later atlas still owns it";
    EXPECT_EQ(gem->rect, Rect(0, 0, 2, 2));
    EXPECT_EQ(gem->originalSize, Size(2, 2)) << "an absent source size is the frame's own";
    EXPECT_FALSE(frames.hasFrame("hero.png"));
}

TEST_F(SpriteFrameCacheTest, BrokenAtlasesAreRefusedWithALogLine) {
    auto atlasWith = [](const std::string& metadata) {
        return "<plist version=\"1.0\"><dict><key>frames</key><dict/><key>metadata</key><dict>" +
               metadata + "</dict></dict></plist>";
    };
    // The texture path is relative to the plist and leads to a real picture, so the format number
    // is the only reason left to refuse this atlas.
    services_test::writeText(root / "bad" / "format1.plist",
                             atlasWith("<key>format</key><integer>1</integer><key>textureFileName"
                                       "</key><string>../atlas/sheet.png</string>"));
    services_test::writeText(
        root / "bad" / "notexture.plist",
        atlasWith("<key>format</key><integer>2</integer><key>textureFileName</key>"
                  "<string>absent.png</string>"));
    services_test::writeText(root / "bad" / "broken.plist", "<plist><dict><key>frames</key>");
    for (const char* plist :
         {"bad/format1.plist", "bad/notexture.plist", "bad/broken.plist", "bad/missing.plist"}) {
        // A new capture for each plist keeps a line logged for an earlier one from satisfying the
        // check.
        LogCapture log;
        EXPECT_FALSE(frames.addSpriteFramesWithFile(plist)) << plist;
        EXPECT_FALSE(frames.isAtlasLoaded(plist));
        EXPECT_TRUE(log.mentions(plist)) << plist;
    }
}

TEST_F(SpriteFrameCacheTest, AnUnknownFrameIsNullAndLogged) {
    LogCapture log;
    EXPECT_EQ(frames.getSpriteFrameByName("nowhere.png"), nullptr);
    EXPECT_TRUE(log.mentions("nowhere.png"));
}

}  // namespace
