/*
 * Stands in for a real host by recording each call and letting the test play the host's part.
 * Requests arrive through the methods defined on the host class and are kept in call order;
 * commands are also answered at once from a table keyed by their action. Later replies go through
 * the same bridge functions a real host calls, so they reach the receivers registered in the
 * running application.
 */
#include "bridge/ScriptedHost.h"

#include <rapidjson/document.h>

#include "bridge/HostApplication.h"

namespace bridge {

std::string ScriptedHost::Request::text() const {
    // Skips floats, so a vibrate request gives "", and a Facebook share gives its message, the
    // first of six texts.
    for (const auto& argument : arguments)
        if (auto* s = std::get_if<std::string>(&argument)) return *s;
    return {};
}

void ScriptedHost::attach(HostClass& hostClass) {
    // The lambdas keep a pointer to this object, so it must outlive its definitions in the host
    // class.
    auto recorder = [this](const char* name) {
        return [this, name](const std::vector<HostArgument>& arguments) {
            requests_.push_back({name, arguments});
            return std::string();
        };
    };
    hostClass.defineStaticMethod(host::kOpenUrl, host::kOpenUrlSignature, recorder(host::kOpenUrl));
    hostClass.defineStaticMethod(host::kShareToFacebook, host::kShareToFacebookSignature,
                                 recorder(host::kShareToFacebook));
    hostClass.defineStaticMethod(host::kShareToTwitter, host::kShareToTwitterSignature,
                                 recorder(host::kShareToTwitter));
    hostClass.defineStaticMethod(host::kVibrate, host::kVibrateSignature, recorder(host::kVibrate));
    hostClass.defineStaticMethod(host::kCallNativeFunction, host::kCallNativeFunctionSignature,
                                 [this](const std::vector<HostArgument>& arguments) {
                                     requests_.push_back({host::kCallNativeFunction, arguments});
                                     return answerFor(requests_.back().text());
                                 });
}

void ScriptedHost::detachMethod(HostClass& hostClass, const std::string& name) {
    static const std::map<std::string, std::string> descriptors = {
        {host::kOpenUrl, host::kOpenUrlSignature},
        {host::kShareToFacebook, host::kShareToFacebookSignature},
        {host::kShareToTwitter, host::kShareToTwitterSignature},
        {host::kVibrate, host::kVibrateSignature},
        {host::kCallNativeFunction, host::kCallNativeFunctionSignature}};
    auto it = descriptors.find(name);
    // An unknown name changes nothing. Once removed, a method is looked for in the back end, if
    // one is set.
    if (it != descriptors.end()) hostClass.removeStaticMethod(it->first, it->second);
}

std::vector<std::string> ScriptedHost::commands() const {
    std::vector<std::string> out;
    for (const auto& request : requests_)
        if (request.method == host::kCallNativeFunction) out.push_back(request.text());
    return out;
}

std::string ScriptedHost::answerFor(const std::string& command) const {
    // With "5" set for action "best", the command {"action":"best"} is answered "5". A command
    // without a readable action looks up the key "".
    auto it = answers_.find(commandAction(command));
    return it == answers_.end() ? std::string() : it->second;
}

void ScriptedHost::replySocial(int result, const std::string& message) {
    socialResponse(result, message);
}

void ScriptedHost::replyCommand(int result, const std::string& data, const std::string& extra) {
    standardDelegateResponse(result, data, extra);
}

void ScriptedHost::replyMultiplayer(int result, const std::string& data, const std::string& extra) {
    multiplayerDelegateResponse(result, data, extra);
}

std::string commandAction(const std::string& command) {
    rapidjson::Document document;
    document.Parse(command.c_str(), command.size());
    // Tested before the member lookup, which requires an object.
    if (document.HasParseError() || !document.IsObject()) return {};
    auto it = document.FindMember("action");
    if (it == document.MemberEnd() || !it->value.IsString()) return {};
    // Copied into the returned string, since the text belongs to the local document.
    return it->value.GetString();
}

}  // namespace bridge
