#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "TestApplication.h"
#include "bridge/DesktopBridgeHost.h"
#include "bridge/ZBM_Function.h"
#include "engine/Headless.h"

namespace {

struct LastReply : SocialDelegate {
    std::string data;
    int successes = 0;
    int failures = 0;
    void socialSuccessed(const std::string& message, int) override {
        data = message;
        ++successes;
    }
    void socialFailed(const std::string& message, int) override {
        data = message;
        ++failures;
    }
};

class DesktopBridgeHostTest : public ::testing::Test {
protected:
    DesktopBridgeHostTest()
        : folder(engine::freshTestFolder("desktop_host")),
          runner(folder),
          host(folder, [this](const std::string& program, const std::string& argument) {
              launched.push_back(program + " " + argument);
              return launcherWorks;
          }) {
        host.attach(app.hostClass());
    }
    std::filesystem::path folder;
    engine::HeadlessRunner runner;
    TestApplication app;
    std::vector<std::string> launched;
    bool launcherWorks = true;
    bridge::DesktopBridgeHost host;
};

int bestScoreInReply(const std::string& reply) {
    rapidjson::Document json;
    json.Parse(reply.c_str());
    EXPECT_TRUE(json.IsObject()) << reply;
    if (!json.IsObject() || !json["data"].IsArray() || json["data"].Size() != 1) return -1;
    return json["data"][0]["score"].GetInt();
}

TEST_F(DesktopBridgeHostTest, SubmittedBestScoreComesBackAsALaterLeaderboardReply) {
    LastReply panel;
    ZBM_Function::submitFacebookScore(120);
    ZBM_Function::submitFacebookScore(80);  // lower: the best stays
    ZBM_Function::getFacebookLeaderboard("id", &panel);
    EXPECT_EQ(panel.successes, 0) << "the reply must come later, between frames";
    runner.step();
    ASSERT_EQ(panel.successes, 1);
    EXPECT_EQ(bestScoreInReply(panel.data), 120);

    // The file survives a new host, as it would a restart.
    bridge::DesktopBridgeHost restarted(folder);
    EXPECT_EQ(restarted.bestScore(), 120);
}

TEST_F(DesktopBridgeHostTest, OnlyWebAddressesAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    for (const Case& c : std::vector<Case>{{"https://example.org/a?b=c", true},
                                           {"http://example.org", true},
                                           {"file:///etc/passwd", false},
                                           {"javascript:alert(1)", false},
                                           {"-e https://example.org", false},
                                           {"https://example.org/\nsecond", false}}) {
        launched.clear();
        EXPECT_EQ(host.openUrl(c.url), c.opened) << c.url;
        EXPECT_EQ(launched.size(), c.opened ? 1u : 0u) << c.url;
    }
}

TEST_F(DesktopBridgeHostTest, ShareOpensTheSharePageAndAnswersByWhetherTheOpenerStarted) {
    LastReply dialog;
    app.shareToTwitter("I won & got 3 stars", &dialog);
    runner.step();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0],
              "xdg-open https://twitter.com/intent/tweet?text=I%20won%20%26%20got%203%20stars");
    EXPECT_EQ(dialog.successes, 1);

    launcherWorks = false;
    app.shareToFacebook("msg", "n", "c", "d", "https://quorbly.github.io/", "p", &dialog);
    runner.step();
    EXPECT_EQ(dialog.failures, 1);
}

TEST_F(DesktopBridgeHostTest, UnknownCommandsAnswerEmpty) {
    EXPECT_EQ(app.callNativeFunction("{\"action\":\"show_banner\"}", nullptr), "");
    EXPECT_EQ(app.callNativeFunction("not json", nullptr), "");
}

}  // namespace
