// The application icon at the sizes desktops look for: the hero with its idle face, and from
// 32 pixels on an ordinary marble beside it. The window icon and the installed hicolor icons
// are these files.
#include <string>

#include "faces.h"
#include "gen.h"
#include "groups.h"

namespace ag {

void genIcons(Ctx& c) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        writeImage(c, "icons/quorbly_" + std::to_string(size) + ".png", size, size,
                   [size](cairo_t* cr, double w, double) {
                       if (size >= 32) {
                           marbleWithFace(cr, 1, w * 0.76, w * 0.76, w * 0.22, "idle", 1);
                           heroWithFace(cr, w * 0.42, w * 0.42, w * 0.40, "idle", 1);
                       } else {
                           heroWithFace(cr, w / 2, w / 2, w * 0.48, "idle", 1);
                       }
                   });
    }
}

}  // namespace ag
