#pragma once
// A short message in a translucent box that slides up from below the bottom edge, stays for a
// while and slides away again. It takes no touches and cannot be stopped early.
#include <memory>
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class Toast : public engine::Layer {
public:
    static constexpr float kHiddenY = -100;
    static constexpr float kShownY = 100;
    static constexpr float kSlideSeconds = 0.5f;

    static std::shared_ptr<Toast> create(const std::string& text, float duration);
    Toast(const std::string& text, float duration);

    /// Toasts shown together take the lowest free slot, one box height and a gap above the
    /// one before, so none covers another.
    void setSlot(int slot) { this->slot = slot; }
    int getSlot() const { return slot; }
    float getShownY() const;

    /// Slides in, stays `duration` seconds, then hides: the toast lives `duration` + 1 s.
    void showToast();
    /// Slides out, then removes the toast from its parent.
    void hideToast();

    const std::string& getText() const { return text; }
    float getDuration() const { return duration; }
    engine::Sprite* getToastBox() const { return toastBox.get(); }

private:
    std::string text;
    float duration;
    int slot = 0;
    std::shared_ptr<engine::Sprite> toastBox;
    std::shared_ptr<engine::LabelBMFont> toastLabel;
};
