// The built assets read back through the engine's own readers (engine/): every
// atlas of the manifest loads into the frame cache with all its frames, every
// bitmap font parses and lays out a line, every property list parses. Also the
// names that the level files use exist for their stage.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/BMFont.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "tools/assetgen/manifest.h"

namespace fs = std::filesystem;

namespace {

std::string assetDir() {
    const char* d = std::getenv("QUORBLY_ASSETS");
    return d ? d : "build/assets";
}

// Loaded once and shared by the tests of this file, so pointers that find() returns stay valid
// between calls.
const Manifest& manifest() {
    static Manifest m =
        Manifest::load(std::string(QUORBLY_SOURCE_DIR) + "/assets/art/manifest.txt");
    return m;
}

// Wires the engine's readers together for one test. The asset root is set before the caches are
// built on files, and since members are destroyed in reverse order, the frame cache goes first and
// files last.
struct Readers {
    engine::FileUtils files;
    std::unique_ptr<engine::TextureCache> textures;
    std::unique_ptr<engine::SpriteFrameCache> frames;
    Readers() {
        files.setAssetRoot(assetDir());
        textures = std::make_unique<engine::TextureCache>(files);
        frames = std::make_unique<engine::SpriteFrameCache>(files, *textures);
    }
};

}  // namespace

TEST(AssetsThroughEngine, EveryAtlasLoadsWithAllItsFrames) {
    Readers r;
    for (auto& e : manifest().entries) {
        if (e.kind != "atlas") continue;
        SCOPED_TRACE(e.path);
        // The path is given relative to the asset root, as the manifest writes it.
        ASSERT_TRUE(r.frames->addSpriteFramesWithFile(e.path));
        for (auto& n : e.names) {
            engine::SpriteFramePtr f = r.frames->getSpriteFrameByName(n);
            // Must stop the test, since the checks below read through the frame and its texture.
            ASSERT_TRUE(f) << n;
            ASSERT_TRUE(f->texture) << n;
            EXPECT_LE(f->rect.maxX(), float(f->texture->width())) << n;
            EXPECT_LE(f->rect.origin.y + f->rect.size.height, float(f->texture->height())) << n;
            // Holds only for frames that are not trimmed in width.
            EXPECT_EQ(f->originalSize.width, f->rect.size.width) << n;
        }
        // Clears the atlas before the next one, so that a name found later comes from its own
        // atlas and not from an earlier one with the same frame name.
        r.frames->removeSpriteFramesFromFile(e.path);
    }
}

TEST(AssetsThroughEngine, BitmapFontsParseAndLayOutALine) {
    for (auto& e : manifest().entries) {
        if (e.kind != "font") continue;
        SCOPED_TRACE(e.path);
        std::ifstream f(assetDir() + "/" + e.path);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string error;
        auto font = engine::BMFont::parse(ss.str(), &error);
        ASSERT_TRUE(font) << error;
        // EXPECT lets the loop run on, so one run reports all the missing glyphs by code.
        for (char32_t c = 32; c <= 126; ++c) EXPECT_TRUE(font->glyph(c)) << int(c);
        engine::TextLayout l = engine::layoutText(*font, "Use Invisible to help. 200 Gem.", 0,
                                                  engine::TextAlignment::Center);
        EXPECT_GT(l.size.width, 100);
        EXPECT_GE(l.size.height, font->lineHeight);
        // The sample has 31 characters with 5 spaces among them, so 26 glyphs must be placed.
        EXPECT_EQ(l.glyphs.size() + 5,
                  std::string("Use Invisible to help. 200 Gem.").size());  // spaces carry no glyph
    }
}

TEST(AssetsThroughEngine, PropertyListsParseAsDictionaries) {
    engine::FileUtils files;
    files.setAssetRoot(assetDir());
    for (auto& e : manifest().entries) {
        if (e.kind != "particle" && e.kind != "shapes") continue;
        SCOPED_TRACE(e.path);
        // An empty map counts as a failure, so a file must give at least one entry.
        EXPECT_FALSE(files.getValueMapFromFile(e.path).empty());
    }
}

// Ties each level file to the stage it is played in and looks up its pots and obstacles among the
// body names of that stage's shape file.
TEST(AssetsThroughEngine, LevelNamesExistForTheirStage) {
    fs::path dir = fs::path(QUORBLY_SOURCE_DIR) / "assets/marble/levels";
    if (!fs::exists(dir)) GTEST_SKIP() << "no level files yet";
    const char* stages[4] = {"land", "desert", "ice", "future"};
    for (auto& f : fs::directory_iterator(dir)) {
        // The number is read from the file name, so "21.json" gives 21. A name that does not start
        // with a number gives 0 and is skipped below.
        int n = std::atoi(f.path().stem().string().c_str());
        if (n < 1 || n > 80) continue;
        // Each stage has 20 levels in a row: 1 to 20 give index 0, 21 gives 1 and 80 gives 3. The
        // range check above keeps the index inside the array.
        std::string stage = stages[(n - 1) / 20];
        const ManifestEntry* shapes =
            manifest().find("marble/terrain/" + stage + "/obstaclephysics.plist");
        ASSERT_TRUE(shapes);
        std::ifstream in(f.path());
        std::stringstream ss;
        ss << in.rdbuf();
        rapidjson::Document d;
        d.Parse(ss.str().c_str());
        ASSERT_FALSE(d.HasParseError()) << f.path();
        for (const char* list : {"pots", "obstacles"}) {
            // A level may leave out either list. The check must come first, because rapidjson's
            // operator[] requires the member to exist.
            if (!d.HasMember(list)) continue;
            for (auto& o : d[list].GetArray()) {
                std::string name = o["name"].GetString();
                EXPECT_NE(std::find(shapes->names.begin(), shapes->names.end(), name),
                          shapes->names.end())
                    << f.path().filename() << " uses " << name << ", which stage " << stage
                    << " lacks";
            }
        }
    }
}
