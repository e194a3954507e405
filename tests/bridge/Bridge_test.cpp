/*
 * Exercises the bridge between the game and its host platform with a scripted host in place of the
 * real one. Requests go out through the application or ZBM_Function and are recorded by the host,
 * while replies come back through the host's static reply functions to the registered receiver.
 * The application keeps two receiver slots, one for shares and one for commands, and much of the
 * testing is about which receiver a slot holds when a reply arrives. Other tests cover exact
 * command texts, immediate answers and saved settings.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestApplication.h"
#include "bridge/ScriptedHost.h"
#include "bridge/ZBM_Function.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/UserDefault.h"

namespace {

// Writes each callback down as one "result:message:number" text, so a test can compare outcome,
// arguments and order in a single step.
struct RecordingReceiver : SocialDelegate {
    std::vector<std::string> calls;
    void socialSuccessed(const std::string& message, int number) override {
        calls.push_back("success:" + message + ":" + std::to_string(number));
    }
    void socialFailed(const std::string& message, int number) override {
        calls.push_back("failed:" + message + ":" + std::to_string(number));
    }
};

class BridgeTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration, runner, app, host, so the
    // application exists when the host is attached to its class. Each test gets a new fixture.
    BridgeTest() : runner(engine::freshTestFolder("bridge")) { host.attach(app.hostClass()); }
    engine::HeadlessRunner runner;
    TestApplication app;
    bridge::ScriptedHost host;
};

TEST_F(BridgeTest, SocialResultZeroFailsAndAnyOtherResultSucceeds) {
    RecordingReceiver receiver;
    app.shareToTwitter("hello", &receiver);
    bridge::ScriptedHost::replySocial(0, "x");
    bridge::ScriptedHost::replySocial(2, "x");
    bridge::ScriptedHost::replySocial(-1, "y");
    // The number passed on is 0 for all three replies, whatever the result code was. One
    // registration serves them all, so a reply does not empty the slot.
    EXPECT_EQ(receiver.calls,
              (std::vector<std::string>{"failed:x:0", "success:x:0", "success:y:0"}));
}

TEST_F(BridgeTest, SharesReachTheHostWithTheirArgumentsInOrder) {
    RecordingReceiver receiver;
    app.shareToFacebook("m", "n", "c", "d", "l", "p", &receiver);
    ASSERT_EQ(host.requests().size(), 1u);
    const auto& request = host.requests()[0];
    EXPECT_EQ(request.method, "shareToFacebook");
    std::vector<bridge::HostArgument> expected{std::string("m"), std::string("n"),
                                               std::string("c"), std::string("d"),
                                               std::string("l"), std::string("p")};
    // The receiver is not among the arguments; it stays on the application's side, as the next
    // check shows.
    EXPECT_EQ(request.arguments, expected);
    EXPECT_EQ(app.socialReceiver(), &receiver);
}

TEST_F(BridgeTest, InviteAfterLeaderboardDropsTheLateLeaderboardReply) {
    RecordingReceiver panel;
    ZBM_Function::getFacebookLeaderboard("1480273455536921", &panel);
    // Sent without a receiver, this command replaces the panel in the single command slot, so the
    // leaderboard reply that follows has nobody to reach.
    ZBM_Function::inviteFacebookFriends("I beat 0 scores. Can you ?");
    bridge::ScriptedHost::replyCommand(1, "{\"data\":[]}");
    EXPECT_TRUE(panel.calls.empty());
    EXPECT_EQ(host.commands(),
              (std::vector<std::string>{
                  "{\"action\":\"fb_leaderboard\",\"fbappid\":\"1480273455536921\"}",
                  "{\"action\":\"fb_invite\",\"message\":\"I beat 0 scores. Can you "
                  "?\",\"appname\":\"\"}"}));
}

TEST_F(BridgeTest, CommandRepliesReachTheLastReceiverAndTheSlotIsKept) {
    RecordingReceiver panel;
    ZBM_Function::getFacebookLeaderboard("id", &panel);
    bridge::ScriptedHost::replyCommand(1, "first", "extra is not passed on");
    bridge::ScriptedHost::replyCommand(0, "second");
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"success:first:0", "failed:second:0"}));
}

TEST_F(BridgeTest, DestroyedReceiverIsNeverCalled) {
    auto dialog = std::make_unique<RecordingReceiver>();
    app.shareToTwitter("t", dialog.get());
    ZBM_Function::getFacebookLeaderboard("id", dialog.get());
    // The receiver sits in both slots when it is destroyed, and its destruction must empty them;
    // otherwise the late replies would call through a dangling pointer.
    dialog.reset();
    EXPECT_EQ(app.socialReceiver(), nullptr);
    EXPECT_EQ(app.commandReceiver(), nullptr);
    // Under the sanitizers a call into the freed receiver would be reported here.
    bridge::ScriptedHost::replySocial(1, "late");
    bridge::ScriptedHost::replyCommand(1, "late");
}

TEST_F(BridgeTest, MissingHostMethodMakesTheRequestASilentNoOp) {
    bridge::ScriptedHost::detachMethod(app.hostClass(), "callNativeFunction");
    // The answer is set to "true" on purpose: a false result then shows that the request never got
    // to the host.
    host.setAnswer("is_file_exist", "true");
    EXPECT_FALSE(ZBM_Function::isFileExist("a"));
    EXPECT_EQ(app.callNativeFunction("{\"action\":\"rate\"}", nullptr), "");
    bridge::ScriptedHost::detachMethod(app.hostClass(), "vibrate");
    app.vibrate(0.05f);
    EXPECT_TRUE(host.requests().empty());
}

TEST_F(BridgeTest, ImmediateAnswersAreRead) {
    host.setAnswer("is_file_exist", "true");
    host.setAnswer("get_file_count", "42");
    host.setAnswer("read_file", "contents");
    EXPECT_TRUE(ZBM_Function::isFileExist("save.dat"));
    EXPECT_EQ(ZBM_Function::getFileCount("dir"), 42);
    EXPECT_EQ(ZBM_Function::readFile("f"), "contents");
    // No answer was set for this question, and the result is then false.
    EXPECT_FALSE(ZBM_Function::isPackageAvailable("com.example"));
}

TEST_F(BridgeTest, SavedIntegerIsOnDiskAtOnce) {
    bridge::nativeSaveToUserDefaultInteger("hostValue", 5);
    // A second object built on the same file has to read from disk, so it can't see a value that
    // is only held in memory. The default of -1 tells an absent key from the saved 5.
    engine::UserDefault reread(engine::Director::instance().userDefault().file());
    EXPECT_EQ(reread.getIntegerForKey("hostValue", -1), 5);
}

TEST_F(BridgeTest, CommandTexts) {
    struct Case {
        std::function<void()> send;
        std::string text;
    };
    // Each case pairs a call with the exact JSON it must send, including field order. Distances
    // travel as quoted text, so 1.5 becomes "1.5", while scores are bare numbers. A room id such
    // as 77 is sent as a number, but text that is no number is quoted and escaped.
    std::vector<Case> cases = {
        {[] { ZBM_Function::submitFacebookScore(12); },
         R"({"action":"fb_submit_score","score":12})"},
        {[] { ZBM_Function::submitFacebookScore(-3); },
         R"({"action":"fb_submit_score","score":-3})"},
        {[] { ZBM_Function::vibrate(2); }, R"({"action":"vibrate","second":2})"},
        {[] { ZBM_Function::rate(); }, R"({"action":"rate"})"},
        {[] { ZBM_Function::submitLeaderboard("lb", 7); },
         R"({"action":"submit_leaderboard","leaderboard_id":"lb","score":7})"},
        {[] { ZBM_Function::getDistanceBetween(1.5, -2, 3.25, 4); },
         R"({"action":"get_distance_between","startLatitude":"1.5","startLongitude":"-2","endLatitude":"3.25","endLongitude":"4"})"},
        {[] { ZBM_Function::createAlarm("a", "b", 1, 2, "s", 3, 4); },
         R"({"action":"create_alarm","name":"a","content":"b","hours":1,"minutes":2,"soundUri":"s","recurrenceType":3,"expirationTime":4})"},
        {[] { ZBM_Function::tbmLeaveRoom("77"); }, R"({"action":"tbm_leave_room","roomid":77})"},
        // Texts cannot break out of their field.
        {[] { ZBM_Function::copyToClipboard(R"(a","action":"x\)"); },
         R"({"action":"copy_to_clipboard","data":"a\",\"action\":\"x\\"})"},
        {[] { ZBM_Function::tbmLeaveRoom("1,\"x\":2"); },
         R"({"action":"tbm_leave_room","roomid":"1,\"x\":2"})"},
    };
    for (const auto& c : cases) {
        // Forgets the previous case, so that exactly one command is on record after the call.
        host.clear();
        c.send();
        ASSERT_EQ(host.commands().size(), 1u);
        EXPECT_EQ(host.commands()[0], c.text);
    }
}

TEST_F(BridgeTest, CommandWithoutReceiverClearsTheSlot) {
    RecordingReceiver panel;
    ZBM_Function::loginFacebook(&panel);
    EXPECT_EQ(app.commandReceiver(), &panel);
    // A command that takes no receiver still overwrites the slot, so replies to the earlier login
    // no longer reach the panel.
    ZBM_Function::showBanner();
    EXPECT_EQ(app.commandReceiver(), nullptr);
}

}  // namespace
