/*
 * Keeps the cards in the order they were added and applies scale, actions and registration to each
 * in turn.
 */
#include "PagedCardLayer.h"

#include "ParentLayer.h"

void PagedCardLayer::addCard(ClickSpritePtr card, engine::Vec2 position) {
    card->setPosition(position);
    addChild(card);
    cards_.push_back(std::move(card));
}

void PagedCardLayer::setDistance(float scale) {
    // Each card shrinks about its own place; scaling this node would also move them.
    for (auto& card : cards_) card->setScale(scale);
}

void PagedCardLayer::runAction(engine::FiniteActionPtr action, std::function<void()> finished) {
    for (size_t i = 0; i < cards_.size(); ++i) {
        auto copy = std::static_pointer_cast<engine::FiniteTimeAction>(action->clone());
        // One callback per call, not per card; with no cards it never comes.
        if (i == 0 && finished) copy = engine::sequence({copy, engine::callFunc(finished)});
        cards_[i]->runAction(copy);
    }
}

void PagedCardLayer::addItemToClickItems(ParentLayer& screen,
                                         std::weak_ptr<ClickSpriteDelegate> delegate) {
    for (auto& card : cards_) {
        card->delegate = delegate;
        screen.addClickedSprite(card, false);
    }
}
