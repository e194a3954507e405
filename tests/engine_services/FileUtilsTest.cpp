/*
 * Exercises file lookup, whole-file and property-list reading, the shared store of parsed lists,
 * atomic writing and the default data folder, on real files in fresh test folders. The fixture
 * lays out two search folders that share one file name, so the text read back tells which folder
 * answered. Captured log lines show that failures are reported. Tests that change the working
 * directory or the environment put it back, as both belong to the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "ServiceTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"

namespace fs = std::filesystem;
using services_test::LogCapture;
using services_test::writeText;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = engine::freshTestFolder("file_utils");
        assets = root / "assets";
        extra = root / "extra";
        writeText(assets / "shared.txt", "from assets");
        writeText(extra / "shared.txt", "from extra");
        writeText(extra / "only_extra.txt", "extra only");
        writeText(assets / "sub" / "deep.txt", "deep");
        // extra is added before the asset root is set, so finding assets in front shows that the
        // root goes first by rule and not by order of calls.
        files.addSearchPath(extra);
        files.setAssetRoot(assets);
    }

    fs::path root, assets, extra;
    engine::FileUtils files;
};

TEST_F(FileUtilsTest, AssetRootIsSearchedFirstThenAddedFolders) {
    EXPECT_EQ(files.searchPaths().front(), assets);
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from assets");
    EXPECT_EQ(files.getStringFromFile("only_extra.txt"), "extra only");
    EXPECT_EQ(files.getStringFromFile("sub/deep.txt"), "deep");
    EXPECT_EQ(files.fullPathFor("sub/deep.txt"), assets / "sub" / "deep.txt");

    // This folder does not exist, so shared.txt falls through to extra. The two paths left are the
    // new root and extra.
    files.setAssetRoot(root / "elsewhere");
    EXPECT_EQ(files.searchPaths().size(), 2u) << "a new asset root replaces the old one";
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "from extra");
}

TEST_F(FileUtilsTest, RelativeAssetRootHandsOutPathsThatReadBack) {
    fs::path before = fs::current_path();
    fs::current_path(root);
    // This object gets its root while the working directory is still root, so the path has to be
    // made absolute at that point and not at the later read.
    engine::FileUtils relative;
    relative.setAssetRoot("assets");
    fs::current_path(before);  // later reads must not depend on where the program was started

    std::optional<fs::path> full = relative.fullPathFor("sub/deep.txt");
    ASSERT_TRUE(full.has_value());
    EXPECT_TRUE(full->is_absolute());
    EXPECT_EQ(relative.getStringFromFile(full->string()), "deep");
}

TEST_F(FileUtilsTest, NamesThatLeaveTheirFolderAreRefused) {
    writeText(root / "secret.txt", "secret");
    // The last name leads back to the existing shared.txt inside assets and is refused all the
    // same: a parent step is enough, wherever it ends.
    for (const char* name : {"../secret.txt", "sub/../../secret.txt", "sub/../shared.txt"}) {
        LogCapture log;
        EXPECT_FALSE(files.fullPathFor(name).has_value()) << name;
        EXPECT_EQ(files.getStringFromFile(name), "") << name;
        EXPECT_FALSE(log.lines.empty());
    }
}

TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsTheyAre) {
    writeText(root / "outside.txt", "outside");
    EXPECT_EQ(files.getStringFromFile((root / "outside.txt").string()), "outside");
    EXPECT_FALSE(files.isFileExist((root / "nope.txt").string()));
    EXPECT_FALSE(files.isFileExist("sub")) << "folders are not files";
}

TEST_F(FileUtilsTest, WholeFilesKeepEveryByte) {
    // The length is given because the text holds a zero byte, where a plain literal would stop.
    // The zero, the CR LF pair and FF are bytes that text handling could cut or change.
    const std::string bytes("a\0b\r\n\xff", 6);
    writeText(assets / "binary.bin", bytes);
    EXPECT_EQ(files.getStringFromFile("binary.bin"), bytes);
    EXPECT_EQ(files.getDataFromFile("binary.bin").size(), 6u);
}

TEST_F(FileUtilsTest, MissingOrBrokenFilesGiveEmptyResultsAndOneLogLine) {
    writeText(assets / "broken.plist", "<plist><dict><key>a</key></plist>");
    // Well-formed, but its root is an array, which cannot fill a ValueMap.
    writeText(assets / "array.plist",
              "<plist version=\"1.0\"><array><integer>1</integer></array></plist>");
    struct Case {
        const char* what;
        std::function<bool()> readIsEmpty;
    };
    const Case cases[] = {
        {"missing text", [&] { return files.getStringFromFile("missing.txt").empty(); }},
        {"missing data", [&] { return files.getDataFromFile("missing.bin").empty(); }},
        {"missing plist", [&] { return files.getValueMapFromFile("missing.plist").empty(); }},
        {"malformed plist", [&] { return files.getValueMapFromFile("broken.plist").empty(); }},
        {"plist without dict", [&] { return files.getValueMapFromFile("array.plist").empty(); }},
    };
    for (const auto& c : cases) {
        // A new capture per case, so the count of one line belongs to that read alone.
        LogCapture log;
        EXPECT_TRUE(c.readIsEmpty()) << c.what;
        EXPECT_EQ(log.lines.size(), 1u) << c.what;
    }
}

TEST_F(FileUtilsTest, ReadsADictionaryPropertyList) {
    writeText(assets / "shapes.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ptm_ratio</key>"
              "<integer>32</integer></dict></plist>");
    LogCapture log;
    engine::ValueMap map = files.getValueMapFromFile("shapes.plist");
    EXPECT_EQ(engine::Value(map)["ptm_ratio"].asInt(), 32);
    EXPECT_TRUE(log.lines.empty());
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    // Neither new nor folder exists yet, so the first write has to create both.
    fs::path folder = engine::freshTestFolder("atomic_write") / "new" / "folder";
    fs::path file = folder / "data.json";
    ASSERT_TRUE(engine::writeFileAtomically(file, "first"));
    ASSERT_TRUE(engine::writeFileAtomically(file, "second, longer"));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "second, longer");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(WriteFileAtomically, FailureIsReportedAndKeepsTheOldFile) {
    fs::path folder = engine::freshTestFolder("atomic_write_fail");
    writeText(folder / "not_a_folder", "i am a file");
    LogCapture log;
    EXPECT_FALSE(engine::writeFileAtomically(folder / "not_a_folder" / "x.json", "data"));
    EXPECT_FALSE(log.lines.empty());

    // Renaming over a folder fails after the temporary file was written: it must not linger.
    fs::create_directories(folder / "taken");
    writeText(folder / "taken" / "keep.txt", "kept");
    EXPECT_FALSE(engine::writeFileAtomically(folder / "taken", "data"));
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    // The two entries are not_a_folder and taken; keep.txt lies a level deeper and is not counted.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 2) << "only the two fixtures remain";
}

// Sets or unsets an environment variable for the length of a scope, then restores the former
// state, including not being set at all. Objects for the same name must end in reverse order of
// creation, as nested scopes do.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        // Copied, since setenv may overwrite or free the text getenv points to.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a pointer, so the name must outlive the object; the literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataFolder, FollowsXdgDataHomeElseHome) {
    EnvironmentVariable home("HOME", "/home/player");
    {
        EnvironmentVariable xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(engine::defaultDataFolder(), fs::path("/data/xdg/quorbly"));
    }
    // Unset, empty and relative values all fall back to HOME. The cast gives the list one element
    // type, which a bare nullptr beside the literals would not.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        EnvironmentVariable xdg("XDG_DATA_HOME", unusable);
        EXPECT_EQ(engine::defaultDataFolder(), fs::path("/home/player/.local/share/quorbly"));
    }
}

// Boards are rebuilt from parsed files; a file that changes on disk is parsed again, one that
// does not parse is never kept.
TEST_F(FileUtilsTest, SharedPropertyListsAreParsedOnceUntilTheFileChanges) {
    auto plist = [](const std::string& value) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>" + value +
               "</string></dict></plist>";
    };
    writeText(assets / "p.plist", plist("first"));
    auto first = files.getSharedValueMapFromFile("p.plist");
    EXPECT_EQ(first->at("k").asString(), "first");
    // Compares the pointers, not the contents: the same map object must come back.
    EXPECT_EQ(files.getSharedValueMapFromFile("p.plist"), first) << "parsed once";

    // A second FileUtils that shares the store gets the very same map, so replacing the object
    // does not force a new parse.
    engine::FileUtils afterReset;
    afterReset.shareParsedFilesWith(files);
    afterReset.setAssetRoot(assets);
    EXPECT_EQ(afterReset.getSharedValueMapFromFile("p.plist"), first);

    // The new text differs in length too, so the versions can be told apart even when both writes
    // carry the same time stamp.
    writeText(assets / "p.plist", plist("second, and longer"));
    EXPECT_EQ(files.getSharedValueMapFromFile("p.plist")->at("k").asString(), "second, and longer");

    writeText(assets / "p.plist", "<plist><dict><key>broken");
    LogCapture log;
    EXPECT_TRUE(files.getSharedValueMapFromFile("p.plist")->empty());
    EXPECT_TRUE(files.getSharedValueMapFromFile("p.plist")->empty());
    EXPECT_GE(log.lines.size(), 2u) << "a broken file is looked at, and reported, every time";
    EXPECT_TRUE(files.getSharedValueMapFromFile("missing.plist")->empty());
}

}  // namespace
