/*
 * Creates gem sprites and maps a kind to its name and worth; a new kind needs a case in both
 * switches, or it lacks one of the two.
 */
#include "Gem.h"

// The frame does not set the kind, which stays 0 until setKind is called.
std::shared_ptr<Gem> Gem::createWithSpriteFrameName(const std::string& frameName) {
    auto gem = std::make_shared<Gem>();
    gem->setSpriteFrame(frameName);
    return gem;
}

std::string Gem::nameOfKind(int kind) {
    switch (kind) {
        case 0:
            return "gem_green";
        case 1:
            return "gem_blue";
        case 2:
            return "gem_red";
        case 3:
            return "gem_gold";
        default:
            return "";
    }
}

int Gem::valueOfKind(int kind) {
    switch (kind) {
        case 0:
            return 5;
        case 1:
            return 10;
        case 2:
            return 15;
        case 3:
            return 30;
        default:
            return 0;
    }
}
