#pragma once
// The host on a desktop: web pages open in the desktop's browser, shares open the networks' web
// share pages, vibration rumbles a game controller, and the Facebook commands are served from a
// local leaderboard file in the data folder.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "bridge/HostClass.h"

namespace bridge {

class DesktopBridgeHost {
public:
    /// Starts `program` with `argument` as its only argument (no shell); true when it started.
    using Launcher = std::function<bool(const std::string& program, const std::string& argument)>;

    /// `dataFolder` empty: the engine's data folder at the time of each request.
    explicit DesktopBridgeHost(std::filesystem::path dataFolder = {},
                               Launcher launcher = launchDetached);

    /// Defines the host methods in `hostClass`. The host must outlive those definitions.
    void attach(HostClass& hostClass);

    /// Opens http and https addresses with xdg-open; refuses (and logs) anything else.
    bool openUrl(const std::string& url);
    bool shareToFacebook(const std::string& message, const std::string& link);
    bool shareToTwitter(const std::string& text);
    void vibrate(float seconds);
    std::string callNativeFunction(const std::string& command);

    /// The best score kept for the local player, 0 when none.
    int bestScore() const;
    std::filesystem::path leaderboardFile() const { return dataFolder() / "leaderboard.json"; }

    static bool launchDetached(const std::string& program, const std::string& argument);

private:
    std::filesystem::path dataFolder() const;
    void submitScore(int score);
    std::string leaderboardReply() const;

    std::filesystem::path dataFolder_;
    Launcher launcher_;
    std::set<std::string> unknownActionsLogged_;
    mutable std::filesystem::path cleanedFolder_;
};

/// Percent-encodes text for a URL query value.
std::string urlEncode(const std::string& text);

}  // namespace bridge
