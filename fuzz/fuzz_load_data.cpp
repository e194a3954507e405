// Stored player records and achievement lists of any shape must load without a crash, and what
// loads must save and load back to the very same text. The daily bonus runs on what was loaded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Base64.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "FuzzSupport.h"
#include "engine/UserDefault.h"

namespace {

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
    const auto& folder = fuzz::setUpEngineOnce("load_data");
    if (size == 0) return 0;
    // First byte: bit 0 set, the bytes are the stored text itself, else the JSON to encode;
    // bit 1 set, they are the achievement list instead of the record.
    std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string stored = data[0] & 1 ? payload : Base64::encode(payload);
    if (data[0] & 2) {
        engine::Director::instance().userDefault().setStringForKey("acvdata", stored);
        Entity_AllAchievement::resetForTests();
        Entity_AllAchievement& achievements = *Entity_AllAchievement::getInstace();
        achievements.setToastPresenter([](const std::string&, float) {});
        (void)achievements.getNextOpenAchievement();
        std::filesystem::remove(folder / "acvdata.corrupt-1");
        return 0;
    }
    std::string first = loadAndConvert(stored);
    std::filesystem::remove(folder / "userdata.corrupt-1");
    std::string second = loadAndConvert(Base64::encode(first));
    if (first != second) std::abort();
    Entity_UserData::getInstance()->bonusGem();
    return 0;
}
