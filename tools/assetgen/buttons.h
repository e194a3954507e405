// Button pictures shared by the menu and shop atlases.
#pragma once
#include <string>

#include "gen.h"

namespace ag {

// a pill button with a white word, and an icon before it when `icon` is given
inline FrameDef labelButton(const std::string& name, int w, int h, RGB c, const std::string& label,
                            const std::string& icon, double fontSize) {
    return {name, w, h, [=](cairo_t* cr, double W, double H) {
                button(cr, W, H, c, "", 0);
                if (icon.empty()) {
                    text(cr, label, F_COMIC_BOLD, fontSize, W / 2, H / 2 - 2, {1, 1, 1}, INK, 3.2,
                         W - 24);
                } else {
                    drawIcon(cr, icon, H * 0.5, H / 2 - 1, H * 0.46, {1, 1, 1});
                    text(cr, label, F_COMIC_BOLD, fontSize, W / 2 + H * 0.22, H / 2 - 2, {1, 1, 1},
                         INK, 3, W - H - 10);
                }
            }};
}

}  // namespace ag
