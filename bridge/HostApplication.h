#pragma once
// The application object's side of the host boundary: requests to the host helper class, the
// three receiver slots, and the delivery of the host's replies. One instance lives for the run
// (the game's application object derives from it) and is reached through shared().
#include <string>

#include "bridge/HostClass.h"
#include "bridge/ZBMLib_Delegate.h"
#include "engine/Application.h"

class HostApplication : public engine::Application {
public:
    HostApplication();
    ~HostApplication() override;
    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;

    /// The running application object, or null before one exists.
    static HostApplication* shared();

    /// The host helper class the requests are sent to.
    bridge::HostClass& hostClass() { return hostClass_; }

    // Requests (library to host).
    void openUrl(const std::string& url);
    void shareToFacebook(const std::string& message, const std::string& name,
                         const std::string& caption, const std::string& description,
                         const std::string& link, const std::string& picture,
                         SocialDelegate* receiver);
    void shareToTwitter(const std::string& text, SocialDelegate* receiver);
    void vibrate(float seconds);
    /// Registers `receiver` (possibly none) for the command's reply and returns the host's
    /// immediate answer, or "" when the host cannot be reached.
    std::string callNativeFunction(const std::string& command, ZBMLib_Delegate* receiver);
    void setMultiplayerReceiver(MultiplayerDelegate* receiver);

    // Deliveries (host to library, on the main thread).
    void socialResponse(int result, const std::string& message);
    void standardCallbackResponse(int result, const std::string& data, const std::string& extra);
    void multiPlayerResponse(int result, const std::string& data, const std::string& extra);

    /// Clears every slot that holds `receiver` (called when a receiver is destroyed).
    void forgetReceiver(const ZBMLib_Delegate* receiver);

    /// The bridge's application-name setting, sent with invitations (the game leaves it empty).
    void setApplicationName(const std::string& name) { applicationName_ = name; }
    const std::string& applicationName() const { return applicationName_; }

    SocialDelegate* socialReceiver() const { return socialReceiver_; }
    ZBMLib_Delegate* commandReceiver() const { return commandReceiver_; }

private:
    void setSocialReceiver(SocialDelegate* receiver);
    std::string callHost(const char* name, const char* descriptor,
                         std::vector<bridge::HostArgument> arguments);

    bridge::HostClass hostClass_;
    std::string applicationName_;
    // Each typed slot keeps its receiver's base address too, so a receiver under destruction can
    // be recognised without touching its (already destroyed) derived parts.
    SocialDelegate* socialReceiver_ = nullptr;
    const ZBMLib_Delegate* socialKey_ = nullptr;
    ZBMLib_Delegate* commandReceiver_ = nullptr;
    MultiplayerDelegate* multiplayerReceiver_ = nullptr;
    const ZBMLib_Delegate* multiplayerKey_ = nullptr;
};

/// The host's callbacks into the library. The host calls them on the main thread between frames
/// (post them with engine::Director::runOnMainThread from any other thread).
namespace bridge {
void socialResponse(int result, const std::string& message);
void standardDelegateResponse(int result, const std::string& data, const std::string& extra);
void multiplayerDelegateResponse(int result, const std::string& data, const std::string& extra);
/// Stores an integer setting and flushes the stored settings at once.
void nativeSaveToUserDefaultInteger(const std::string& key, int value);
}  // namespace bridge
