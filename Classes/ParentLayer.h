#pragma once
// The base layer of every screen and dialog. Widgets do not listen to touches: this layer finds
// out which registered widget a tap belongs to and hands it over. Registered widgets may sit
// anywhere in the layer's subtree, since hit tests work in world coordinates.
//
// Dispatch at the end of a touch: every toggle is offered the tap on its own; of the click
// sprites under the finger the one whose position is nearest wins (earlier registration on a
// tie), and only if the touch also went down on it.
#include <memory>
#include <vector>

#include "ClickSprite.h"
#include "ToggleSprite.h"
#include "engine/Layer.h"
#include "engine/Log.h"

class ParentLayer : public engine::Layer {
public:
    /// Touches on; the back key off (subclasses that want it switch it on).
    ParentLayer();

    void addToggle(std::shared_ptr<ToggleSprite> toggle, bool addAsChild = true);
    void addClickedSprite(std::shared_ptr<ClickSprite> sprite, bool addAsChild = true);
    /// Unregisters; with `removeChild` also takes the sprite out of this layer's children.
    void removeClickedSprite(ClickSprite* sprite, bool removeChild);

    const std::vector<std::shared_ptr<ToggleSprite>>& getToggleList() const { return toggleList; }
    const std::vector<std::shared_ptr<ClickSprite>>& getClickSpriteList() const {
        return clickSpriteList;
    }
    engine::Vec2 getTouchBeganPoint() const { return touchBeganPoint; }

    // Overrides call these so that widget dispatch stays in force.
    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    void onTouchesCancelled(const engine::Touches& touches) override;
    /// Leaves the current scene.
    void keyBackClicked() override;

    /// This layer seen as one of its receiver interfaces, for a widget's or dialog's delegate.
    /// Needs the layer to be owned by a shared_ptr already (not from a constructor).
    template <class Receiver>
    std::weak_ptr<Receiver> asReceiver() {
        auto receiver = std::dynamic_pointer_cast<Receiver>(self());
        if (!receiver) engine::logError("layer: not owned yet or not that kind of receiver");
        return receiver;
    }

protected:
    std::vector<std::shared_ptr<ToggleSprite>> toggleList;
    std::vector<std::shared_ptr<ClickSprite>> clickSpriteList;
    engine::Vec2 touchBeganPoint;

private:
    ClickSprite* chooseClickSprite(engine::Vec2 point) const;
};
