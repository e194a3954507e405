/*
 * Compares two outfits slot by slot and prints one as dotted accessory numbers.
 */
#include "Entity_MarbleCharacter.h"

namespace {

std::string aidOrZero(const std::optional<Entity_Accessories>& slot) {
    return std::to_string(slot ? slot->aid : 0);
}

bool sameSlot(const std::optional<Entity_Accessories>& a,
              const std::optional<Entity_Accessories>& b) {
    // An empty slot does not match a filled one, even one with aid 0, though aidOrZero prints both
    // as 0.
    if (!a || !b) return !a && !b;
    return a->aid == b->aid;
}

}  // namespace

std::string Entity_MarbleCharacter::getUrlPattern() const {
    return aidOrZero(eye) + "." + aidOrZero(mouth) + "." + aidOrZero(top) + "." +
           aidOrZero(texture);
}

bool Entity_MarbleCharacter::isDressedLike(const Entity_MarbleCharacter& other) const {
    return sameSlot(top, other.top) && sameSlot(eye, other.eye) && sameSlot(mouth, other.mouth) &&
           sameSlot(texture, other.texture);
}
