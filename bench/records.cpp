/*
 * Times the encoding and loading of the player's record and the refreshing and encoding of the
 * achievements. Each benchmark first asks for the shared setup, which does its work once per
 * process and saves a record into a temporary folder. The benchmarks then run on the same two
 * singletons, so state left by one is seen by the next.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

// A record as it looks mid-game: progress on a stage, a few accessories and characters.
void setUpPlayedRecord() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorbly-bench-records";
    std::filesystem::remove_all(folder);
    // The director must point at the emptied folder before the singletons are first used, or they
    // would read and write elsewhere.
    engine::Director::instance().reset({folder, folder, nullptr});
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    Entity_AllAchievement::getInstace()->setToastPresenter({});
    Entity_UserData& record = *Entity_UserData::getInstance();
    for (int i = 0; i < 30; ++i) {
        record.levels[i].s = 1 + i % 3;
        record.levels[i].sc = 300 + i;
    }
    // The second value runs 1, 2, 3, 0, 1, 2, so zero is covered too.
    for (int aid = 1; aid <= 6; ++aid) record.addAccessories({aid, aid % 4});
    for (int i = 0; i < 4; ++i) record.createNewMarble()->eye = Entity_Accessories{i + 1, 1};
    record.shootCount = 1234;
    // Puts a file in place for BM_LoadData to read.
    record.saveData();
}

void BM_SaveText(benchmark::State& state) {
    setUpPlayedRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(Entity_UserData::getInstance()->encodedSaveText());
}
BENCHMARK(BM_SaveText);

void BM_LoadData(benchmark::State& state) {
    setUpPlayedRecord();
    for (auto _ : state) Entity_UserData::getInstance()->loadData();
}
BENCHMARK(BM_LoadData);

// Includes writing the catalogue to the settings and flushing them, as every shot does.
void BM_RefreshAchievements(benchmark::State& state) {
    setUpPlayedRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(Entity_AllAchievement::getInstace()->refreshAchievementData());
}
BENCHMARK(BM_RefreshAchievements);

void BM_AchievementText(benchmark::State& state) {
    setUpPlayedRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(Entity_AllAchievement::getInstace()->convertAllToJson());
}
BENCHMARK(BM_AchievementText);

}  // namespace
