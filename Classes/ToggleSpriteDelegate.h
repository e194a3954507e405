#pragma once
// Told when a ToggleSprite has moved on to another look. Held as std::weak_ptr, like every
// receiver of a widget: never owned, never called once it has gone.

class ToggleSprite;

class ToggleSpriteDelegate {
public:
    virtual ~ToggleSpriteDelegate() = default;
    virtual void toggleSpriteValueChange(ToggleSprite* /*toggle*/, int /*activeIndex*/) {}
};
