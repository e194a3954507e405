// Output groups of the generator: each is drawn by one process and has its own
// stamp, so that a change redraws only the groups whose sources changed.
#pragma once
#include <string>
#include <vector>

#include "gen.h"

namespace ag {

struct Group {
    const char* name;
    std::vector<std::string> sources;  // repository paths hashed besides the shared files
    void (*run)(Ctx&);
};

void genMarbles(Ctx&);      // gen_marbles.cpp
void genAccessories(Ctx&);  // gen_accessories.cpp
void genTerrainLand(Ctx&);  // gen_terrain.cpp
void genTerrainDesert(Ctx&);
void genTerrainIce(Ctx&);
void genTerrainFuture(Ctx&);
void genMenus(Ctx&);        // gen_menus.cpp
void genShopScreens(Ctx&);  // gen_shop.cpp
void genStory(Ctx&);        // gen_story.cpp
void genTutorial(Ctx&);     // gen_story.cpp
void genFonts(Ctx&);        // gen_fonts.cpp
void genParticles(Ctx&);    // gen_particles.cpp
void genIcons(Ctx&);        // gen_icons.cpp

inline const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {"marbles", {"tools/assetgen/gen_marbles.cpp"}, genMarbles},
        {"accessories", {"tools/assetgen/gen_accessories.cpp"}, genAccessories},
        {"terrain_land",
         {"tools/assetgen/gen_terrain.cpp", "tools/assetgen/terrain.h"},
         genTerrainLand},
        {"terrain_desert",
         {"tools/assetgen/gen_terrain.cpp", "tools/assetgen/terrain.h"},
         genTerrainDesert},
        {"terrain_ice",
         {"tools/assetgen/gen_terrain.cpp", "tools/assetgen/terrain.h"},
         genTerrainIce},
        {"terrain_future",
         {"tools/assetgen/gen_terrain.cpp", "tools/assetgen/terrain.h"},
         genTerrainFuture},
        {"menus", {"tools/assetgen/gen_menus.cpp", "Classes/StageMapMarks.h"}, genMenus},
        {"shop",
         {"tools/assetgen/gen_shop.cpp", "tools/assetgen/gen_accessories.cpp"},
         genShopScreens},
        {"story", {"tools/assetgen/gen_story.cpp"}, genStory},
        {"tutorial", {"tools/assetgen/gen_story.cpp", "tools/assetgen/terrain.h"}, genTutorial},
        {"fonts", {"tools/assetgen/gen_fonts.cpp"}, genFonts},
        {"particles", {"tools/assetgen/gen_particles.cpp"}, genParticles},
        {"icons", {"tools/assetgen/gen_icons.cpp"}, genIcons},
    };
    return g;
}

}  // namespace ag
