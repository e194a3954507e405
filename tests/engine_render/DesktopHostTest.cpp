// The desktop host around the game: no display, and the window's remembered place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/sdl/DesktopHost.h"
#include "engine/sdl/WindowPlacement.h"

namespace {

using engine::sdl::WindowPlacement;

// Runs the desktop entry point with a game that shows an empty scene, and checks how a window's
// place is stored and fitted to the screens. runGame turns a list of arguments into a full command
// line with a fresh data folder and returns the exit status, while LoggedErrors collects the error
// lines written meanwhile. The placement tests open no window: they go through the settings file,
// or hand fittedTo made-up display rectangles.
class EmptyApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director::instance().runWithScene(engine::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Replaces the log sink for as long as the object lives and puts the previous one back afterwards.
// The sink holds a pointer to this object, so it must stay where it was built, and nested ones
// must end in reverse order, as local variables do.
struct LoggedErrors {
    LoggedErrors() {
        previous = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            // Lines below error level are dropped, so an empty list means that no error was
            // logged, not that the log was silent.
            if (level == engine::LogLevel::Error) lines.push_back(line);
        });
    }
    ~LoggedErrors() { engine::setLogSink(previous); }
    std::string all() const {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
    engine::LogSink previous;
    std::vector<std::string> lines;
};

int runGame(std::vector<std::string> args) {
    const auto folder = engine::freshTestFolder("desktop-host");
    // This has to come before the pointers are collected, since inserting moves the strings.
    args.insert(args.begin(), {"quorbly", "--data-dir", folder.string()});
    std::vector<char*> argv;
    // argv points into the strings of args, which therefore stay unchanged until runDesktop
    // returns.
    for (auto& arg : args) argv.push_back(arg.data());
    EmptyApplication app;
    engine::sdl::CommandLine commandLine("quorbly", "test");
    return engine::sdl::runDesktop(int(argv.size()), argv.data(), app, commandLine);
}

// SDL lands on these drivers when there is no screen; a window there would run unseen for ever.
TEST(DesktopHostTest, WithoutADisplayTheGameSaysSoAndExitsUnlessHeadless) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        // Override priority wins even over a driver named in the SDL_VIDEODRIVER environment
        // variable.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        LoggedErrors errors;
        // The small frame count keeps the run short should the host start after all, so a
        // regression fails instead of hanging.
        EXPECT_EQ(runGame({"--frames", "2"}), 1);
        EXPECT_NE(errors.all().find("no display was found"), std::string::npos) << errors.all();
        EXPECT_NE(errors.all().find("--headless"), std::string::npos) << errors.all();
    }
    // The same driver that was refused above is accepted once --headless asks for it.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    LoggedErrors errors;
    EXPECT_EQ(runGame({"--headless", "--frames", "2"}), 0);
    EXPECT_TRUE(errors.lines.empty()) << errors.all();
    // Hints belong to the whole process, so the override is removed for the tests that follow.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

TEST(DesktopHostTest, TheWindowPlacementComesBackFromTheSettings) {
    engine::HeadlessRunner runner(engine::freshTestFolder("placement"));
    engine::UserDefault& settings = engine::Director::instance().userDefault();
    EXPECT_FALSE(WindowPlacement::load(settings)) << "nothing stored yet";

    const WindowPlacement placed{120, 80, 1280, 750};
    placed.save(settings);
    ASSERT_TRUE(settings.flush());
    // A second UserDefault on the same file has to read from disk, so the match does not rest on
    // values held in memory.
    engine::UserDefault reread(settings.file());
    EXPECT_EQ(WindowPlacement::load(reread), placed);

    // The other three values stay valid, so the rejection is due to the width alone.
    reread.setIntegerForKey(WindowPlacement::kWidthKey, 3);
    EXPECT_FALSE(WindowPlacement::load(reread)) << "a window of 3 pixels is no placement";
}

TEST(DesktopHostTest, ARememberedPlacementIsFittedToTheDisplaysOfThisRun) {
    const std::vector<SDL_Rect> oneScreen = {{0, 0, 1920, 1080}};
    // The second screen begins where the first ends and covers x from 1920 to 3199.
    const std::vector<SDL_Rect> twoScreens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // SDL's marker for a centred window is not a real coordinate. It must pass through unchanged
    // and not be taken for a place far off the screen.
    constexpr int kCentred = SDL_WINDOWPOS_CENTERED;
    struct Case {
        const char* what;
        WindowPlacement stored;
        std::vector<SDL_Rect> displays;
        WindowPlacement expected;
    };
    // A window at x 2000 lies on the second screen and is kept, but with one screen it is off the
    // edge and gets centred at its old size. At x 1900 only 1920 - 1900 = 20 columns would show,
    // too few to grab, so it is centred too. A size of 4000 by 3000 is cut to the 1920 by 1080 of
    // the screen it starts on.
    const Case cases[] = {
        {"on screen: kept", {100, 50, 1024, 600}, oneScreen, {100, 50, 1024, 600}},
        {"on the second screen", {2000, 100, 1024, 600}, twoScreens, {2000, 100, 1024, 600}},
        {"the second screen has gone",
         {2000, 100, 1024, 600},
         oneScreen,
         {kCentred, kCentred, 1024, 600}},
        {"only a sliver left on screen",
         {1900, 100, 1024, 600},
         oneScreen,
         {kCentred, kCentred, 1024, 600}},
        {"larger than any screen", {0, 0, 4000, 3000}, twoScreens, {0, 0, 1920, 1080}},
        {"centred stays centred",
         {kCentred, kCentred, 800, 500},
         oneScreen,
         {kCentred, kCentred, 800, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing field by field lets a failure name the value that differs.
        const WindowPlacement fitted = c.stored.fittedTo(c.displays);
        EXPECT_EQ(fitted.x, c.expected.x);
        EXPECT_EQ(fitted.y, c.expected.y);
        EXPECT_EQ(fitted.width, c.expected.width);
        EXPECT_EQ(fitted.height, c.expected.height);
    }
}

}  // namespace
