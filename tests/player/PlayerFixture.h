#pragma once
// A player from an empty data folder: the real game started as `quorbly --headless` starts it,
// driven through the director's touch dispatch. Warnings and errors of the log are collected.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "tools/player/GameDriver.h"
#include "tools/player/HeadlessGame.h"

namespace player_test {

inline std::filesystem::path solutionsFolder() {
    return std::filesystem::path(QUORBLY_SOURCE_DIR) / "assets" / "solutions";
}

class PlayerTest : public ::testing::Test {
protected:
    explicit PlayerTest(const std::string& name) : folder_(engine::freshTestFolder(name)) {
        previousSink_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Warning || level == engine::LogLevel::Error)
                complaints.push_back(line);
            if (level != engine::LogLevel::Debug) std::fprintf(stderr, "%s\n", line.c_str());
        });
    }
    ~PlayerTest() override {
        driver.reset();
        game.reset();
        engine::setLogSink(previousSink_);
    }

    /// Starts the game from the data folder (kept between starts, as a player's is), the clock
    /// `daysLater` days on. Every screen and dialog met is pictured into the build's screens
    /// folder, once by name.
    void startGame(double daysLater = 0) {
        driver.reset();
        game.reset();
        player::HeadlessGame::Options options;
        options.dataFolder = dataFolder();
        options.assets = std::getenv("QUORBLY_ASSETS");
        options.pictures = QUORBLY_SCREENS_DIR;
        options.daysLater = daysLater;
        game = std::make_unique<player::HeadlessGame>(options);
        ASSERT_TRUE(game->start());
        driver = std::make_unique<player::GameDriver>(*game, solutionsFolder());
        driver->onSight = [this](const std::string& name) { picture(name); };
    }
    /// A picture of the running screen, unless one of that name was kept already.
    void picture(const std::string& name) {
        if (!std::filesystem::exists(std::filesystem::path(QUORBLY_SCREENS_DIR) /
                                     (name + ".png"))) {
            EXPECT_TRUE(game->picture(name)) << name;
        }
    }

    std::filesystem::path dataFolder() const { return folder_ / "data"; }
    static Entity_UserData* record() { return Entity_UserData::getInstance(); }
    static GlobalVariable* catalogue() { return GlobalVariable::getInstance(); }

    std::vector<std::string> complaints;  // warning and error lines of the log
    std::unique_ptr<player::HeadlessGame> game;
    std::unique_ptr<player::GameDriver> driver;

private:
    std::filesystem::path folder_;
    engine::LogSink previousSink_;
};

}  // namespace player_test
