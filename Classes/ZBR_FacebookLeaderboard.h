#pragma once
// The friends' leaderboard that slides in over the main menu. Its tab opens and closes it; every
// opening asks the host for the leaderboard and shows the reply's rows in the host's order.
// While it is open the owner layer takes no touches.
#include <memory>
#include <string>
#include <vector>

#include "Util_UILayout.h"
#include "ZBR_DialogDelegate.h"
#include "ZBR_FBUserLeaderboard.h"
#include "bridge/ZBMLib_Delegate.h"
#include "engine/Layer.h"

class ZBR_FacebookLeaderboard : public engine::Layer, public SocialDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };

    static constexpr const char* kLayoutFile = "FacebookUi_1.ExportJson";
    static constexpr const char* kItemLayoutFile = "FacebookUi_Item.ExportJson";

    static std::shared_ptr<ZBR_FacebookLeaderboard> create();
    explicit ZBR_FacebookLeaderboard(ConstructionKey);
    ~ZBR_FacebookLeaderboard() override;

    /// Adds the panel to `layer` and remembers it as the layer to silence while open.
    void addToLayer(engine::Layer* layer, int zOrder);
    void showOrHideFacebook();
    void loadLeaderboardData();
    void refreshListView();
    /// Acts on the touch-ended event of one of the panel's buttons while no slide runs.
    void buttonClicked(ClickSprite* sender, TouchEventType type);

    void socialSuccessed(const std::string& message, int number) override;
    void socialFailed(const std::string& message, int number) override;

    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    void keyBackClicked() override;

    /// The invitation text, naming the player's total of best level scores.
    static std::string invitationMessage();

    bool getIsOpen() const { return isOpen; }
    bool getIsBusy() const { return isBusy; }
    const std::vector<std::shared_ptr<ZBR_FBUserLeaderboard>>& getRows() const { return rows; }
    ClickSprite* getTabButton() const { return tabButton; }
    ClickSprite* getInviteButton() const { return inviteButton; }
    ClickSprite* getRefreshButton() const { return refreshButton; }
    Util_UIListView* getLeaderboardList() const { return leaderboardList; }
    /// Null only when the layout file could not be read.
    Util_UILayout* getLayout() const { return layout.get(); }

    /// Not owned.
    std::weak_ptr<ZBR_DialogDelegate> dialogDelegate;

private:
    void build();
    void animationFinished();
    void finishLoading();
    std::shared_ptr<engine::Node> makeRow(const ZBR_FBUserLeaderboard& row, int rank) const;
    ClickSprite* buttonAt(engine::Vec2 point) const;
    bool isOnList(engine::Vec2 point) const;
    engine::Layer* owner() const;

    std::vector<std::shared_ptr<ZBR_FBUserLeaderboard>> rows;
    bool isOpen = false;
    bool isBusy = false;
    engine::Layer* ownerLayer = nullptr;
    std::weak_ptr<engine::Node> ownerHandle;

    std::shared_ptr<Util_UILayout> layout;
    ClickSprite* tabButton = nullptr;
    ClickSprite* inviteButton = nullptr;
    ClickSprite* refreshButton = nullptr;
    Util_UIListView* leaderboardList = nullptr;

    ClickSprite* pressedButton = nullptr;
    bool scrollingList = false;
};
