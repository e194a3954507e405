// Two headless runs of the same walk are the same game frame for frame, through the loading
// screens too: pictures load at fixed frames, never when a thread happens to be done.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlayerFixture.h"

namespace player_test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Sighting {
    std::string name;
    uint64_t frame = 0;
    std::string picture;  // the PNG's bytes
};

struct Walk {
    std::vector<Sighting> sightings;
    player::LevelPlay play;
    uint64_t frames = 0;
    std::string settings;
};

// From an empty data folder: the story, the loading screen, the main menu, the stage map, the
// loading screen of level 1, the level won with its recorded solution.
Walk walkIntoTheFirstLevel(const fs::path& folder) {
    Walk run;
    player::HeadlessGame::Options options;
    options.dataFolder = folder / "data";
    options.assets = std::getenv("QUORBLY_ASSETS");
    options.pictures = folder / "pictures";
    auto game = std::make_unique<player::HeadlessGame>(options);
    EXPECT_TRUE(game->start());
    player::GameDriver driver(*game, solutionsFolder());
    driver.onSight = [&](const std::string& name) {
        EXPECT_TRUE(game->picture(name)) << name;
        run.sightings.push_back(
            {name, game->host().framesRun(), readAll(options.pictures / (name + ".png"))});
    };
    driver.reachMainMenu();
    driver.sight("main-menu");
    driver.tapPlay();
    run.play = driver.playLevel(false);
    driver.sight("success");
    run.frames = game->host().framesRun();
    game.reset();
    run.settings = readAll(options.dataFolder / "settings.json");
    return run;
}

TEST(HeadlessFrameExact, TwoRunsThroughBothLoadingScreensIntoALevelAgreeFrameForFrame) {
    const Walk first = walkIntoTheFirstLevel(engine::freshTestFolder("frame_exact_first"));
    const Walk second = walkIntoTheFirstLevel(engine::freshTestFolder("frame_exact_second"));

    std::vector<std::string> names;
    for (const Sighting& sighting : first.sightings) names.push_back(sighting.name);
    for (const char* name : {"loading", "main-menu", "gameplay-land", "success"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    ASSERT_EQ(first.sightings.size(), second.sightings.size());
    for (size_t i = 0; i < first.sightings.size(); ++i) {
        const Sighting& a = first.sightings[i];
        const Sighting& b = second.sightings[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.frame, b.frame) << a.name;
        EXPECT_FALSE(a.picture.empty()) << a.name;
        EXPECT_TRUE(a.picture == b.picture) << a.name << " differs";
    }
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.play.shots, second.play.shots);
    EXPECT_EQ(first.play.score, second.play.score);
    EXPECT_GE(first.play.stars, 1);
    ASSERT_FALSE(first.settings.empty());
    EXPECT_TRUE(first.settings == second.settings) << "the saved records differ";
}

}  // namespace
}  // namespace player_test
