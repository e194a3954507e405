// Stored player records of any shape must load without a crash, and what loads must save and
// load back to the very same text.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base64.h"
#include "Entity_UserData.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

void setUpEngineOnce() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorbly-fuzz-load";
    std::filesystem::remove_all(folder);
    engine::Director::instance().reset({folder, folder, nullptr});
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
}

std::string loadAndConvert(const std::string& stored) {
    engine::Director::instance().userDefault().setStringForKey("userdata", stored);
    Entity_UserData::resetForTests();
    Entity_UserData& record = *Entity_UserData::getInstance();
    record.loadData();
    record.countForAchievement();
    (void)record.activeCharacter->getUrlPattern();
    return record.convertAllToJson();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpEngineOnce();
    if (size == 0) return 0;
    // First byte odd: the bytes are the stored text itself; even: they are the JSON to encode.
    std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string stored = data[0] & 1 ? payload : Base64::encode(payload);
    std::string first = loadAndConvert(stored);
    std::string second = loadAndConvert(Base64::encode(first));
    if (first != second) std::abort();
    return 0;
}
