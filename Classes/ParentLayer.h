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

/// A place the keyboard or a gamepad can press: the focus ring goes round `node`, and a press
/// taps at `tapPoint` (world points), just as a finger would.
struct FocusTarget {
    FocusTarget(std::shared_ptr<engine::Node> node, engine::Vec2 tapPoint, bool preferred = false,
                std::shared_ptr<engine::Node> holder = nullptr)
        : node(std::move(node)),
          tapPoint(tapPoint),
          preferred(preferred),
          holder(std::move(holder)) {}

    std::shared_ptr<engine::Node> node;
    engine::Vec2 tapPoint;
    /// Where the focus goes first on this layer (the revive challenge's touch, a tutorial page).
    bool preferred = false;
    /// The widget that holds the focus when it is not `node` itself (a switch, whose looks
    /// take turns).
    std::shared_ptr<engine::Node> holder;

    engine::Node* focusHolder() const { return holder ? holder.get() : node.get(); }
};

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

    /// What the focus ring can go to on this layer: the registered click sprites and the active
    /// looks of the toggles that are shown on screen. Layers that take a tap anywhere add their
    /// area.
    virtual void addFocusTargets(std::vector<FocusTarget>& targets);
    /// Where the focus goes first on this layer (the main action: play, next, resume).
    void setPreferredFocus(const std::shared_ptr<engine::Node>& node) { preferredFocus_ = node; }
    /// The focus was moved sideways past the last target (-1 left, 1 right): screens with pages
    /// turn one and return true.
    virtual bool turnPage(int /*direction*/) { return false; }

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
    std::weak_ptr<engine::Node> preferredFocus_;
    ClickSprite* chooseClickSprite(engine::Vec2 point) const;
};
