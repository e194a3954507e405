#pragma once
// The costume room's row of six accessory cards, with a note when there is nothing to show.
#include <memory>
#include <vector>

#include "Entity_Accessories.h"
#include "Entity_MarbleCharacter.h"
#include "PagedCardLayer.h"
#include "SaloonItem.h"
#include "engine/Label.h"

class SaloonLayer : public PagedCardLayer {
public:
    static constexpr int kCardCount = 6;

    /// Six cards whose marks follow `wearer`.
    static std::shared_ptr<SaloonLayer> create(std::weak_ptr<const Entity_MarbleCharacter> wearer);

    /// Card i shows item i or is hidden; the note shows exactly when `items` is empty.
    void setAccessoriesData(const std::vector<Entity_Accessories>& items);

    SaloonItem* getItem(int index) const { return items_.at(size_t(index)).get(); }
    engine::LabelBMFont* getEmptyNote() const { return emptyNote_.get(); }

private:
    std::vector<std::shared_ptr<SaloonItem>> items_;
    std::shared_ptr<engine::LabelBMFont> emptyNote_;
};
