/*
 * Drives the leaderboard panel through taps, the back key and scripted host replies, and checks
 * its rows, animations, outgoing commands and effect on the layer that owns it. A tap on the tab
 * button starts a slide, which sends a request; the test then plays the host and answers with
 * JSON, which the panel turns into list rows. Time moves only when a test runs the runner, so a
 * slide has to be run out before the panel takes another button. Replies carry no request id: they
 * go to whichever receiver is current, so the order of commands and replies matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MainMenuFixture.h"
#include "ZBR_FacebookLeaderboard.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace main_menu_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the screen below the panel. It is both the parent layer, whose touch the panel
// switches off and on, and the delegate, whose calls are kept in order so a test can see a missing
// or doubled one.
struct RecordingOwner : engine::Layer, ZBR_DialogDelegate {
    std::vector<std::string> calls;
    void dialogShowed() override { calls.push_back("showed"); }
    void dialogClosed() override { calls.push_back("closed"); }
};

class LeaderboardPanelTest : public MainMenuFixture {
protected:
    // Leaves the panel closed, in a running scene that has been stepped once, with no command sent
    // yet.
    LeaderboardPanelTest() {
        owner = std::make_shared<RecordingOwner>();
        // Switched on first, so that a test can tell when the panel turns it off and back on.
        owner->setTouchEnabled(true);
        auto scene = engine::Scene::create();
        scene->addChild(owner);
        panel = ZBR_FacebookLeaderboard::create();
        panel->dialogDelegate = owner;
        panel->addToLayer(owner.get(), 99);
        engine::Director::instance().runWithScene(scene);
        runner.step();
    }

    // Opens by the tab button and waits out the slide, which is still running at 0.1 s and over by
    // 0.4 s. The request is sent but unanswered on return, so the caller supplies the reply. A
    // failed assert leaves only this helper, not the calling test.
    void openPanel() {
        tapOn(*panel->getTabButton());
        runner.runFor(0.4f);
        ASSERT_TRUE(panel->getIsOpen());
        ASSERT_FALSE(panel->getIsBusy());
    }

    /// Each shown row's labels (rank, name, score), top to bottom.
    std::vector<std::vector<std::string>> rowLabels() const {
        std::vector<std::vector<std::string>> rows;
        for (const auto& item : panel->getLeaderboardList()->getItems()) {
            std::vector<std::string> texts;
            // Keeps only the text children, in child order; the row's sprites fail the cast and
            // are skipped.
            for (const auto& child : item->getChildren())
                if (auto* label = dynamic_cast<engine::LabelBMFont*>(child.get()))
                    texts.push_back(label->getString());
            rows.push_back(texts);
        }
        return rows;
    }
    /// Each shown row as "name=score", top to bottom.
    std::vector<std::string> shownRows() const {
        // A row without exactly three labels shows as "?", so it turns up as a mismatch instead of
        // an index past the end.
        std::vector<std::string> shown;
        for (const auto& texts : rowLabels())
            shown.push_back(texts.size() == 3 ? texts[1] + "=" + texts[2] : "?");
        return shown;
    }

    // Counts only score requests, so invites sent in between do not matter.
    size_t leaderboardRequests() const {
        size_t count = 0;
        for (const auto& action : commandActions()) count += action == "fb_leaderboard";
        return count;
    }

    bool loading() const { return panel->getLayout()->isAnimationPlaying("facebook_loading"); }

    std::shared_ptr<RecordingOwner> owner;
    // The fixture's own share of the panel. The owner layer holds another as its parent, so both
    // have to go before the panel can be destroyed.
    std::shared_ptr<ZBR_FacebookLeaderboard> panel;
};

TEST_F(LeaderboardPanelTest, BuildsFromItsLayoutClosedAndIdle) {
    ASSERT_NE(panel->getLayout(), nullptr);
    ASSERT_NE(panel->getTabButton(), nullptr);
    ASSERT_NE(panel->getInviteButton(), nullptr);
    ASSERT_NE(panel->getRefreshButton(), nullptr);
    ASSERT_NE(panel->getLeaderboardList(), nullptr);
    EXPECT_EQ(panel->getParent(), owner.get());
    EXPECT_EQ(panel->getZOrder(), 99);
    EXPECT_FALSE(panel->getIsOpen());
    EXPECT_TRUE(panel->isKeypadEnabled());
    EXPECT_TRUE(panel->getLayout()->isAnimationPlaying("facebook_idle"));
    EXPECT_THAT(commandActions(), IsEmpty());
}

TEST_F(LeaderboardPanelTest, OpeningSilencesTheOwnerAsksForScoresAndClosingUndoesIt) {
    tapOn(*panel->getTabButton());
    // Busy from the tap itself, before any time has run.
    EXPECT_TRUE(panel->getIsBusy());
    EXPECT_FALSE(panel->getLayout()->isAnimationPlaying("facebook_idle"));
    runner.runFor(0.4f);
    EXPECT_FALSE(owner->isTouchEnabled());
    EXPECT_THAT(owner->calls, ElementsAre("showed"));
    ASSERT_EQ(host.commands().size(), 1u);
    EXPECT_EQ(commandActions()[0], "fb_leaderboard");
    EXPECT_NE(host.commands()[0].find("1480273455536921"), std::string::npos);
    EXPECT_TRUE(loading());

    // Closes with the request still unanswered: touch returns to the owner and the idle animation
    // starts again without waiting for a reply.
    tapOn(*panel->getTabButton());
    runner.runFor(0.4f);
    EXPECT_FALSE(panel->getIsOpen());
    EXPECT_TRUE(owner->isTouchEnabled());
    EXPECT_TRUE(panel->getLayout()->isAnimationPlaying("facebook_idle"));
    EXPECT_THAT(owner->calls, ElementsAre("showed", "closed"));
}

// The first request never gets its reply, and the second opening asks again all the same.
TEST_F(LeaderboardPanelTest, EveryOpeningSendsANewRequest) {
    openPanel();
    panel->keyBackClicked();
    runner.runFor(0.4f);
    openPanel();
    EXPECT_EQ(leaderboardRequests(), 2u);
}

TEST_F(LeaderboardPanelTest, RowsFollowTheReplyOrderAndANewReplyReplacesThem) {
    openPanel();
    // The first argument is the outcome, 1 for success and 0 for failure. The scores 5, 90, 12 are
    // deliberately unsorted, to show that the panel keeps the host's order and does not rank by
    // score.
    bridge::ScriptedHost::replyCommand(
        1,
        R"({"data":[{"user":{"id":"1","name":"Ann"},"score":5},)"
        R"({"user":{"id":"2","name":"Bob"},"score":90},{"user":{"id":"3","name":"Cy"},"score":12}]})");
    EXPECT_THAT(shownRows(), ElementsAre("Ann=5", "Bob=90", "Cy=12"));
    ASSERT_EQ(panel->getRows().size(), 3u);
    EXPECT_EQ(panel->getRows()[1]->id, "2");
    EXPECT_FALSE(loading());
    EXPECT_TRUE(panel->getLayout()->isAnimationPlaying("facebook_loading_finish"));

    tapOn(*panel->getRefreshButton());
    EXPECT_TRUE(loading());
    bridge::ScriptedHost::replyCommand(1,
                                       R"({"data":[{"user":{"id":"9","name":"Dee"},"score":1}]})");
    EXPECT_THAT(shownRows(), ElementsAre("Dee=1"));

    // An empty data array is a valid answer and clears the list, unlike a reply that cannot be
    // parsed.
    tapOn(*panel->getRefreshButton());
    bridge::ScriptedHost::replyCommand(1, R"({"data":[]})");
    EXPECT_THAT(shownRows(), IsEmpty());
    EXPECT_THAT(panel->getRows(), IsEmpty());
}

// The rank is the position in the reply, so Ann is 1 with a score of 5 while Bob is 2 with 90.
TEST_F(LeaderboardPanelTest, RowsAreNumberedInReplyOrderAndTheFirstThreeWearMedals) {
    openPanel();
    bridge::ScriptedHost::replyCommand(
        1, R"({"data":[{"user":{"name":"Ann"},"score":5},{"user":{"name":"Bob"},"score":90},)"
           R"({"user":{"name":"Cy"},"score":12},{"user":{"name":"Dee"},"score":1}]})");
    std::vector<std::string> ranks;
    for (const auto& texts : rowLabels()) ranks.push_back(texts.empty() ? "?" : texts[0]);
    EXPECT_THAT(ranks, ElementsAre("1", "2", "3", "4"));

    auto& textures = engine::Director::instance().textureCache();
    const auto& items = panel->getLeaderboardList()->getItems();
    ASSERT_EQ(items.size(), 4u);
    const char* badges[] = {"facebookui/rank_1.png", "facebookui/rank_2.png",
                            "facebookui/rank_3.png", "facebookui/rank.png"};
    for (size_t i = 0; i < items.size(); ++i) {
        const engine::Sprite* badge = nullptr;
        for (const auto& child : items[i]->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            // The badge is told from the row's other sprites by its width alone, under 50. Art of
            // another size would need this limit changed; if several sprites were that narrow, the
            // last would be taken.
            if (sprite && sprite->getContentSize().width < 50) badge = sprite;
        }
        ASSERT_NE(badge, nullptr) << "row " << i;
        // Compares texture pointers, so the badge must use the very texture the cache holds under
        // that name.
        EXPECT_EQ(badge->getTexture(), textures.getTextureForKey(badges[i]).get()) << "row " << i;
    }
}

struct ReplyCase {
    const char* reply;
    std::vector<std::string> rows;
};

// Text that does not parse, including an empty or cut-off reply, keeps the old rows. JSON that
// parses but has no data array clears them. Inside the array each entry still gets a row: a
// missing or wrongly typed name becomes empty and such a score 0, so the string "9" is not
// converted, and 1e300 is held at the largest int, 2147483647.
TEST_F(LeaderboardPanelTest, OddRepliesNeverCrashAndKeepOrClearRowsAsTheyShould) {
    const std::string previous = R"({"data":[{"user":{"id":"1","name":"Ann"},"score":5}]})";
    const std::vector<ReplyCase> cases = {
        {"not json at all", {"Ann=5"}},
        {R"({"data":[{"user":)", {"Ann=5"}},
        {"", {"Ann=5"}},
        {R"({"other":1})", {}},
        {R"({"data":"nope"})", {}},
        {"[1,2]", {}},
        {R"({"data":[{"score":7},{"user":{"id":3,"name":null}},{"user":"x","score":"9"}]})",
         {"=7", "=0", "=0"}},
        {R"({"data":[{"user":{"id":"4","name":"Eve"},"score":1e300,"extra":true}]})",
         {"Eve=2147483647"}},
    };
    openPanel();
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.reply);
        // Sends Ann's row ahead of the odd reply, so that keeping the rows and clearing them give
        // different results.
        bridge::ScriptedHost::replyCommand(1, previous);
        // Starts the loading animation again, which the check below needs: even a reply that
        // cannot be read has to end it.
        tapOn(*panel->getRefreshButton());
        bridge::ScriptedHost::replyCommand(1, c.reply);
        EXPECT_EQ(shownRows(), c.rows);
        EXPECT_FALSE(loading());
    }
}

TEST_F(LeaderboardPanelTest, AFailedReplyKeepsTheRowsAndEndsLoading) {
    openPanel();
    bridge::ScriptedHost::replyCommand(1,
                                       R"({"data":[{"user":{"id":"1","name":"Ann"},"score":5}]})");
    tapOn(*panel->getRefreshButton());
    // The same body with outcome 1 would clear the list, so it is the outcome, not the body, that
    // keeps Ann's row.
    bridge::ScriptedHost::replyCommand(0, R"({"data":[]})");
    EXPECT_THAT(shownRows(), ElementsAre("Ann=5"));
    EXPECT_FALSE(loading());
}

TEST_F(LeaderboardPanelTest, ButtonsAreIgnoredWhileTheSlideRuns) {
    tapOn(*panel->getTabButton());
    runner.runFor(0.1f);
    ASSERT_TRUE(panel->getIsBusy());
    tapOn(*panel->getTabButton());
    // Calls the handler directly, without a touch, so the handler itself has to turn the click
    // down while the slide runs. The one command expected below is the opening's own.
    panel->buttonClicked(panel->getRefreshButton(), ZBR_FacebookLeaderboard::TouchEventType::Ended);
    panel->buttonClicked(panel->getInviteButton(), ZBR_FacebookLeaderboard::TouchEventType::Ended);
    runner.runFor(0.3f);
    EXPECT_TRUE(panel->getIsOpen());
    EXPECT_THAT(commandActions(), ElementsAre("fb_leaderboard"));

    // The same holds while closing: a second tap at 0.1 s neither reverses the slide nor reopens
    // the panel after it.
    tapOn(*panel->getTabButton());
    runner.runFor(0.1f);
    ASSERT_TRUE(panel->getIsBusy());
    tapOn(*panel->getTabButton());
    runner.runFor(0.3f);
    EXPECT_FALSE(panel->getIsOpen());
    EXPECT_THAT(owner->calls, ElementsAre("showed", "closed"));
}

// The 0.4 s at the end is long enough for a slide begun by either attempt to finish, so the last
// check covers both.
TEST_F(LeaderboardPanelTest, OnlyTheEndOfATouchThatBeganOnTheButtonActs) {
    panel->buttonClicked(panel->getTabButton(), ZBR_FacebookLeaderboard::TouchEventType::Began);
    EXPECT_FALSE(panel->getIsOpen());
    runner.touchDown(centreOf(*panel->getTabButton()));
    runner.touchUp({500, 300});
    runner.runFor(0.4f);
    EXPECT_FALSE(panel->getIsOpen());
}

// The back key belongs to the screen below while the panel is closed.
TEST_F(LeaderboardPanelTest, TheBackKeyClosesTheOpenPanelButNeverOpensIt) {
    // With the panel closed the key must leave it shut and the delegate uncalled; after openPanel
    // the same key closes it.
    runner.backKey();
    runner.runFor(0.4f);
    EXPECT_FALSE(panel->getIsOpen());
    EXPECT_THAT(owner->calls, IsEmpty());
    openPanel();
    runner.backKey();
    runner.runFor(0.4f);
    EXPECT_FALSE(panel->getIsOpen());
    EXPECT_THAT(owner->calls, ElementsAre("showed", "closed"));
}

TEST_F(LeaderboardPanelTest, InvitingDuringARequestLosesItsReply) {
    // The invite text carries the sum over the levels, here 120 + 30 = 150.
    Entity_UserData::getInstance()->levels.at(0).sc = 120;
    Entity_UserData::getInstance()->levels.at(3).sc = 30;
    openPanel();
    tapOn(*panel->getInviteButton());
    ASSERT_EQ(host.commands().size(), 2u);
    EXPECT_EQ(commandActions()[1], "fb_invite");
    EXPECT_NE(host.commands()[1].find("I beat 150 scores. Can you ?"), std::string::npos);

    // The invite has taken over as the command awaiting a reply, so these scores never reach the
    // list and loading goes on. Only a new request, as the refresh below sends, brings rows again.
    bridge::ScriptedHost::replyCommand(1,
                                       R"({"data":[{"user":{"id":"1","name":"Ann"},"score":5}]})");
    EXPECT_THAT(panel->getRows(), IsEmpty());
    EXPECT_TRUE(loading());

    tapOn(*panel->getRefreshButton());
    bridge::ScriptedHost::replyCommand(1,
                                       R"({"data":[{"user":{"id":"1","name":"Ann"},"score":5}]})");
    EXPECT_THAT(shownRows(), ElementsAre("Ann=5"));
}

TEST_F(LeaderboardPanelTest, AReplyAfterThePanelIsGoneReachesNobody) {
    openPanel();
    // Drops the parent's share and then the fixture's while a request is pending. The late reply
    // must find no receiver, not a pointer to the destroyed panel.
    owner->removeChild(panel.get());
    panel.reset();
    bridge::ScriptedHost::replyCommand(1, R"({"data":[]})");
    EXPECT_EQ(app.commandReceiver(), nullptr);
}

TEST_F(LeaderboardPanelTest, TheListScrollsWithinItsRows) {
    openPanel();
    std::string reply = R"({"data":[)";
    for (int i = 0; i < 12; ++i)
        reply += std::string(i ? "," : "") + R"({"user":{"id":"x","name":"P"},"score":)" +
                 std::to_string(i) + "}";
    bridge::ScriptedHost::replyCommand(1, reply + "]}");
    Util_UIListView* list = panel->getLeaderboardList();
    ASSERT_EQ(list->getItems().size(), 12u);
    // The height of the rows that do not fit, and so the farthest the list may scroll.
    const float overflow = list->getItemsHeight() - list->getContentSize().height;
    ASSERT_GT(overflow, 0);
    EXPECT_TRUE(list->getItems().front()->isVisible());
    EXPECT_FALSE(list->getItems().back()->isVisible());

    const engine::Vec2 start = centreOf(*list);
    runner.touchDown(start);
    // Drags 1000 up, past the end; the offset must stop at exactly the overflow. Rows outside the
    // window are hidden, so the first and last rows swap visibility.
    runner.touchMove(start + engine::Vec2{0, 1000});
    runner.touchUp(start + engine::Vec2{0, 1000});
    EXPECT_FLOAT_EQ(list->getScrollOffset(), overflow);
    EXPECT_TRUE(list->getItems().back()->isVisible());
    EXPECT_FALSE(list->getItems().front()->isVisible());
}

}  // namespace
}  // namespace main_menu_test
