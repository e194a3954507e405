// Loaded fonts are shared by name. A name found before keeps its font, with no look at the disk,
// until the search path changes or the caches are purged; then it is the file the search path
// gives now, read anew when it was replaced.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ServiceTestSupport.h"
#include "engine/BMFont.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/Label.h"
#include "engine/TextureCache.h"

namespace fs = std::filesystem;

namespace {

// A one-glyph font whose line height tells the copies apart.
void writeFont(const fs::path& folder, int lineHeight) {
    services_test::writePng(services_test::Image(8, 8, {255, 255, 255, 255}),
                            folder / "fonts" / "probe_page.png");
    services_test::writeText(folder / "fonts" / "probe.fnt",
                             "common lineHeight=" + std::to_string(lineHeight) +
                                 " base=6 scaleW=8 scaleH=8 pages=1\n"
                                 "page id=0 file=\"probe_page.png\"\n"
                                 "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 "
                                 "xadvance=8 page=0\n");
}

// A replaced file must not be taken for the old one because both were written within the
// file system's time resolution.
void markReplaced(const fs::path& file) {
    static int shift = 0;
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(++shift));
}

float lineHeightOf(const char* name) {
    auto font = engine::BMFont::load(name);
    return font ? font->lineHeight : -1;
}

TEST(BMFontLoad, KeepsAFontFoundBeforeUntilThePathChangesOrAPurge) {
    const fs::path root = engine::freshTestFolder("bmfont_load");
    const fs::path assets = root / "assets", extra = root / "extra", other = root / "other";
    writeFont(extra, 11);
    engine::HeadlessRunner runner(root / "data", assets);
    engine::Director& director = engine::Director::instance();
    director.fileUtils().addSearchPath(extra);
    engine::purgeFontCaches();
    const char* const kName = "fonts/probe.fnt";

    auto first = engine::BMFont::load(kName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lineHeight, 11);
    EXPECT_EQ(engine::BMFont::load(kName), first);

    // A texture purge alone leaves the font and its page as they were.
    director.textureCache().removeAllTextures();
    EXPECT_EQ(engine::BMFont::load(kName), first);
    ASSERT_EQ(first->pages.size(), 1u);
    EXPECT_NE(first->pages[0], nullptr);

    writeFont(extra, 12);
    markReplaced(extra / "fonts" / "probe.fnt");
    EXPECT_EQ(engine::BMFont::load(kName), first) << "kept until a purge, as textures are";
    engine::purgeFontCaches();
    EXPECT_EQ(lineHeightOf(kName), 12) << "the replaced file, after a purge";

    writeFont(assets, 13);
    EXPECT_EQ(lineHeightOf(kName), 12) << "an earlier folder's new copy waits for a purge";
    engine::purgeFontCaches();
    EXPECT_EQ(lineHeightOf(kName), 13) << "an earlier folder now holds the name";

    fs::remove(assets / "fonts" / "probe.fnt");
    engine::purgeFontCaches();
    EXPECT_EQ(lineHeightOf(kName), 12) << "the earlier copy is gone";

    writeFont(other, 14);
    director.fileUtils().setAssetRoot(other);
    EXPECT_EQ(lineHeightOf(kName), 14) << "another asset root, with no purge";

    fs::remove(other / "fonts" / "probe.fnt");
    fs::remove(extra / "fonts" / "probe.fnt");
    engine::purgeFontCaches();
    services_test::LogCapture log;
    EXPECT_EQ(engine::BMFont::load(kName), nullptr) << "no folder holds it";
    EXPECT_TRUE(log.mentions("not found"));

    writeFont(extra, 15);
    auto again = engine::BMFont::load(kName);
    engine::purgeFontCaches();
    auto afterPurge = engine::BMFont::load(kName);
    ASSERT_NE(afterPurge, nullptr);
    EXPECT_NE(afterPurge, again) << "a purge reads the file anew";
    EXPECT_EQ(afterPurge->lineHeight, 15);
}

}  // namespace
