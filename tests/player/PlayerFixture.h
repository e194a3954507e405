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

    /// Starts the game from the data folder (kept between starts, as a player's is).
    void startGame(const std::string& picturesFolder = {}) {
        driver.reset();
        game.reset();
        player::HeadlessGame::Options options;
        options.dataFolder = folder_ / "data";
        options.assets = std::getenv("QUORBLY_ASSETS");
        if (!picturesFolder.empty()) options.pictures = picturesFolder;
        game = std::make_unique<player::HeadlessGame>(options);
        ASSERT_TRUE(game->start());
        driver = std::make_unique<player::GameDriver>(*game, solutionsFolder());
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
