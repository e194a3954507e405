#pragma once
// Told when a tap on a ClickSprite has completed its press pulse.
//
// Receivers are never owned: widgets hold them as std::weak_ptr, so a receiver that has gone
// (its screen was destroyed while a pulse ran) is simply not called.

class ClickSprite;

class ClickSpriteDelegate {
public:
    virtual ~ClickSpriteDelegate() = default;
    virtual void clickSpriteClicked(ClickSprite* sprite) = 0;
};
