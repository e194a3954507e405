#include "ZBR_FacebookLeaderboard.h"

std::shared_ptr<ZBR_FacebookLeaderboard> ZBR_FacebookLeaderboard::create() {
    auto panel = std::make_shared<ZBR_FacebookLeaderboard>(ConstructionKey{});
    panel->build();
    return panel;
}
ZBR_FacebookLeaderboard::ZBR_FacebookLeaderboard(ConstructionKey) {}
ZBR_FacebookLeaderboard::~ZBR_FacebookLeaderboard() = default;
void ZBR_FacebookLeaderboard::build() {}
void ZBR_FacebookLeaderboard::addToLayer(engine::Layer*, int) {}
void ZBR_FacebookLeaderboard::showOrHideFacebook() {}
void ZBR_FacebookLeaderboard::loadLeaderboardData() {}
void ZBR_FacebookLeaderboard::refreshListView() {}
void ZBR_FacebookLeaderboard::buttonClicked(ClickSprite*, TouchEventType) {}
void ZBR_FacebookLeaderboard::socialSuccessed(const std::string&, int) {}
void ZBR_FacebookLeaderboard::socialFailed(const std::string&, int) {}
void ZBR_FacebookLeaderboard::onTouchesBegan(const engine::Touches&) {}
void ZBR_FacebookLeaderboard::onTouchesMoved(const engine::Touches&) {}
void ZBR_FacebookLeaderboard::onTouchesEnded(const engine::Touches&) {}
void ZBR_FacebookLeaderboard::keyBackClicked() {}
std::string ZBR_FacebookLeaderboard::invitationMessage() {
    return {};
}
