/*
 * Carries out on a desktop what the game asks of its host: opening web pages, sharing, rumbling a
 * controller and keeping a local best score. The attach method registers handlers that unpack
 * loosely typed arguments and call the methods here. Both share methods build an address and go
 * through openUrl, which checks it before the launcher runs. Named commands arrive as JSON text.
 * Answers do not come back as return values but are posted to the main thread. The best score
 * lives in one small JSON file, read again whenever it is needed.
 */
#include "bridge/DesktopBridgeHost.h"

#include <SDL.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "bridge/Endpoints.h"
#include "bridge/HostApplication.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"

// Handed to the spawned program, so it inherits this process's environment.
extern char** environ;

namespace bridge {

namespace {

bool isWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return startsWith("http://") || startsWith("https://");
}

// The bytes are read as unsigned, because where char is signed the bytes of UTF-8 letters would be
// negative and count as below 0x20.
bool hasControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A missing argument and one of another type both give an empty string, so the handlers need no
// checks of their own.
std::string textArgument(const std::vector<HostArgument>& arguments, size_t index) {
    if (index >= arguments.size()) return {};
    auto* text = std::get_if<std::string>(&arguments[index]);
    return text ? *text : std::string();
}

// The message is captured by value, since the caller's string may be gone when the main thread
// runs the reply.
void postSocialReply(bool success, const std::string& message) {
    engine::Director::instance().runOnMainThread(
        [success, message] { socialResponse(success ? 1 : 0, message); });
}

void postCommandReply(bool success, const std::string& data) {
    engine::Director::instance().runOnMainThread(
        [success, data] { standardDelegateResponse(success ? 1 : 0, data, ""); });
}

}  // namespace

// Works byte by byte: unreserved characters stay, the rest become a percent sign and two hex
// digits. The text "a b&c" turns into a%20b%26c, and a two-byte UTF-8 letter into two such groups.
std::string urlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: an ampersand is 0x26, which gives the digits 2 and 6.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

DesktopBridgeHost::DesktopBridgeHost(std::filesystem::path dataFolder, Launcher launcher)
    : dataFolder_(std::move(dataFolder)), launcher_(std::move(launcher)) {}

// The engine's folder is looked up on each call and not stored, so it follows a change of the
// director's setup.
std::filesystem::path DesktopBridgeHost::dataFolder() const {
    if (!dataFolder_.empty()) return dataFolder_;
    return engine::Director::instance().fileUtils().writablePath();
}

// The argument goes to the program directly and not through a shell, so characters such as & or ;
// in an address have no special meaning. A true result says that the program was started, not that
// it succeeded. Note that posix_spawnp returns the error number itself and not -1.
bool DesktopBridgeHost::launchDetached(const std::string& program, const std::string& argument) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                    nullptr};
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener when it exits so it does not linger as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

// The handlers capture this object, so it has to live as long as hostClass can call them. They
// return an empty string, and the share handlers post their outcome separately.
void DesktopBridgeHost::attach(HostClass& hostClass) {
    hostClass.defineStaticMethod(host::kOpenUrl, host::kOpenUrlSignature,
                                 [this](const std::vector<HostArgument>& a) {
                                     openUrl(textArgument(a, 0));
                                     return std::string();
                                 });
    hostClass.defineStaticMethod(host::kShareToFacebook, host::kShareToFacebookSignature,
                                 [this](const std::vector<HostArgument>& a) {
                                     bool ok =
                                         shareToFacebook(textArgument(a, 0), textArgument(a, 4));
                                     postSocialReply(ok, ok ? "shared" : "share failed");
                                     return std::string();
                                 });
    hostClass.defineStaticMethod(host::kShareToTwitter, host::kShareToTwitterSignature,
                                 [this](const std::vector<HostArgument>& a) {
                                     bool ok = shareToTwitter(textArgument(a, 0));
                                     postSocialReply(ok, ok ? "shared" : "share failed");
                                     return std::string();
                                 });
    hostClass.defineStaticMethod(
        host::kVibrate, host::kVibrateSignature, [this](const std::vector<HostArgument>& a) {
            // A missing or non-float argument counts as 0 seconds.
            auto* seconds = a.empty() ? nullptr : std::get_if<float>(&a[0]);
            vibrate(seconds ? *seconds : 0);
            return std::string();
        });
    hostClass.defineStaticMethod(host::kCallNativeFunction, host::kCallNativeFunctionSignature,
                                 [this](const std::vector<HostArgument>& a) {
                                     return callNativeFunction(textArgument(a, 0));
                                 });
}

bool DesktopBridgeHost::openUrl(const std::string& url) {
    // Stands before the launcher because xdg-open would also open local files and other kinds of
    // address.
    if (!isWebAddress(url) || hasControlCharacters(url)) {
        engine::logWarning("openUrl refused: only http and https addresses are opened");
        return false;
    }
    if (!launcher_("xdg-open", url)) {
        engine::logError("openUrl: could not start xdg-open");
        return false;
    }
    return true;
}

bool DesktopBridgeHost::shareToFacebook(const std::string& message, const std::string& link) {
    std::string page = endpoints::value(endpoints::kFacebookSharePage);
    // Both values are encoded, so an & inside the message cannot start a new parameter.
    return openUrl(page + "?u=" + urlEncode(link) + "&quote=" + urlEncode(message));
}

bool DesktopBridgeHost::shareToTwitter(const std::string& text) {
    std::string page = endpoints::value(endpoints::kTwitterSharePage);
    return openUrl(page + "?text=" + urlEncode(text));
}

// Starts SDL's controller support on first use and leaves it running. Without a usable controller
// it does nothing.
void DesktopBridgeHost::vibrate(float seconds) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    // SDL wants milliseconds: 0.5 seconds becomes 500.
    auto durationMs = static_cast<Uint32>(seconds * 1000);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // SDL keeps opened controllers reference counted; open, rumble, close.
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            SDL_GameControllerRumble(pad, 0x7fff, 0x7fff, durationMs);
            SDL_GameControllerClose(pad);
            // Stops at the first controller that could be opened, so only one rumbles.
            return;
        }
    }
}

// Text that does not parse, is no object or has no text action leaves the action empty and falls
// through to the last branch. The order of the tests matters, since members may be looked up only
// on an object.
std::string DesktopBridgeHost::callNativeFunction(const std::string& command) {
    rapidjson::Document json;
    std::string action;
    if (engine::parseJson(json, command) && json.IsObject() && json.HasMember("action") &&
        json["action"].IsString())
        action = json["action"].GetString();

    if (action == "fb_submit_score") {
        // A score that is missing or not an int is ignored, and this command posts no reply.
        if (json.HasMember("score") && json["score"].IsInt()) submitScore(json["score"].GetInt());
    } else if (action == "fb_leaderboard") {
        postCommandReply(true, leaderboardReply());
    } else if (action == "fb_invite") {
        std::string message = json.HasMember("message") && json["message"].IsString()
                                  ? json["message"].GetString()
                                  : "";
        // SDL returns 0 on success; the reply then tells the game whether the invitation can be
        // pasted.
        bool copied = SDL_SetClipboardText(message.c_str()) == 0;
        if (!copied) engine::logWarning("fb_invite: clipboard unavailable: %s", SDL_GetError());
        postCommandReply(copied, copied ? "invitation copied to the clipboard" : "");
    } else if (unknownActionsLogged_.insert(action).second) {
        engine::log("desktop host: no handler for command \"%s\"", action.c_str());
    }
    return {};
}

namespace {

// The file holds one small object; anything larger is not ours.
constexpr size_t kMaxLeaderboardBytes = 64 * 1024;

}  // namespace

// Returns 0 whenever no usable score is stored, so callers need no error case. It is more than a
// read, though: it removes leftover temporaries and moves a damaged file out of the way.
int DesktopBridgeHost::bestScore() const {
    const std::filesystem::path file = leaderboardFile();
    // Done once per folder and again if the data folder changes, so repeated reads do not scan the
    // directory.
    if (cleanedFolder_ != file.parent_path()) {
        // Writes cut short by a kill leave temporaries; nothing else writes this file.
        engine::removeAbandonedTemporaries(file);
        cleanedFolder_ = file.parent_path();
    }
    engine::StoredFile stored = engine::readStoredFile(file, kMaxLeaderboardBytes);
    switch (stored.status) {
        case engine::StoredFile::Status::Missing:
            return 0;
        case engine::StoredFile::Status::NotRegular:
            // Something other than a regular file is left where it is; submitScore then declines
            // to write over it.
            engine::logError(
                "leaderboard file %s cannot be used (%s); the best score cannot be saved",
                file.c_str(), stored.problem.c_str());
            return 0;
        case engine::StoredFile::Status::TooLarge:
        case engine::StoredFile::Status::Unreadable:
            engine::logError("cannot read leaderboard file %s (%s)", file.c_str(),
                             stored.problem.c_str());
            // With the damaged file out of the way, the next submitted score can start a new one.
            engine::moveAside(file);
            return 0;
        case engine::StoredFile::Status::Read:
            break;
    }
    rapidjson::Document json;
    std::string reason;
    if (!engine::parseJson(json, stored.text, &reason) || !json.IsObject()) {
        engine::logError("leaderboard file %s cannot be parsed (%s)", file.c_str(),
                         reason.empty() ? "not a JSON object" : reason.c_str());
        engine::moveAside(file);
        return 0;
    }
    auto best = json.FindMember("best");
    // Fractions and numbers beyond the range of int fail this test as well and count as no score.
    if (best == json.MemberEnd() || !best->value.IsInt()) return 0;
    return std::max(best->value.GetInt(), 0);  // a negative best was never a real score
}

void DesktopBridgeHost::submitScore(int score) {
    if (score < 0) {
        engine::logWarning("leaderboard: refusing the negative score %d", score);
        return;
    }
    // Must come before the status check below: a damaged file has been moved aside by then, so its
    // name counts as not found and can be written.
    const int best = bestScore();
    const std::filesystem::path file = leaderboardFile();
    std::error_code ec;
    // Looks at the entry itself without following links, so a symbolic link is not a regular file
    // here and ends the call. So does a failed lookup.
    const auto type = std::filesystem::symlink_status(file, ec).type();
    if (type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::regular)
        return;  // said when it was read
    // A lower or equal score leaves an existing file alone. With no file yet, even a score of 0 is
    // written, although the best is then 0 too.
    if (score <= best && type == std::filesystem::file_type::regular) return;
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder(), ignored);
    // An atomic write leaves either the old or the new content after a crash. A score of 42 is
    // stored as {"best":42}.
    if (!engine::writeFileAtomically(file, "{\"best\":" + std::to_string(score) + "}\n"))
        engine::logError("could not write %s", file.c_str());
}

// Builds a leaderboard with the local player as its single entry:
// {"data":[{"user":{"id":"local","name":"You"},"score":42}]}. Without a stored score the entry is
// still there, with 0.
std::string DesktopBridgeHost::leaderboardReply() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    writer.StartObject();
    writer.Key("user");
    writer.StartObject();
    writer.Key("id");
    writer.String("local");
    writer.Key("name");
    writer.String("You");
    writer.EndObject();
    writer.Key("score");
    writer.Int(bestScore());
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace bridge
