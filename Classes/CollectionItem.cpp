#include "CollectionItem.h"

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "VorpelinHeroWithoutBody.h"

namespace {
constexpr float kPlusScale = 3.0f;
}

std::shared_ptr<CollectionItem> CollectionItem::create() {
    auto item = std::make_shared<CollectionItem>();
    item->setSpriteFrame("col_box_item.png");
    item->build();
    return item;
}

void CollectionItem::build() {
    const engine::Size size = getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);

    activeMark_ = engine::Sprite::createWithSpriteFrameName("col_box_active_item.png");
    activeMark_->setPosition(centre);
    addChild(activeMark_);

    // Built from the active character so that it runs its face loop; dressed per cell later.
    preview_ =
        VorpelinHeroWithoutBody::create(Entity_UserData::getInstance()->activeCharacter.get());
    preview_->setPosition(centre);
    addChild(preview_);

    plusSign_ = engine::LabelBMFont::create("+", GlobalVariable::getInstance()->newsFont);
    plusSign_->setPosition(centre);
    // The news font is sized for text; an empty cell's sign should fill a good part of it.
    plusSign_->setScale(kPlusScale);
    addChild(plusSign_);
}

void CollectionItem::setMarbleData(const Entity_Collection* cell) {
    hasCell_ = cell != nullptr;
    cell_ = cell ? *cell : Entity_Collection{};
    const Entity_MarbleCharacter* character = cell_.character.get();
    plusSign_->setVisible(character == nullptr);
    preview_->setVisible(character != nullptr);
    if (!character) {
        activeMark_->setVisible(false);
        return;
    }
    activeMark_->setVisible(cell_.character == Entity_UserData::getInstance()->activeCharacter);
    preview_->dressAs(*character);
}
