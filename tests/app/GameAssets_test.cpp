// The game refuses to start on an asset folder that does not hold it, and says what is missing.
#include <gtest/gtest.h>

#include <fstream>

#include "AppDelegate.h"
#include "Entity_UserData.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, since an ofstream does not make them; the default text
// keeps the file from being empty.
void touch(const fs::path& file, const std::string& text = "x") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

struct Launch {
    bool launched;
    std::string log;
};

// Launches once on the given folders and returns the outcome with the log lines written meanwhile.
// The user record is reset on both sides, so one case's record does not reach the next.
Launch launchOn(const fs::path& data, const fs::path& assets) {
    engine::HeadlessRunner runner(data, assets);
    Entity_UserData::resetForTests();
    Launch result{};
    auto previous = engine::setLogSink(
        [&](engine::LogLevel, const std::string& line) { result.log += line + "\n"; });
    AppDelegate app([] { return engine::Scene::create(); });
    result.launched = app.applicationDidFinishLaunching();
    // The sink holds a reference to the local `result`, so the previous one must be back before
    // this function returns.
    engine::setLogSink(previous);
    Entity_UserData::resetForTests();
    return result;
}

TEST(GameAssets, TheGameStartsOnlyOnAFolderHoldingEveryFileOfItsManifest) {
    const fs::path folder = engine::freshTestFolder("game_assets");
    const fs::path partial = folder / "partial";
    // Of the files listed here only global/b.png is reported missing. The indented a.png is not
    // created either, yet the expected count leaves it out.
    touch(partial / "manifest.txt",
          "# test list\natlas scene/a.plist\n    a.png\nimage global/b.png\nfont fonts/c.fnt\n");
    touch(partial / "scene/a.plist");
    touch(partial / "fonts/c.fnt");
    for (int level = 1; level <= Entity_UserData::kLevelCount; ++level) {
        // Level 17 is the one gap in the numbered level files, which the manifest text does not
        // list. With global/b.png that makes the 2 missing files the last case expects.
        if (level != 17) touch(partial / "marble/levels" / (std::to_string(level) + ".json"));
    }
    fs::create_directories(folder / "empty");

    struct Case {
        const char* name;
        fs::path assets;
        bool launches;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"the built assets", QUORBLY_TEST_ASSETS, true, {}},
        {"an empty folder", folder / "empty", false, {"does not hold the game's assets"}},
        {"a missing folder", folder / "nowhere", false, {"does not hold the game's assets"}},
        {"files removed",
         partial,
         false,
         {"lacks 2 of the game's files", "global/b.png", "marble/levels/17.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch = launchOn(folder / "data", c.assets);
        EXPECT_EQ(launch.launched, c.launches) << launch.log;
        // The parts are searched for separately, so their order and the wording around them may
        // change without failing the test.
        for (const std::string& part : c.said)
            EXPECT_NE(launch.log.find(part), std::string::npos) << launch.log;
    }
}

}  // namespace
