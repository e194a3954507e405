#pragma once
// A cell card of the collection: the saved character dressed and alive, a mark on the active
// character's cell, and a plus sign on an empty cell.
#include <memory>

#include "ClickSprite.h"
#include "Entity_Collection.h"
#include "engine/Label.h"

class VorpelinHeroWithoutBody;

class CollectionItem : public ClickSprite {
public:
    static std::shared_ptr<CollectionItem> create();

    /// Shows `cell`; the card keeps the cell's character only for the preview.
    void setMarbleData(const Entity_Collection* cell);
    void setDistance(float scale) { setScale(scale); }

    const Entity_Collection* getCell() const { return hasCell_ ? &cell_ : nullptr; }
    engine::Sprite* getActiveMark() const { return activeMark_.get(); }
    VorpelinHeroWithoutBody* getPreview() const { return preview_.get(); }
    engine::LabelBMFont* getPlusSign() const { return plusSign_.get(); }

private:
    void build();

    Entity_Collection cell_;
    bool hasCell_ = false;
    engine::SpritePtr activeMark_;
    std::shared_ptr<VorpelinHeroWithoutBody> preview_;
    std::shared_ptr<engine::LabelBMFont> plusSign_;
};
