// UI-layout texts of any content build a widget tree or are refused, never crash.
#include "FuzzSupport.h"
#include "Util_UILayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce("ui_layout");
    std::string text(reinterpret_cast<const char*>(data), size);
    auto layout = Util_UILayout::createFromText(text);
    if (layout && !layout->getRoot()) __builtin_trap();
    return 0;
}
