/*
 * Moves the box, not the layer, through two action sequences: showToast() ends by calling
 * hideToast(), which ends by removing the toast. The slot must be set before showToast(), which
 * reads the target height once.
 */
#include "Toast.h"

#include "GlobalVariable.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace {
constexpr uint8_t kBoxOpacity = 200;
constexpr float kSlotGap = 8;
}  // namespace

std::shared_ptr<Toast> Toast::create(const std::string& text, float duration) {
    return std::make_shared<Toast>(text, duration);
}

Toast::Toast(const std::string& text, float duration) : text(text), duration(duration) {
    const engine::Size win = engine::Director::instance().getWinSize();
    toastBox = engine::Sprite::create("global/toast_box.png");
    toastBox->setPosition(win.width * 0.5f, kHiddenY);
    toastBox->setOpacity(kBoxOpacity);
    addChild(toastBox);

    toastLabel = engine::LabelBMFont::create(text, GlobalVariable::getInstance()->newsFont);
    const engine::Size box = toastBox->getContentSize();
    toastLabel->setPosition(box.width * 0.5f, box.height * 0.5f);
    // As a child of the box, the label slides along with it.
    toastBox->addChild(toastLabel);
}

float Toast::getShownY() const {
    // With a box 60 high, slots 0, 1 and 2 stand at 100, 168 and 236.
    return kShownY + float(slot) * (toastBox->getContentSize().height + kSlotGap);
}

void Toast::showToast() {
    const float x = toastBox->getPositionX();
    std::weak_ptr<Node> weakSelf = weak_from_this();
    toastBox->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {x, getShownY()}),
        engine::delayTime(duration),
        engine::callFunc([this, weakSelf] {
            if (weakSelf.lock()) hideToast();
        }),
    }));
}

void Toast::hideToast() {
    const float x = toastBox->getPositionX();
    std::weak_ptr<Node> weakSelf = weak_from_this();
    toastBox->runAction(engine::sequence({
        engine::moveTo(kSlideSeconds, {x, kHiddenY}),
        engine::callFunc([this, weakSelf] {
            // The locked pointer is held during the call, because the parent may own the last
            // reference and removal would destroy the toast midway.
            if (auto keepAlive = weakSelf.lock()) removeFromParent(true);
        }),
    }));
}
