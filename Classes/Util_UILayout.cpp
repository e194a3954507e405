#include "Util_UILayout.h"

std::shared_ptr<Util_UILayout> Util_UILayout::createFromFile(const std::string&) {
    return {};
}
std::shared_ptr<Util_UILayout> Util_UILayout::createFromText(const std::string&) {
    return {};
}
engine::Node* Util_UILayout::getWidget(const std::string&) const {
    return nullptr;
}
ClickSprite* Util_UILayout::getButton(const std::string&) const {
    return nullptr;
}
Util_UIListView* Util_UILayout::getListView(const std::string&) const {
    return nullptr;
}
engine::LabelBMFont* Util_UILayout::getLabel(const std::string&) const {
    return nullptr;
}
bool Util_UILayout::hasAnimation(const std::string&) const {
    return false;
}
bool Util_UILayout::playAnimation(const std::string&, bool, std::function<void()>) {
    return false;
}
void Util_UILayout::stopAnimation(const std::string&) {}
bool Util_UILayout::isAnimationPlaying(const std::string&) const {
    return false;
}
bool Util_UILayout::build(const std::string&) {
    return false;
}
