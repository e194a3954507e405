/*
 * Tiles the PNGs of a folder into one picture, five to a row. The files are gathered and sorted
 * first, because their number fixes the canvas height and their index fixes the cell. Each one is
 * then loaded, stretched into its cell and captioned with its file name. A picture that cannot be
 * read leaves its cell blank, and a missing font only costs the captions.
 */
#include "tools/player/ContactSheet.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"

namespace player {
namespace {

constexpr int kColumns = 5;
constexpr int kCellWidth = 320;
constexpr int kCellHeight = 188;  // 1024 x 600 scaled to the cell's width
constexpr int kCaption = 22;
constexpr int kGap = 8;

}  // namespace

bool writeContactSheet(const std::filesystem::path& folder, const std::filesystem::path& sheet,
                       const std::filesystem::path& fontFile) {
    std::vector<std::filesystem::path> pictures;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields an empty range instead of an
    // exception, and ends in the "no pictures" message below.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Keeps the sheet of an earlier run out of the new one. Paths are compared as spelled, so
        // the sheet must be given with the same folder prefix.
        if (entry.path().extension() == ".png" && entry.path() != sheet)
            pictures.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting is by text, so level_10 comes before level_2.
    std::sort(pictures.begin(), pictures.end());
    if (pictures.empty()) {
        engine::logError("contact sheet: no pictures in %s", folder.c_str());
        return false;
    }
    // Rounds up: 11 pictures give (11 + 4) / 5 = 3 rows, and the canvas is then 1648 by 662
    // pixels.
    const int rows = int(pictures.size() + kColumns - 1) / kColumns;
    const int width = kColumns * (kCellWidth + kGap) + kGap;
    const int height = rows * (kCellHeight + kCaption + kGap) + kGap;
    engine::sdl::SurfaceHandle canvas(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!canvas) return false;
    SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 40, 40, 48, 255));

    TTF_Font* font = TTF_WasInit() ? TTF_OpenFont(fontFile.c_str(), 16) : nullptr;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Picture 7 lands in column 2 of row 1, at x = 8 + 2 * 328 = 664 and y = 8 + 218 = 226.
        const int x = kGap + int(i % kColumns) * (kCellWidth + kGap);
        const int y = kGap + int(i / kColumns) * (kCellHeight + kCaption + kGap);
        engine::sdl::SurfaceHandle picture(IMG_Load(pictures[i].c_str()));
        if (!picture) {
            engine::logWarning("contact sheet: cannot read %s", pictures[i].c_str());
            // The place comes from the index, so skipping a picture does not shift the ones after
            // it.
            continue;
        }
        SDL_Rect cell{x, y, kCellWidth, kCellHeight};
        SDL_BlitScaled(picture.get(), nullptr, canvas.get(), &cell);
        if (!font) continue;
        const std::string name = pictures[i].stem().string();
        engine::sdl::SurfaceHandle caption(
            TTF_RenderUTF8_Blended(font, name.c_str(), SDL_Color{240, 240, 240, 255}));
        if (!caption) continue;
        SDL_Rect at{x, y + kCellHeight + 2, caption->w, caption->h};
        SDL_BlitSurface(caption.get(), nullptr, canvas.get(), &at);
    }
    // The font is a plain pointer, unlike the surfaces, so it is closed by hand once the last
    // caption is drawn.
    if (font) TTF_CloseFont(font);
    return engine::sdl::savePng(*canvas, sheet);
}

}  // namespace player
