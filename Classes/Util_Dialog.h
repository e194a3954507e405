#pragma once
// Opens the game's overlays: toasts, the confirmation dialog and the tutorial pages.
#include <string>

class Util_Dialog {
public:
    Util_Dialog() = delete;

    /// Shows a toast over everything in the running scene; screens pass 1 or 2 seconds.
    static void showToast(const std::string& text, float duration);
};
