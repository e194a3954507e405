// Property lists of any content parse or are refused with a reason, never crash.
#include <cstdint>
#include <string>

#include "engine/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Value root;
    std::string reason;
    if (!engine::parsePlist(text, root, &reason) && reason.empty()) __builtin_trap();
    return 0;
}
