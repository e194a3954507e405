#pragma once
// A level tool session over a fresh data folder, for suites that play boards the way the level
// tools do; closing it resets the game's singletons so the next test starts clean.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "engine/Headless.h"
#include "tools/levels/ToolSession.h"

class BoardSession {
protected:
    void openSession(const std::string& tag) {
        folder_ = engine::freshTestFolder(tag);
        session_ =
            std::make_unique<levels::PlaySession>(folder_ / "data", std::getenv("QUORBLY_ASSETS"));
    }
    void closeSession() {
        session_.reset();
        GlobalVariable::resetForTests();
        Entity_UserData::resetForTests();
    }

    std::filesystem::path folder_;
    std::unique_ptr<levels::PlaySession> session_;
};
