#include "bridge/DesktopBridgeHost.h"

#include <SDL.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <thread>

#include "bridge/Endpoints.h"
#include "bridge/HostApplication.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

extern char** environ;

namespace bridge {

namespace {

bool isWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return startsWith("http://") || startsWith("https://");
}

bool hasControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string textArgument(const std::vector<HostArgument>& arguments, size_t index) {
    if (index >= arguments.size()) return {};
    auto* text = std::get_if<std::string>(&arguments[index]);
    return text ? *text : std::string();
}

void postSocialReply(bool success, const std::string& message) {
    engine::Director::instance().runOnMainThread(
        [success, message] { socialResponse(success ? 1 : 0, message); });
}

void postCommandReply(bool success, const std::string& data) {
    engine::Director::instance().runOnMainThread(
        [success, data] { standardDelegateResponse(success ? 1 : 0, data, ""); });
}

}  // namespace

std::string urlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

DesktopBridgeHost::DesktopBridgeHost(std::filesystem::path dataFolder, Launcher launcher)
    : dataFolder_(std::move(dataFolder)), launcher_(std::move(launcher)) {}

std::filesystem::path DesktopBridgeHost::dataFolder() const {
    if (!dataFolder_.empty()) return dataFolder_;
    return engine::Director::instance().fileUtils().writablePath();
}

bool DesktopBridgeHost::launchDetached(const std::string& program, const std::string& argument) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                    nullptr};
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener when it exits so it does not linger as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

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
    return openUrl(page + "?u=" + urlEncode(link) + "&quote=" + urlEncode(message));
}

bool DesktopBridgeHost::shareToTwitter(const std::string& text) {
    std::string page = endpoints::value(endpoints::kTwitterSharePage);
    return openUrl(page + "?text=" + urlEncode(text));
}

void DesktopBridgeHost::vibrate(float seconds) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    auto durationMs = static_cast<Uint32>(seconds * 1000);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // SDL keeps opened controllers reference counted; open, rumble, close.
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            SDL_GameControllerRumble(pad, 0x7fff, 0x7fff, durationMs);
            SDL_GameControllerClose(pad);
            return;
        }
    }
}

std::string DesktopBridgeHost::callNativeFunction(const std::string& command) {
    rapidjson::Document json;
    json.Parse(command.c_str(), command.size());
    std::string action;
    if (!json.HasParseError() && json.IsObject() && json.HasMember("action") &&
        json["action"].IsString())
        action = json["action"].GetString();

    if (action == "fb_submit_score") {
        if (json.HasMember("score") && json["score"].IsInt()) submitScore(json["score"].GetInt());
    } else if (action == "fb_leaderboard") {
        postCommandReply(true, leaderboardReply());
    } else if (action == "fb_invite") {
        std::string message = json.HasMember("message") && json["message"].IsString()
                                  ? json["message"].GetString()
                                  : "";
        bool copied = SDL_SetClipboardText(message.c_str()) == 0;
        if (!copied) engine::logWarning("fb_invite: clipboard unavailable: %s", SDL_GetError());
        postCommandReply(copied, copied ? "invitation copied to the clipboard" : "");
    } else if (unknownActionsLogged_.insert(action).second) {
        engine::log("desktop host: no handler for command \"%s\"", action.c_str());
    }
    return {};
}

int DesktopBridgeHost::bestScore() const {
    std::ifstream in(leaderboardFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document json;
    json.Parse(text.c_str(), text.size());
    if (json.HasParseError() || !json.IsObject() || !json.HasMember("best") ||
        !json["best"].IsInt())
        return 0;
    return json["best"].GetInt();
}

void DesktopBridgeHost::submitScore(int score) {
    if (score <= bestScore() && std::filesystem::exists(leaderboardFile())) return;
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder(), ignored);
    if (!engine::writeFileAtomically(leaderboardFile(),
                                     "{\"best\":" + std::to_string(score) + "}\n"))
        engine::logError("could not write %s", leaderboardFile().c_str());
}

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
