/*
 * Turns a screen's touches into page flips of a card layer. While a drag lasts, the cards are
 * scaled by its sideways distance; its end goes through endSwipe to either settle or flip. A flip
 * shrinks the cards, calls the page fill and continues into settle, whose end clears the busy
 * flag. The animation callbacks hold the grid weakly, so it must be owned by a shared_ptr, as
 * create arranges.
 */
#include "PagedCardGrid.h"

#include <cmath>

std::shared_ptr<PagedCardGrid> PagedCardGrid::create(Layout layout,
                                                     std::shared_ptr<PagedCardLayer> cards,
                                                     std::function<void(int)> fillPage) {
    return std::make_shared<PagedCardGrid>(std::move(layout), std::move(cards),
                                           std::move(fillPage));
}

PagedCardGrid::PagedCardGrid(Layout layout, std::shared_ptr<PagedCardLayer> cards,
                             std::function<void(int)> fillPage)
    : layout_(std::move(layout)), cards_(std::move(cards)), fillPage_(std::move(fillPage)) {
    // setItemCount divides by this value, so zero or less becomes one card per page.
    if (layout_.cardsPerPage < 1) layout_.cardsPerPage = 1;
}

void PagedCardGrid::createDots(engine::Node& parent) {
    for (int i = 0; i < layout_.dotCount; ++i) {
        auto dot = engine::Sprite::createWithSpriteFrameName(layout_.dotFrame);
        if (layout_.dotPosition) dot->setPosition(layout_.dotPosition(i));
        parent.addChild(dot);
        dots_.push_back(std::move(dot));
    }
    marker_ = engine::Sprite::createWithSpriteFrameName(layout_.markerFrame);
    if (layout_.dotPosition) marker_->setPosition(layout_.dotPosition(0));
    parent.addChild(marker_);
}

// Call it after createDots, since it only shows or hides dots that exist. With 6 cards per page,
// 13 items give (13 + 5) / 6 = 3 pages. It neither fills the cards nor moves the marker; the
// caller does that for page 0.
void PagedCardGrid::setItemCount(int count) {
    page_ = 0;
    pageCount_ = count <= 0 ? 0 : (count + layout_.cardsPerPage - 1) / layout_.cardsPerPage;
    for (size_t i = 0; i < dots_.size(); ++i) dots_[i]->setVisible(int(i) < pageCount_);
    // Without pages there is no dot to mark.
    if (marker_) marker_->setVisible(pageCount_ > 0);
}

void PagedCardGrid::markPage(int page) {
    if (!marker_ || !layout_.dotPosition) return;
    marker_->stopAllActions();
    marker_->runAction(engine::moveTo(kMarkerSeconds, layout_.dotPosition(page)));
}

float PagedCardGrid::scaleForDrag(float dx) {
    // A dx of 100 gives 0.75. A dx of -100 gives 1.25, which the last step folds back to 0.75, so
    // both directions shrink alike.
    float s = 1 - dx / kFullShrinkDistance;
    if (s < 0) s = -s;
    if (s > 1) s = std::max(0.0f, 1 - (s - 1));
    return s;
}

void PagedCardGrid::touchBegan(const engine::Touches& touches,
                               const std::function<void()>& dispatch) {
    if (busy_ || touches.empty()) return;
    dispatch();
    startPoint_ = touches.front()->getLocation();
}

void PagedCardGrid::touchMoved(const engine::Touches& touches,
                               const std::function<void()>& dispatch) {
    if (busy_ || touches.empty()) return;
    dispatch();
    engine::Vec2 point = touches.front()->getLocation();
    if (layout_.swipeArea.containsPoint(point)) dragging_ = true;
    // Only a drag that has reached the swipe area moves the cards; its end springs them back.
    if (!dragging_) return;
    lastScale_ = scaleForDrag(point.x - startPoint_.x);
    cards_->setDistance(lastScale_);
}

void PagedCardGrid::touchEnded(const engine::Touches& touches,
                               const std::function<void()>& dispatch) {
    if (busy_ || touches.empty()) return;
    // Stored before the dispatch, and with dragging_ still set, so a widget handler can read both
    // the end point and isDragging().
    endPoint_ = touches.front()->getLocation();
    dispatch();
    if (!dragging_) return;
    dragging_ = false;
    endSwipe(endPoint_.x - startPoint_.x);
}

void PagedCardGrid::endSwipe(float dx) {
    if (dx == 0) return;
    // With no pages there is nothing to turn to; the cards only spring back.
    if (std::abs(dx) < kFlipDistance || pageCount_ == 0) {
        settle();
        return;
    }
    if (dx > 0) {
        page_ = page_ == 0 ? pageCount_ - 1 : page_ - 1;
    } else {
        page_ = page_ >= pageCount_ - 1 ? 0 : page_ + 1;
    }
    flip();
}

bool PagedCardGrid::turnPage(int direction) {
    if (busy_ || dragging_ || pageCount_ < 2 || direction == 0) return false;
    lastScale_ = 1;
    // Exactly kFlipDistance is enough, because endSwipe springs back only below it. A negative
    // distance is a swipe to the left, which leads to the next page.
    endSwipe(direction > 0 ? -kFlipDistance : kFlipDistance);
    return true;
}

void PagedCardGrid::flipTo(int page) {
    page_ = page;
    lastScale_ = 1;
    flip();
}

void PagedCardGrid::settle() {
    busy_ = true;
    std::weak_ptr<PagedCardGrid> weak = weak_from_this();
    cards_->runAction(engine::easeBackOut(engine::scaleTo(kSettleSeconds, 1)), [weak] {
        auto grid = weak.lock();
        if (!grid) return;
        // Cleared before the callback runs, so that the callback can itself call turnPage.
        grid->busy_ = false;
        if (grid->settled_) grid->settled_();
    });
}

void PagedCardGrid::flip() {
    busy_ = true;
    std::weak_ptr<PagedCardGrid> weak = weak_from_this();
    // The time follows the scale that is left: after a 300 point drag it is 0.25 * 0.3 = 0.075
    // seconds, the same speed as from full size.
    cards_->runAction(engine::scaleTo(lastScale_ * kSettleSeconds, 0), [weak] {
        auto grid = weak.lock();
        if (!grid) return;
        if (grid->fillPage_) grid->fillPage_(grid->page_);
        grid->settle();
    });
}
