#pragma once
#include <optional>
#include <string>

#include "Entity_Accessories.h"

// A dressed hero: the active character or one of the collection.
class Entity_MarbleCharacter {
public:
    int cid = 0;
    std::string cn;
    std::optional<Entity_Accessories> top;
    std::optional<Entity_Accessories> eye;
    std::optional<Entity_Accessories> mouth;
    std::optional<Entity_Accessories> texture;

    // "eye.mouth.top.texture" accessory numbers, 0 for an empty slot (share-picture service).
    std::string getUrlPattern() const;
    // Same accessory numbers in every slot (both empty or same aid).
    bool isDressedLike(const Entity_MarbleCharacter& other) const;
};
