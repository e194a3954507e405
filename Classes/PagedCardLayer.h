#pragma once
// The cards of one page of a paged card grid. The cards are this node's children but are
// registered with the screen, which routes their taps; the grid shrinks and grows them all
// together while the player swipes.
//
//   auto row = std::make_shared<ShopLayer>();          // a subclass adds its cards
//   row->addCard(card, {x, y});
//   row->addItemToClickItems(*screen, screen->asReceiver<ClickSpriteDelegate>());
#include <functional>
#include <memory>
#include <vector>

#include "ClickSprite.h"
#include "engine/Actions.h"
#include "engine/Node.h"

class ParentLayer;

class PagedCardLayer : public engine::Node {
public:
    /// Adds a card as a child at `position`, after the cards already there.
    void addCard(ClickSpritePtr card, engine::Vec2 position);
    const std::vector<ClickSpritePtr>& getCards() const { return cards_; }

    /// The scale of every card.
    void setDistance(float scale);
    /// Runs a copy of `action` on every card; `finished` follows the first card's copy.
    using engine::Node::runAction;
    void runAction(engine::FiniteActionPtr action, std::function<void()> finished);
    /// Registers every card with `screen` (not as its child) with `delegate` as receiver.
    void addItemToClickItems(ParentLayer& screen, std::weak_ptr<ClickSpriteDelegate> delegate);

private:
    std::vector<ClickSpritePtr> cards_;
};
