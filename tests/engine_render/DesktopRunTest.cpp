// The desktop program's run as a whole: one game per data folder, and an exit status that says
// whether the pictures asked for were really written.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <fstream>
#include <string>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/sdl/DesktopHost.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

namespace fs = std::filesystem;

// Opens DesktopHost directly from options, always headless, and judges a run by its exit status,
// the files it leaves and what it logged. headlessIn places assets and data below one test folder,
// so two hosts built from the same folder compete for the same data. LogLines gathers log lines of
// every level while it lives and restores the previous sink at its end. ColourApp supplies a plain
// scene for the pictures.
class LogLines {
public:
    LogLines() {
        previous_ = engine::setLogSink(
            [this](engine::LogLevel, const std::string& line) { text += line + "\n"; });
    }
    ~LogLines() { engine::setLogSink(previous_); }
    std::string text;

private:
    engine::LogSink previous_;
};

// Fills the scene with one opaque colour, so a run needs no asset files to have something to draw.
class ColourApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({40, 90, 200, 255}));
        engine::Director::instance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

engine::sdl::DesktopOptions headlessIn(const fs::path& folder) {
    engine::sdl::DesktopOptions options;
    options.headless = true;
    options.assetRoot = folder / "assets";
    options.dataFolder = folder / "data";
    return options;
}

// The second game neither starts nor clears the first one's temporaries, which may be its
// saves in progress.
TEST(DesktopRun, ASecondGameOnTheSameDataFolderRefusesToStart) {
    const fs::path folder = engine::freshTestFolder("desktop_two_games");
    // This host stays open until the test ends, so its claim on the data folder holds during both
    // later attempts.
    engine::sdl::DesktopHost first(headlessIn(folder));
    ASSERT_TRUE(first.open());
    // Written after the first host has opened, so nothing but the second one's start could clear
    // it away.
    const fs::path inProgress = folder / "data" / ".settings.json.Xy12Zw";
    std::ofstream(inProgress) << "{\"half";

    LogLines log;
    engine::sdl::DesktopHost second(headlessIn(folder));
    EXPECT_FALSE(second.open());
    EXPECT_NE(log.text.find("already running with the data folder"), std::string::npos) << log.text;
    EXPECT_TRUE(fs::exists(inProgress));

    engine::sdl::DesktopOptions elsewhere = headlessIn(folder);
    // The first game is still open here: the limit is one game per data folder, not one per
    // machine, and sharing the assets is allowed.
    elsewhere.dataFolder = folder / "other-data";
    engine::sdl::DesktopHost third(elsewhere);
    EXPECT_TRUE(third.open());
}

TEST(DesktopRun, AScreenshotThatWasNotWrittenGivesAFailingExitStatus) {
    const fs::path folder = engine::freshTestFolder("desktop_screenshots");
    // A folder that already bears the picture's name makes a path that exists but cannot be
    // written as a file.
    fs::create_directories(folder / "a-folder.png");
    struct Case {
        const char* name;
        fs::path file;
        int status;
    };
    // The failures strike at different moments. A missing folder, a folder in the way and /proc
    // refuse the file when it is opened, whereas /dev/full opens normally and reports a full disk
    // only when data is written, so checking the open alone would miss it.
    const Case cases[] = {
        {"written", folder / "good.png", 0},
        {"into a missing folder", folder / "missing" / "shot.png", 1},
        {"onto a folder", folder / "a-folder.png", 1},
        {"onto a full disk", "/dev/full", 1},
        {"into /proc", "/proc/quorbly-shot.png", 1},
    };
    for (const Case& shot : cases) {
        SCOPED_TRACE(shot.name);
        engine::sdl::DesktopOptions options = headlessIn(folder);
        // Pictures are grouped by frame number, and one frame may have several paths.
        options.screenshots[2].push_back(shot.file);
        // A new log for each case keeps the success line of the first from being found in the
        // later ones.
        LogLines log;
        engine::sdl::DesktopHost host(options);
        ASSERT_TRUE(host.open());
        ColourApp app;
        EXPECT_EQ(host.run(app), shot.status) << log.text;
        if (shot.status == 0) {
            // Loading the file again proves that it holds a whole picture, which its mere
            // existence would not.
            SDL_Surface* written = IMG_Load(shot.file.c_str());
            ASSERT_NE(written, nullptr) << IMG_GetError();
            EXPECT_EQ(written->w, engine::sdl::DesktopHost::kWindowWidth);
            SDL_FreeSurface(written);
        } else {
            // A failed picture must not be announced as written, whatever the exit status says.
            EXPECT_EQ(log.text.find("written to " + shot.file.string()), std::string::npos);
        }
    }
    EXPECT_FALSE(fs::exists(folder / "missing")) << "no folder is made for a picture";
}

TEST(DesktopRun, AScreenshotFrameTheRunNeverReachesIsAFailure) {
    const fs::path folder = engine::freshTestFolder("desktop_screenshot_late");
    engine::sdl::DesktopOptions options = headlessIn(folder);
    options.screenshots[50].push_back(folder / "late.png");
    // The run ends after 5 frames, so the picture due at frame 50 is never attempted. No write
    // fails, yet the status must still be 1, because a picture that was asked for is missing.
    options.frameLimit = 5;
    engine::sdl::DesktopHost host(options);
    ASSERT_TRUE(host.open());
    ColourApp app;
    EXPECT_EQ(host.run(app), 1);
    EXPECT_FALSE(fs::exists(folder / "late.png"));
}

}  // namespace
