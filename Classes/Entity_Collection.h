#pragma once
// One cell of the collection wall: a saved character, or none for an empty cell.
#include <memory>

#include "Entity_MarbleCharacter.h"

struct Entity_Collection {
    std::shared_ptr<Entity_MarbleCharacter> character;
    /// Every cell is open: the record allows as many characters as there are cells.
    bool open = true;
};
