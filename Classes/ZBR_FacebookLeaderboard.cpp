/*
 * Slides the friends' leaderboard open and shut, fetches its rows and lists them. Touches become
 * button events, and a completed tap on the tab starts a slide; its end, in animationFinished,
 * switches the owner's touches, tells the delegate and, after an opening, requests the data. The
 * reply comes back through socialSuccessed or socialFailed, and a readable one replaces the rows
 * and rebuilds the list. isOpen tells which side the panel rests on or is heading for, while
 * isBusy holds off taps and the back key during a slide.
 */
#include "ZBR_FacebookLeaderboard.h"

#include <rapidjson/document.h>

#include <limits>

#include "Entity_UserData.h"
#include "bridge/Endpoints.h"
#include "bridge/ZBM_Function.h"
#include "engine/Director.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace {

// Idle and loading are started as loops, so they run until they are stopped by name.
constexpr const char* kIdle = "facebook_idle";
constexpr const char* kOpen = "facebook_open";
constexpr const char* kClose = "facebook_close";
constexpr const char* kLoading = "facebook_loading";
constexpr const char* kLoadingFinish = "facebook_loading_finish";
// Gold, silver and bronze badges; the rows after them share one plain badge.
constexpr int kMedalRanks = 3;

// A missing key or a value that is not a string gives an empty string, because RapidJSON's typed
// getters must not be called on another type.
std::string memberText(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return {};
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString()) return {};
    return member->value.GetString();
}

int memberInt(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return 0;
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return 0;
    const double value = member->value.GetDouble();
    // NaN is the one value unequal to itself. Clamping would let it through, and its conversion to
    // int is undefined.
    if (!(value == value)) return 0;
    // Converting a double outside the int range is undefined, so it is clamped first: 3000000000
    // becomes 2147483647, while 12.9 is simply cut to 12.
    return int(std::clamp(value, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// The result points into the parsed document, so it must not outlive it.
const rapidjson::Value* memberObject(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsObject() ? &member->value : nullptr;
}

}  // namespace

std::shared_ptr<ZBR_FacebookLeaderboard> ZBR_FacebookLeaderboard::create() {
    auto panel = std::make_shared<ZBR_FacebookLeaderboard>(ConstructionKey{});
    panel->build();
    return panel;
}

// The key type is private, so make_shared can reach this public constructor but other classes
// cannot name a key and have to go through create, which also runs build.
ZBR_FacebookLeaderboard::ZBR_FacebookLeaderboard(ConstructionKey) {}

ZBR_FacebookLeaderboard::~ZBR_FacebookLeaderboard() = default;

void ZBR_FacebookLeaderboard::build() {
    setTouchEnabled(true);
    setKeypadEnabled(true);
    layout = Util_UILayout::createFromFile(kLayoutFile);
    // Without a layout the button and list pointers stay null; slides then end at once and no
    // touch finds a button.
    if (!layout) return;
    addChild(layout->getRoot());
    tabButton = layout->getButton("buttonFBLeaderboard");
    inviteButton = layout->getButton("buttonInvite");
    refreshButton = layout->getButton("buttonRefresh");
    leaderboardList = layout->getListView("listviewLeaderboard");
    layout->playAnimation(kIdle, true);
}

void ZBR_FacebookLeaderboard::addToLayer(engine::Layer* layer, int zOrder) {
    if (!layer) return;
    layer->addChild(self(), zOrder);
    ownerLayer = layer;
    ownerHandle = layer->self();
}

// The raw pointer is handed out only while the weak handle shows that the layer still exists, so a
// slide may end after its owner has gone.
engine::Layer* ZBR_FacebookLeaderboard::owner() const {
    return ownerHandle.expired() ? nullptr : ownerLayer;
}

void ZBR_FacebookLeaderboard::showOrHideFacebook() {
    if (layout) layout->stopAnimation(kIdle);
    // Flipped before the slide starts, so animationFinished can tell from it which slide has
    // ended.
    isOpen = !isOpen;
    isBusy = true;
    const bool started = layout && layout->playAnimation(isOpen ? kOpen : kClose, false,
                                                         [this] { animationFinished(); });
    // If no animation started, its callback will not come and isBusy would stay set, so the end is
    // run directly.
    if (!started) animationFinished();
}

void ZBR_FacebookLeaderboard::animationFinished() {
    isBusy = false;
    if (isOpen) {
        if (auto* layer = owner()) layer->setTouchEnabled(false);
        loadLeaderboardData();
        if (auto delegate = dialogDelegate.lock()) delegate->dialogShowed();
    } else {
        if (auto* layer = owner()) layer->setTouchEnabled(true);
        if (layout) layout->playAnimation(kIdle, true);
        if (auto delegate = dialogDelegate.lock()) delegate->dialogClosed();
    }
}

void ZBR_FacebookLeaderboard::loadLeaderboardData() {
    ZBM_Function::getFacebookLeaderboard(
        bridge::endpoints::value(bridge::endpoints::kFacebookAppId), this);
    if (layout) layout->playAnimation(kLoading, true);
}

void ZBR_FacebookLeaderboard::refreshListView() {
    if (!leaderboardList) return;
    // The list is rebuilt from nothing, with ranks counted from 1 in the order of rows.
    leaderboardList->removeAllItems();
    int rank = 0;
    for (const auto& row : rows) leaderboardList->pushBackItem(makeRow(*row, ++rank));
}

std::shared_ptr<engine::Node> ZBR_FacebookLeaderboard::makeRow(const ZBR_FBUserLeaderboard& row,
                                                               int rank) const {
    auto item = Util_UILayout::createFromFile(kItemLayoutFile);
    if (!item) return nullptr;
    // The host sends the friends best first, so a row's place is its rank.
    if (auto* label = item->getLabel("bmUserRank")) {
        label->setAnchorPoint({0.5f, 0.5f});
        label->setString(std::to_string(rank));
    }
    auto* badge = dynamic_cast<engine::Sprite*>(item->getWidget("imageRank"));
    // Rank 2 loads facebookui/rank_2.png; rank 4 keeps the badge from the item layout, as does a
    // medal row whose image yields no texture.
    if (badge && rank <= kMedalRanks) {
        const std::string file = "facebookui/rank_" + std::to_string(rank) + ".png";
        if (auto medal = engine::Director::instance().textureCache().addImage(file))
            badge->setTexture(std::move(medal));
    }
    if (auto* name = item->getLabel("bmUserName")) name->setString(row.name);
    if (auto* score = item->getLabel("bmUserScore")) {
        // Scores end at the label's place, so long numbers stay inside the row.
        score->setAnchorPoint({1, 0.5f});
        score->setString(std::to_string(row.score));
    }
    return item->getRoot();
}

void ZBR_FacebookLeaderboard::buttonClicked(ClickSprite* sender, TouchEventType type) {
    // Began, Moved and Canceled do nothing here, and neither does a release while the panel is
    // sliding.
    if (type != TouchEventType::Ended || isBusy || !sender) return;
    if (sender == tabButton) {
        showOrHideFacebook();
    } else if (sender == inviteButton) {
        ZBM_Function::inviteFacebookFriends(invitationMessage());
    } else if (sender == refreshButton) {
        loadLeaderboardData();
    }
}

std::string ZBR_FacebookLeaderboard::invitationMessage() {
    // The player's total of best level scores is the result worth boasting about.
    int64_t total = 0;
    for (const auto& level : Entity_UserData::getInstance()->levels) total += level.sc;
    return "I beat " + std::to_string(total) + " scores. Can you ?";
}

void ZBR_FacebookLeaderboard::socialSuccessed(const std::string& message, int) {
    rapidjson::Document reply;
    if (engine::parseJson(reply, message)) {
        // Old rows go only once the text has parsed, so an unreadable reply leaves the previous
        // list on show.
        rows.clear();
        auto data = reply.IsObject() ? reply.FindMember("data") : reply.MemberEnd();
        if (reply.IsObject() && data != reply.MemberEnd() && data->value.IsArray()) {
            for (const auto& entry : data->value.GetArray()) {
                const rapidjson::Value* user = memberObject(entry, "user");
                // An entry without a user still gets a row with blank texts, so the friends after
                // it keep their ranks.
                rows.push_back(ZBR_FBUserLeaderboard::create(
                    user ? memberText(*user, "id") : std::string(),
                    user ? memberText(*user, "name") : std::string(), memberInt(entry, "score")));
            }
        }
        engine::log("size users : %lu", static_cast<unsigned long>(rows.size()));
        refreshListView();
    }
    // Reached after an unreadable reply too, or the loading animation would go on looping.
    finishLoading();
}

void ZBR_FacebookLeaderboard::socialFailed(const std::string&, int) {
    finishLoading();
}

void ZBR_FacebookLeaderboard::finishLoading() {
    if (!layout) return;
    layout->stopAnimation(kLoading);
    layout->playAnimation(kLoadingFinish);
}

// Where buttons overlap, the first one in the layout's order wins.
ClickSprite* ZBR_FacebookLeaderboard::buttonAt(engine::Vec2 point) const {
    if (!layout) return nullptr;
    for (ClickSprite* button : layout->getButtons())
        if (button->isPointContain(point)) return button;
    return nullptr;
}

// Needs a list, which onTouchesBegan checks for before calling. The point is converted to the
// list's own space, where its box starts at 0, 0.
bool ZBR_FacebookLeaderboard::isOnList(engine::Vec2 point) const {
    const engine::Size size = leaderboardList->getContentSize();
    return engine::Rect(0, 0, size.width, size.height)
        .containsPoint(leaderboardList->convertToNodeSpace(point));
}

void ZBR_FacebookLeaderboard::onTouchesBegan(const engine::Touches& touches) {
    if (touches.empty()) return;
    const engine::Vec2 point = touches.front()->getLocation();
    pressedButton = buttonAt(point);
    if (pressedButton) buttonClicked(pressedButton, TouchEventType::Began);
    // A touch that lands on a button never scrolls, and the choice made here holds until the
    // finger lifts.
    scrollingList = !pressedButton && isOpen && leaderboardList && isOnList(point);
}

void ZBR_FacebookLeaderboard::onTouchesMoved(const engine::Touches& touches) {
    if (touches.empty()) return;
    if (pressedButton) buttonClicked(pressedButton, TouchEventType::Moved);
    if (scrollingList) leaderboardList->scrollBy(touches.front()->getDelta().y);
}

void ZBR_FacebookLeaderboard::onTouchesEnded(const engine::Touches& touches) {
    if (touches.empty()) return;
    ClickSprite* pressed = pressedButton;
    // The press is forgotten before the click is handled, so nothing the button sets off can find
    // it still held.
    pressedButton = nullptr;
    scrollingList = false;
    if (!pressed) return;
    // A finger lifted elsewhere, even over another button, ends as Canceled, which buttonClicked
    // ignores.
    const bool onSameButton = buttonAt(touches.front()->getLocation()) == pressed;
    buttonClicked(pressed, onSameButton ? TouchEventType::Ended : TouchEventType::Canceled);
}

void ZBR_FacebookLeaderboard::keyBackClicked() {
    // A closed panel leaves the back key to the screen below. A slide under way finishes
    // first: reversing it drops its end, so the panel jumps and its owner hears of a closing
    // that never followed an opening.
    if (!isOpen || isBusy) return;
    showOrHideFacebook();
}
