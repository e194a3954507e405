/*
 * Joins one layer to four callback interfaces, so that clicks, switch changes and two families of
 * dialogs all report to the same object. Instances come from create(), which runs the private init
 * after construction; scene() wraps the result in a scene of its own. A handful of flags decides
 * what input counts: busy for slides, dialogShowing for open dialogs and ratePending for the
 * question in progress. The getters give a view of these flags and of the child nodes without
 * handing over ownership.
 */
#pragma once
// The hub of the game: the player's marble, gems and lives with the wait for the next life, two
// tip boxes, the buttons to every other screen, the sound switches in a drop-down panel and the
// friends' leaderboard. Entering it first shows waiting achievements, or else hands out the
// daily bonus. The back key asks for a store rating once the player has started playing.
#include <memory>
#include <string>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "ToggleSprite.h"
#include "ToggleSpriteDelegate.h"
#include "ZBR_DialogDelegate.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

// Forward declarations are enough for the shared pointers and raw getters below; code that creates
// or calls these types needs their own headers.
class Dialog_BonusGem;
class VorpelinHeroWithoutBody;
class ZBR_FacebookLeaderboard;

class Scene_Main : public ParentLayer,
                   public ClickSpriteDelegate,
                   public ToggleSpriteDelegate,
                   public DialogDelegate,
                   public ZBR_DialogDelegate {
    // Lets std::make_shared use a public constructor while outsiders still cannot: the type is
    // private, and its explicit constructor keeps a bare {} from standing in for it.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kStartDelay = 0.5f;
    // Shared by the panel, the life box and the toggle button's turn. Slides that start together
    // must end together, because the first to finish clears busy.
    static constexpr float kSlideSeconds = 0.5f;
    // Distance between the panel's open and closed positions; the build step and both slides use
    // it, so they stay in agreement.
    static constexpr float kRootTravel = 400;
    // Higher than kBonusDialogZ, which ranks the leaderboard above the bonus dialog.
    static constexpr int kLeaderboardZ = 99;
    static constexpr int kBonusDialogZ = 10;
    static constexpr const char* kRateMessage = "have a moment to review and rate this game ?";
    static constexpr const char* kRateCheckText = "Don't show this message";
    // The name under which the choice is stored. Changing it would lose the answers players have
    // already given.
    static constexpr const char* kDontRateKey = "dontrate";
    /// The scheduler key of the once-a-second life counter.
    static constexpr const char* kLifeTimerKey = "lifeCounter";

    static std::shared_ptr<Scene_Main> create();
    static engine::ScenePtr scene();
    explicit Scene_Main(ConstructionKey);
    ~Scene_Main() override;

    void onEnter() override;
    void keyBackClicked() override;
    void update(float dt) override;

    void clickSpriteClicked(ClickSprite* sprite) override;
    void toggleSpriteValueChange(ToggleSprite* toggle, int activeIndex) override;

    // This pair serves the screen's own dialogs: the bonus, the help and the rating question. It
    // keeps dialogShowing up to date.
    void dialogShow(engine::Layer* dialog) override;
    void dialogClosed(engine::Layer* dialog, int result,
                      std::shared_ptr<engine::Value> extra) override;

    // This pair serves the leaderboard. It leaves dialogShowing alone and differs from the
    // dialogClosed above only by its empty argument list.
    void dialogShowed() override;
    void dialogClosed() override;

    void showRoot();
    void hideRoot();
    void showLife();
    void hideLife();
    // Opens both panels at once; init schedules it after kStartDelay.
    void startAnim();
    void highlightAchievementButton();
    void showAchievement();
    void showShop();
    void showSaloon();

    bool isBusy() const { return busy; }
    bool isRootShown() const { return rootShown; }
    bool isLifeShown() const { return lifeShown; }
    bool isDialogShowing() const { return dialogShowing; }
    bool isRatePending() const { return ratePending; }

    // The getters return borrowed pointers, valid only as long as this screen keeps the object.
    ClickSprite* getAchievementButton() const { return achievementButton.get(); }
    engine::Sprite* getAchievementBadge() const { return achievementBadge.get(); }
    ClickSprite* getToggleButton() const { return toggleButton.get(); }
    engine::Sprite* getRootPanel() const { return rootPanel.get(); }
    ClickSprite* getFacebookButton() const { return facebookButton.get(); }
    ClickSprite* getTwitterButton() const { return twitterButton.get(); }
    ClickSprite* getShopButton() const { return shopButton.get(); }
    ClickSprite* getAboutButton() const { return aboutButton.get(); }
    ClickSprite* getKostumButton() const { return kostumButton.get(); }
    ClickSprite* getPlayButton() const { return playButton.get(); }
    ClickSprite* getHelpButton() const { return helpButton.get(); }
    ToggleSprite* getSoundToggle() const { return soundToggle.get(); }
    ToggleSprite* getMusicToggle() const { return musicToggle.get(); }
    ToggleSprite* getLifeToggle() const { return lifeToggle.get(); }
    engine::Sprite* getLifeBox() const { return lifeBox.get(); }
    engine::LabelBMFont* getGemLabel() const { return gemLabel.get(); }
    engine::LabelBMFont* getLifeLabel() const { return lifeLabel.get(); }
    engine::LabelBMFont* getLifeTimerLabel() const { return lifeTimerLabel.get(); }
    engine::LabelBMFont* getNewsLabel() const { return newsLabel.get(); }
    engine::LabelBMFont* getSuggestionLabel() const { return suggestionLabel.get(); }
    VorpelinHeroWithoutBody* getHero() const { return hero.get(); }
    ZBR_FacebookLeaderboard* getLeaderboard() const { return leaderboard.get(); }
    // Null unless a bonus dialog is open.
    Dialog_BonusGem* getBonusDialog() const { return bonusDialog.get(); }

private:
    void init();
    void loadAtlases();
    void buildBackground();
    void buildTopBar();
    void buildRootPanel();
    void buildTips();
    // The second parameter is an output: it receives the label created inside the box.
    std::shared_ptr<engine::Sprite> makeTipBox(const std::string& text,
                                               std::shared_ptr<engine::LabelBMFont>& label);
    void buildLifeBox();
    void buildButtonPlate();
    void buildLeaderboard();
    void syncSoundSwitches();
    void grantDailyBonus();
    void askForRating();
    void rememberDontRate();
    void refreshLifeCounter();
    // The last step of each slide: it clears busy and writes the new state into the flag passed by
    // reference, either rootShown or lifeShown.
    void finishAnimation(bool& shownFlag, bool shown);
    std::shared_ptr<ClickSprite> makeButton(const char* frame, engine::Node* parent,
                                            engine::Vec2 position);
    std::shared_ptr<ToggleSprite> makeSwitch(const char* offFrame, const char* onFrame,
                                             engine::Node* parent, engine::Vec2 position);

    // True from construction, so nothing reacts before the first slide has ended.
    bool busy = true;
    // This flag and lifeShown describe the last completed slide; during a slide they still hold
    // the old state.
    bool rootShown = false;
    bool lifeShown = false;
    bool dialogShowing = false;
    // True from the moment the rating question is asked until its answer arrives, which sets it
    // apart from other dialogs sharing the callback.
    bool ratePending = false;

    // The node pointers below are set while init runs and kept for the screen's lifetime. The
    // handlers compare senders with them, so they must go on naming the nodes actually on screen.
    std::shared_ptr<engine::Sprite> topBar;
    std::shared_ptr<ClickSprite> achievementButton;
    std::shared_ptr<engine::Sprite> achievementBadge;
    std::shared_ptr<ClickSprite> toggleButton;
    std::shared_ptr<engine::Sprite> rootPanel;
    std::shared_ptr<ClickSprite> facebookButton;
    std::shared_ptr<ClickSprite> twitterButton;
    std::shared_ptr<ClickSprite> shopButton;
    std::shared_ptr<ClickSprite> aboutButton;
    std::shared_ptr<ClickSprite> kostumButton;
    std::shared_ptr<ClickSprite> playButton;
    std::shared_ptr<ClickSprite> helpButton;
    std::shared_ptr<ToggleSprite> soundToggle;
    std::shared_ptr<ToggleSprite> musicToggle;
    std::shared_ptr<ToggleSprite> lifeToggle;
    std::shared_ptr<engine::Sprite> lifeBox;
    std::shared_ptr<engine::LabelBMFont> gemLabel;
    std::shared_ptr<engine::LabelBMFont> lifeLabel;
    std::shared_ptr<engine::LabelBMFont> lifeTimerLabel;
    std::shared_ptr<engine::LabelBMFont> newsLabel;
    std::shared_ptr<engine::LabelBMFont> suggestionLabel;
    std::shared_ptr<VorpelinHeroWithoutBody> hero;
    std::shared_ptr<ZBR_FacebookLeaderboard> leaderboard;
    // The exception: filled when a daily bonus is granted and reset when its dialog closes. Still
    // being set in the destructor means that the announcements are still held.
    std::shared_ptr<Dialog_BonusGem> bonusDialog;
};
