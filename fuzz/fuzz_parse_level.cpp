// Level files of any content must either load or leave the current level, never crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

std::filesystem::path levelFile;

void setUpEngineOnce() {
    // levelFile doubles as the done flag: it is set only after the folders exist and the director
    // is reset, so later inputs return here and reuse the same file.
    if (!levelFile.empty()) return;
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / "quorbly-fuzz-level";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "marble" / "levels");
    engine::Director::instance().reset({folder, folder, nullptr});
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    levelFile = folder / "marble" / "levels" / "1.json";
    Entity_UserData::getInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpEngineOnce();
    {
        // The inner scope closes the stream, so that the bytes are written out before parseLevel
        // runs.
        std::ofstream out(levelFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    GlobalVariable& catalogue = *GlobalVariable::getInstance();
    auto before = catalogue.getCurrentLevel();
    bool loaded = catalogue.parseLevel(0);
    auto after = catalogue.getCurrentLevel();
    // A refused file must leave the current level as it was, and a null level counts as a failure
    // even if none was current before.
    if (!after || (!loaded && after != before)) __builtin_trap();
    for (int score : {-1000, 0, 100, 390, 100000}) (void)after->getStar(score);
    return 0;
}
