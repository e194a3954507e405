/*
 * Gives the record tests a headless engine per test, together with short ways to reach the
 * tracker, the player record, the settings and the clock. Tests go through tracker() or user(),
 * which install a recorder that copies toasts into vectors instead of showing them. Records are
 * stored as Base64 text under a settings key, and the helpers encode and decode it so that tests
 * work with plain JSON. The singletons are reset while the runner is alive, at both ends of a
 * test.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base64.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

// A fresh engine with a virtual clock, empty settings and fresh singletons; toasts are recorded.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ =
            engine::freshTestFolder(std::string(info->test_suite_name()) + "_" + info->name());
        runner_ = std::make_unique<engine::HeadlessRunner>(folder_ / "data", folder_ / "assets");
        resetSingletons();
    }

    void TearDown() override {
        // The sink installed by captureLog() holds `this`, so it is removed before the fixture
        // goes away. The runner is dropped last, leaving the engine in place while the singletons
        // are reset.
        engine::setLogSink({});
        resetSingletons();
        runner_.reset();
    }

    static void resetSingletons() {
        GlobalVariable::resetForTests();
        Entity_AllAchievement::resetForTests();
        Entity_UserData::resetForTests();
    }

    // Creates the tracker (which stores its catalogue) with the toast recorder installed.
    Entity_AllAchievement& tracker() {
        auto* achievements = Entity_AllAchievement::getInstace();
        // The flag belongs to the fixture, not to the singleton. A test that resets the singletons
        // midway must set it back to false, or the new tracker gets no recorder.
        if (!toastInstalled_) {
            achievements->setToastPresenter([this](const std::string& text, float seconds) {
                toasts_.push_back(text);
                toastSeconds_.push_back(seconds);
            });
            toastInstalled_ = true;
        }
        return *achievements;
    }

    Entity_UserData& user() {
        // Creating the tracker first makes sure that an unlock caused by the record finds the
        // recorder installed.
        tracker();
        return *Entity_UserData::getInstance();
    }

    engine::UserDefault& settings() { return engine::Director::instance().userDefault(); }

    std::string storedRecordJson() {
        return Base64::decode(settings().getStringForKey("userdata"));
    }

    // Stores `json` as the record and loads it into a fresh singleton.
    Entity_UserData& loadFromJson(const std::string& json) {
        settings().setStringForKey("userdata", Base64::encode(json));
        return loadStored();
    }

    Entity_UserData& loadStored() {
        // Only the player record is replaced; the tracker and its recorder stay, so
        // toastInstalled_ remains right. The settings are untouched, and loadData() reads them
        // back.
        Entity_UserData::resetForTests();
        Entity_UserData& record = user();
        record.loadData();
        return record;
    }

    // Collects log lines for the rest of the test.
    void captureLog() {
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            logLines_.push_back({level, line});
        });
    }

    bool logged(const std::string& fragment) const {
        for (const auto& entry : logLines_) {
            if (entry.second.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    void setTime(int64_t seconds, int64_t microseconds = 0) {
        runner_->clock().set({seconds, microseconds});
    }
    // The clock counts in microseconds: 250 ms moves it by 250000.
    void advanceMs(int64_t ms) { runner_->clock().advanceMicroseconds(ms * 1000); }

    std::filesystem::path folder_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    std::vector<std::string> toasts_;
    std::vector<float> toastSeconds_;
    std::vector<std::pair<engine::LogLevel, std::string>> logLines_;
    bool toastInstalled_ = false;
};
