#pragma once
// A switch with two or more looks (sound on / sound off). A tap on the look that is showing moves
// on to the next look at once, with no pulse, and tells the delegate the new index.
#include <memory>
#include <vector>

#include "ClickSprite.h"
#include "ToggleSpriteDelegate.h"
#include "engine/Action.h"
#include "engine/Node.h"

class ToggleSprite : public engine::Node {
public:
    static std::shared_ptr<ToggleSprite> create();

    /// Appends a look (also made a child); only the active look stays visible.
    void addChild(std::shared_ptr<ClickSprite> look);
    /// Shows the look at `index`; an index out of range changes nothing.
    void setActiveIndex(int index);
    int getActiveIndex() const { return activeIndex; }
    /// Null while the toggle has no looks.
    ClickSprite* getActiveSprite() const;
    const std::vector<std::shared_ptr<ClickSprite>>& getStates() const { return states; }

    /// True when the tap was on the visible active look; the toggle has then moved on.
    bool clicked(engine::Vec2 point);

    /// Both go to the active look, and do nothing without one.
    void setOpacity(uint8_t opacity) override;
    engine::Action* runAction(std::shared_ptr<engine::Action> action);

    /// Not owned; see ToggleSpriteDelegate.h.
    std::weak_ptr<ToggleSpriteDelegate> delegate;

private:
    std::vector<std::shared_ptr<ClickSprite>> states;
    int activeIndex = 0;
};

using ToggleSpritePtr = std::shared_ptr<ToggleSprite>;
