// Bitmap fonts in any of the three forms parse or are refused; a parsed one lays out text.
#include <cstdint>
#include <string>

#include "engine/BMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto font = engine::BMFont::parse(bytes, &error);
    if (!font) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (float width : {0.0f, 1.0f, 120.0f}) {
        engine::TextLayout layout = engine::layoutText(*font, "Hello, World\nA\xce\xb2 quorbly",
                                                       width, engine::TextAlignment::Center);
        if (layout.lineWidths.empty()) __builtin_trap();
    }
    return 0;
}
