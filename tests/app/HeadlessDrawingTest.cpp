// Headless runs draw only the frames someone looks at (the screenshots and the last frame). The
// game must step exactly as when every frame is drawn: the pictures come out byte for byte the
// same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppDelegate.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Headless.h"
#include "engine/sdl/DesktopHost.h"

namespace {

namespace fs = std::filesystem;

void resetGameSingletons() {
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    GlobalVariable::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The splash logo's zoom, the shock, the story's first panels: frames before anything loads in
// the background, so nothing but the drawing could make the runs differ.
constexpr uint64_t kShotFrames[] = {100, 170, 400, 700};

// Runs the game from an empty data folder as `quorbly --headless` does; the pictures land in
// `folder`.
void runGame(const fs::path& folder, bool drawEveryFrame, uint64_t& framesDrawn) {
    resetGameSingletons();
    engine::sdl::DesktopOptions options;
    options.headless = true;
    options.dataFolder = folder / "data";
    options.drawEveryHeadlessFrame = drawEveryFrame;
    for (uint64_t frame : kShotFrames) {
        options.screenshots[frame].push_back(folder / ("frame-" + std::to_string(frame) + ".png"));
    }
    AppDelegate application;
    engine::sdl::DesktopHost host(options);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.run(application), 0);
    framesDrawn = host.framesDrawn();
    resetGameSingletons();
}

TEST(HeadlessDrawingTest, OnlyTheLastFrameIsDrawnAndTheScreenshotsStayByteForByteTheSame) {
    const fs::path lookedAt = engine::freshTestFolder("looked-at-frames");
    const fs::path everyFrame = engine::freshTestFolder("every-frame");
    uint64_t drawnWhenLookedAt = 0;
    uint64_t drawnEveryFrame = 0;
    runGame(lookedAt, false, drawnWhenLookedAt);
    runGame(everyFrame, true, drawnEveryFrame);
    EXPECT_EQ(drawnWhenLookedAt, 1u);  // the last one; screenshots draw a picture of their own
    EXPECT_EQ(drawnEveryFrame, kShotFrames[std::size(kShotFrames) - 1]);
    for (uint64_t frame : kShotFrames) {
        const std::string name = "frame-" + std::to_string(frame) + ".png";
        const std::string once = readAll(lookedAt / name);
        ASSERT_FALSE(once.empty()) << name;
        EXPECT_TRUE(once == readAll(everyFrame / name)) << name << " differs";
    }
}

}  // namespace
