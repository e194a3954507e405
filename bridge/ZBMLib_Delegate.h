#pragma once
// Receivers of host replies. None is owned by the bridge: a receiver that is destroyed while it is
// still registered takes itself out of every slot, so it is never called afterwards.
#include <string>

class ZBMLib_Delegate {
public:
    ZBMLib_Delegate() = default;
    ZBMLib_Delegate(const ZBMLib_Delegate&) = default;
    ZBMLib_Delegate& operator=(const ZBMLib_Delegate&) = default;
    virtual ~ZBMLib_Delegate();
};

class SocialDelegate : public ZBMLib_Delegate {
public:
    virtual void socialSuccessed(const std::string& message, int number) = 0;
    virtual void socialFailed(const std::string& message, int number) = 0;
};

/// Receiver of multiplayer replies; nothing in the game registers one.
class MultiplayerDelegate : public ZBMLib_Delegate {
public:
    virtual void multiplayerSuccessed(const std::string& data, const std::string& extra,
                                      int result) = 0;
    virtual void multiplayerFailed(const std::string& data, const std::string& extra,
                                   int result) = 0;
};
