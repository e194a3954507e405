#pragma once
// One accessory card of the costume room: the card, its icon and a mark when the character
// being dressed wears that accessory.
#include <memory>
#include <optional>
#include <string>

#include "ClickSprite.h"
#include "Entity_Accessories.h"
#include "Entity_MarbleCharacter.h"
#include "engine/Sprite.h"

class SaloonItem : public ClickSprite {
public:
    /// Marks are shown against `wearer`, which the card does not keep alive.
    static std::shared_ptr<SaloonItem> create(std::weak_ptr<const Entity_MarbleCharacter> wearer);

    void setAccessoriesData(const Entity_Accessories& accessory);
    /// Shows nothing and holds no accessory (a card beyond the end of the list).
    void clear();
    void setDistance(float scale) { setScale(scale); }

    const std::optional<Entity_Accessories>& getAccessory() const { return accessory_; }
    engine::Sprite* getWornMark() const { return wornMark_.get(); }
    engine::Sprite* getIcon() const { return icon_.get(); }

    /// "top_3.png", "eye_3.png", "mouth_3.png" or "icon_texture_3.png".
    static std::string iconFrame(const Entity_Accessories& accessory);
    /// Whether `character` has `accessory` in the slot of its type.
    static bool isWorn(const Entity_MarbleCharacter& character,
                       const Entity_Accessories& accessory);

private:
    void build();

    std::weak_ptr<const Entity_MarbleCharacter> wearer_;
    std::optional<Entity_Accessories> accessory_;
    engine::SpritePtr wornMark_;
    engine::SpritePtr icon_;
};
