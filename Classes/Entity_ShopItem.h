#pragma once
#include <memory>
#include <optional>
#include <string>

#include "Entity_Accessories.h"
#include "Entity_MiniGames.h"
#include "Entity_PowerUp.h"

// One entry of the shop catalogue and what buying it grants.
class Entity_ShopItem {
public:
    enum Type { Top = 0, Eye = 1, Mouth = 2, Texture = 3, PowerUp = 4, OtherGoods = 6 };

    int id = 0;
    int type = 0;
    std::string code;
    std::string name;
    std::string description;
    float gemPrice = 0;  // whole numbers

    std::optional<Entity_Accessories> accessory;
    std::optional<Entity_PowerUp> powerUp;
    // The player record's own mini-game record (null when the record has none at this place).
    std::shared_ptr<Entity_MiniGames> miniGame;

    bool isAccessory() const { return type >= Top && type <= Texture; }
};
