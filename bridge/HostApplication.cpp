/*
 * Carries requests from the game to the host class and routes the host's later replies back to the
 * registered receiver. A request stores its receiver first, then calls the host method by name and
 * descriptor. Replies enter through the free functions in the bridge namespace, which find the
 * application through one shared pointer and drop the reply when there is none. Slots hold plain,
 * non-owning pointers, so a receiver's destructor clears itself from them.
 */
#include "bridge/HostApplication.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {
HostApplication* sharedApplication = nullptr;
}

ZBMLib_Delegate::~ZBMLib_Delegate() {
    // A receiver may outlive the application; the shared pointer is null by then and there are no
    // slots left to clear.
    if (auto* app = HostApplication::shared()) app->forgetReceiver(this);
}

HostApplication::HostApplication() {
    sharedApplication = this;
}

HostApplication::~HostApplication() {
    // Cleared only by the instance that is registered, so destroying an older one leaves a newer
    // one reachable.
    if (sharedApplication == this) sharedApplication = nullptr;
}

HostApplication* HostApplication::shared() {
    return sharedApplication;
}

std::string HostApplication::callHost(const char* name, const char* descriptor,
                                      std::vector<bridge::HostArgument> arguments) {
    // A missing method and a void one both come back as "", so callers cannot tell them apart.
    return hostClass_.callStaticMethod(name, descriptor, arguments).value_or(std::string());
}

void HostApplication::openUrl(const std::string& url) {
    callHost(bridge::host::kOpenUrl, bridge::host::kOpenUrlSignature, {url});
}

void HostApplication::shareToFacebook(const std::string& message, const std::string& name,
                                      const std::string& caption, const std::string& description,
                                      const std::string& link, const std::string& picture,
                                      SocialDelegate* receiver) {
    // Set before the call, so a reply the host makes during it already finds this receiver. Both
    // share requests use this one slot: the latest call's receiver, even a null one, takes the
    // replies that follow.
    setSocialReceiver(receiver);
    callHost(bridge::host::kShareToFacebook, bridge::host::kShareToFacebookSignature,
             {message, name, caption, description, link, picture});
}

void HostApplication::shareToTwitter(const std::string& text, SocialDelegate* receiver) {
    setSocialReceiver(receiver);
    callHost(bridge::host::kShareToTwitter, bridge::host::kShareToTwitterSignature, {text});
}

void HostApplication::vibrate(float seconds) {
    callHost(bridge::host::kVibrate, bridge::host::kVibrateSignature, {seconds});
}

std::string HostApplication::callNativeFunction(const std::string& command,
                                                ZBMLib_Delegate* receiver) {
    commandReceiver_ = receiver;
    return callHost(bridge::host::kCallNativeFunction, bridge::host::kCallNativeFunctionSignature,
                    {command});
}

void HostApplication::socialResponse(int result, const std::string& message) {
    engine::log("socialResponse");
    if (!socialReceiver_) return;
    // Any nonzero result, negative ones included, counts as success. The slot stays filled
    // afterwards, so a second reply reaches the same receiver.
    if (result != 0)
        socialReceiver_->socialSuccessed(message, 0);
    else
        socialReceiver_->socialFailed(message, 0);
}

void HostApplication::standardCallbackResponse(int result, const std::string& data,
                                               const std::string& /*extra*/) {
    // Every command receiver of the game is a social receiver; anything else cannot take a reply.
    auto* receiver = dynamic_cast<SocialDelegate*>(commandReceiver_);
    // The cast gives null both for an empty slot and for a receiver of another type, so this one
    // test covers both.
    if (!receiver) return;
    if (result != 0)
        receiver->socialSuccessed(data, 0);
    else
        receiver->socialFailed(data, 0);
}

void HostApplication::multiPlayerResponse(int result, const std::string& data,
                                          const std::string& extra) {
    if (!multiplayerReceiver_) return;
    // Unlike the social replies, success passes the result on: 2 arrives as 2, while a failure
    // always arrives as 0.
    if (result != 0)
        multiplayerReceiver_->multiplayerSuccessed(data, extra, result);
    else
        multiplayerReceiver_->multiplayerFailed(data, extra, 0);
}

void HostApplication::setSocialReceiver(SocialDelegate* receiver) {
    socialReceiver_ = receiver;
    // Converted to the base address here, while the receiver is still whole.
    socialKey_ = receiver;
}

void HostApplication::setMultiplayerReceiver(MultiplayerDelegate* receiver) {
    multiplayerReceiver_ = receiver;
    multiplayerKey_ = receiver;
}

void HostApplication::forgetReceiver(const ZBMLib_Delegate* receiver) {
    if (!receiver) return;
    // Separate tests, because one object may sit in several slots. The command slot already stores
    // the base pointer and needs no key.
    if (socialKey_ == receiver) setSocialReceiver(nullptr);
    if (commandReceiver_ == receiver) commandReceiver_ = nullptr;
    if (multiplayerKey_ == receiver) setMultiplayerReceiver(nullptr);
}

namespace bridge {

void socialResponse(int result, const std::string& message) {
    if (auto* app = HostApplication::shared()) app->socialResponse(result, message);
}

void standardDelegateResponse(int result, const std::string& data, const std::string& extra) {
    if (auto* app = HostApplication::shared()) app->standardCallbackResponse(result, data, extra);
}

void multiplayerDelegateResponse(int result, const std::string& data, const std::string& extra) {
    if (auto* app = HostApplication::shared()) app->multiPlayerResponse(result, data, extra);
}

void nativeSaveToUserDefaultInteger(const std::string& key, int value) {
    auto& settings = engine::Director::instance().userDefault();
    settings.setIntegerForKey(key, value);
    // On disk now, even inside a frame whose batched writes would wait for its end: the host
    // relies on the value surviving a kill right after the call.
    settings.flush();
    settings.flushPending();
}

}  // namespace bridge
