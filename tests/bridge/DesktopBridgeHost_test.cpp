/*
 * Checks how the desktop host answers the game: best scores and the leaderboard, opening web
 * addresses, sharing, and commands it does not know. The fixture attaches one host to the test
 * application, so calls through ZBM_Function or the application reach it, and a lambda that
 * records commands takes the place of the program launcher. Leaderboard and share replies arrive
 * in a LastReply during a later frame, so tests call runner.step() before they read its counters.
 * Scores are kept in a file in the test folder, which several tests write or delete while the host
 * is alive.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TestApplication.h"
#include "bridge/DesktopBridgeHost.h"
#include "bridge/ZBM_Function.h"
#include "engine/Headless.h"

namespace {

// Success and failure both overwrite the text, so the counters tell which kind came and how often.
// Replies come through a raw pointer on a later frame, so the object must live past the step that
// delivers them.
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
    // Members are built in declaration order: the folder comes first because the runner and the
    // host take it, and the host comes last because its launcher uses the list and the flag
    // through this.
    DesktopBridgeHostTest()
        : folder(engine::freshTestFolder("desktop_host")),
          runner(folder),
          host(folder, [this](const std::string& program, const std::string& argument) {
              // Program and argument are joined by one space, so a test can compare the whole
              // command as one string.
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

// Reads 120 from a reply such as {"data":[{"score":120}]}. A reply that is no object, or whose
// data is not an array of exactly one entry, gives -1, which no expected score equals.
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
    // This second host is given nothing but the folder, so the file is its one source for the 120.
    EXPECT_EQ(restarted.bestScore(), 120);
}

TEST_F(DesktopBridgeHostTest, OnlyWebAddressesAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The last address begins like an accepted one, so looking at the prefix alone is not enough.
    // The one before it contains a web address but begins with a dash, which a command line
    // program can take for an option.
    for (const Case& c : std::vector<Case>{{"https://example.org/a?b=c", true},
                                           {"http://example.org", true},
                                           {"file:///etc/passwd", false},
                                           {"javascript:alert(1)", false},
                                           {"-e https://example.org", false},
                                           {"https://example.org/\nsecond", false}}) {
        // Without this, launches of earlier addresses would add to the count of the present one.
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
    // The ampersand must become %26, or it would end the text parameter and the rest of the
    // message would be lost.
    EXPECT_EQ(launched[0],
              "xdg-open https://twitter.com/intent/tweet?text=I%20won%20%26%20got%203%20stars");
    EXPECT_EQ(dialog.successes, 1);

    // The lambda reads the flag when it is called, so the change applies to the host that is
    // already built.
    launcherWorks = false;
    app.shareToFacebook("msg", "n", "c", "d", "https://quorbly.github.io/", "p", &dialog);
    runner.step();
    EXPECT_EQ(dialog.failures, 1);
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the host next reads it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string submitCommand(int score) {
    return "{\"action\":\"fb_submit_score\",\"score\":" + std::to_string(score) + "}";
}

// The leaderboard file follows the rules of the settings file: nothing that is not a regular
// file is read or replaced, an unparsable one is kept aside, and nothing crashes or hangs.
TEST_F(DesktopBridgeHostTest, HostileLeaderboardFilesGiveNoBestAndAreNeverLost) {
    const auto file = host.leaderboardFile();
    struct Case {
        const char* name;
        std::function<void()> make;
        bool keptAside;
    };
    // Opening a fifo for reading blocks until a writer comes, so a host that simply opened the
    // path would hang here.
    const Case cases[] = {
        {"folder", [&] { std::filesystem::create_directory(file); }, false},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
        {"nested 100000 deep",
         [&] {
             // The brackets balance, so the depth is the difficulty: a parser that recurses once
             // per level can run out of stack.
             writeFile(file,
                       "{\"best\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}");
         },
         true},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // Emptying the folder also removes files set aside earlier, so the name ending in 1 is the
        // one to expect.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        hostile.make();
        // The type is taken without opening the file or following a link, and before the
        // submission, so that it can be compared afterwards.
        const auto type = std::filesystem::symlink_status(file).type();
        EXPECT_EQ(host.bestScore(), 0);
        host.callNativeFunction(submitCommand(40));
        if (hostile.keptAside) {
            EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt-1"));
            EXPECT_EQ(host.bestScore(), 40);
        } else {
            EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        }
    }
}

TEST_F(DesktopBridgeHostTest, TheBestScoreOnlyRisesAndIsNeverNegative) {
    const auto file = host.leaderboardFile();
    host.callNativeFunction(submitCommand(-5));
    EXPECT_FALSE(std::filesystem::exists(file));
    host.callNativeFunction(submitCommand(10));
    host.callNativeFunction(submitCommand(-3));
    host.callNativeFunction(submitCommand(9));
    EXPECT_EQ(host.bestScore(), 10);

    // The same host has just reported 10, so the 0 expected next shows that it reads the file
    // again, and that a negative stored value counts as 0.
    writeFile(file, "{\"best\":-5}\n");  // left by an older game
    EXPECT_EQ(host.bestScore(), 0);
    // Compared with the stored -5, a score of -3 would be a new best; it must be compared with 0
    // instead.
    host.callNativeFunction(submitCommand(-3));
    EXPECT_EQ(host.bestScore(), 0);
}

// The host is built before the files are written, so the cleaning has to happen in the first
// bestScore() call and not in the constructor. It must tell the half-written temporary file from
// the finished one beside it.
TEST(DesktopBridgeHostFolder, AbandonedLeaderboardWritesAreCleanedAtFirstUse) {
    const auto folder = engine::freshTestFolder("desktop_host_orphans");
    bridge::DesktopBridgeHost host(folder,
                                   [](const std::string&, const std::string&) { return true; });
    writeFile(folder / ".leaderboard.json.Ab12Cd", "{\"be");
    writeFile(folder / "leaderboard.json", "{\"best\":7}\n");
    EXPECT_EQ(host.bestScore(), 7);
    EXPECT_FALSE(std::filesystem::exists(folder / ".leaderboard.json.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(folder / "leaderboard.json"));
}

// An unknown action in good JSON and a text that is no JSON at all get the same empty answer.
TEST_F(DesktopBridgeHostTest, UnknownCommandsAnswerEmpty) {
    EXPECT_EQ(app.callNativeFunction("{\"action\":\"show_banner\"}", nullptr), "");
    EXPECT_EQ(app.callNativeFunction("not json", nullptr), "");
}

}  // namespace
