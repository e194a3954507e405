#pragma once
#include <string>

// One of the "Keep Running" mini-game records.
class Entity_MiniGames {
public:
    int mgId = 0;
    int mgScore = 0;
    std::string mgTitle;
    std::string mgDesc;
    int mgPriceGem = 0;
    bool mgActive = false;
};
