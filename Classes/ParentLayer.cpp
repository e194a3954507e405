/*
 * Routes taps to registered widgets and lists the same widgets as targets for the focus ring. The
 * point where a touch goes down is remembered until it ends; then the toggles get the tap first,
 * and after them at most one click sprite. Registration is separate from being a child, so a
 * widget can be listed here while another node is its parent.
 */
#include "ParentLayer.h"

#include <algorithm>

#include "engine/Director.h"

ParentLayer::ParentLayer() {
    setTouchEnabled(true);
}

void ParentLayer::addToggle(std::shared_ptr<ToggleSprite> toggle, bool addAsChild) {
    if (!toggle) return;
    if (addAsChild) addChild(toggle);
    toggleList.push_back(std::move(toggle));
}

void ParentLayer::addClickedSprite(std::shared_ptr<ClickSprite> sprite, bool addAsChild) {
    if (!sprite) return;
    if (addAsChild) addChild(sprite);
    clickSpriteList.push_back(std::move(sprite));
}

void ParentLayer::removeClickedSprite(ClickSprite* sprite, bool removeChild) {
    // Held until the end, so the removal below still has a live node to work on.
    std::shared_ptr<Node> keepAlive = sprite ? sprite->self() : nullptr;
    // Drops every entry for this sprite, so one registered twice is gone completely.
    std::erase_if(clickSpriteList, [sprite](const auto& listed) { return listed.get() == sprite; });
    if (removeChild && sprite) Node::removeChild(sprite, true);
}

void ParentLayer::onTouchesBegan(const engine::Touches& touches) {
    if (!isVisible() || touches.empty()) return;
    touchBeganPoint = touches.front()->getLocation();
}

void ParentLayer::onTouchesMoved(const engine::Touches& /*touches*/) {}

void ParentLayer::onTouchesEnded(const engine::Touches& touches) {
    if (!isVisible() || touches.empty()) return;
    const engine::Vec2 point = touches.front()->getLocation();
    // A receiver may close this layer or change the lists while we are still in here.
    std::shared_ptr<Node> keepAlive = self();
    // A copy, because a toggle's receiver may add or remove toggles, which would invalidate an
    // iterator over the list itself.
    const auto toggles = toggleList;
    for (const auto& toggle : toggles) toggle->clicked(point);

    // Chosen after the toggles have run, so a sprite that one of their receivers has just
    // unregistered can no longer win.
    ClickSprite* chosen = chooseClickSprite(point);
    // If the touch went down outside the winner, nothing is pressed; the next nearest sprite is
    // not tried.
    if (!chosen || !chosen->isClicked(touchBeganPoint)) return;
    chosen->onTouchEnded(point);
}

ClickSprite* ParentLayer::chooseClickSprite(engine::Vec2 point) const {
    ClickSprite* chosen = nullptr;
    float nearest = 0;
    for (const auto& sprite : clickSpriteList) {
        if (!sprite->isClicked(point)) continue;
        // Positions and the touch are compared as plain numbers, in whatever space each is.
        const float distance = sprite->getPosition().distance(point);
        // The strict comparison keeps the earlier sprite when two are equally near.
        if (!chosen || distance < nearest) {
            chosen = sprite.get();
            nearest = distance;
        }
    }
    return chosen;
}

void ParentLayer::onTouchesCancelled(const engine::Touches& /*touches*/) {}

void ParentLayer::keyBackClicked() {
    engine::Director::instance().popScene();
}

namespace {

// Shown to the player: visible up to the scene and at least partly inside the window.
bool shownOnScreen(const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    const engine::Size size = node.getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // The centre is what counts, as it is also the point where addFocusTargets places the tap.
    const engine::Vec2 centre = node.convertToWorldSpace({size.width / 2, size.height / 2});
    const engine::Size win = engine::Director::instance().getWinSize();
    return centre.x >= 0 && centre.y >= 0 && centre.x <= win.width && centre.y <= win.height;
}

engine::Vec2 worldCentre(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

}  // namespace

void ParentLayer::addFocusTargets(std::vector<FocusTarget>& targets) {
    // Null when no preference is set or its node is gone; it then matches no sprite, as null
    // sprites are never registered.
    const auto preferred = preferredFocus_.lock();
    for (const auto& sprite : clickSpriteList) {
        if (shownOnScreen(*sprite))
            targets.push_back({sprite, worldCentre(*sprite), sprite == preferred});
    }
    for (const auto& toggle : toggleList) {
        ClickSprite* look = toggle->getActiveSprite();
        if (!look || !toggle->isVisible() || !shownOnScreen(*look)) continue;
        // The ring goes round the look, but the toggle is the holder, so the focus stays with it
        // when the active look changes.
        targets.push_back({look->self(), worldCentre(*look), false, toggle});
    }
}
