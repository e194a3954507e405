// Settings files of any content open without a crash; what they yield saves and reads back the
// same.
#include "FuzzSupport.h"
#include "engine/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::setUpEngineOnce("settings");
    const auto file = folder / "settings.json";
    std::filesystem::remove(file.string() + ".corrupt-1");
    fuzz::writeBytes(file, data, size);
    engine::UserDefault settings(file);
    const std::string userdata = settings.getStringForKey("userdata");
    const int fl = settings.getIntegerForKey("fl", -7);
    const bool music = settings.getBoolForKey("music", true);
    if (!settings.flush()) __builtin_trap();
    engine::UserDefault reread(file);
    if (reread.getStringForKey("userdata") != userdata || reread.getIntegerForKey("fl", -7) != fl ||
        reread.getBoolForKey("music", true) != music)
        __builtin_trap();
    return 0;
}
