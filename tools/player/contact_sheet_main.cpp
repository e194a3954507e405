// quorbly_contact_sheet FOLDER FONT: puts every picture of FOLDER on FOLDER/contact-sheet.png.
// Run by the tests after the player's walks have written their pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "tools/player/ContactSheet.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorbly_contact_sheet FOLDER FONT\n");
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    const std::filesystem::path folder = argv[1];
    const bool written = player::writeContactSheet(folder, folder / "contact-sheet.png", argv[2]);
    TTF_Quit();
    IMG_Quit();
    if (written) std::printf("%s\n", (folder / "contact-sheet.png").c_str());
    return written ? 0 : 1;
}
