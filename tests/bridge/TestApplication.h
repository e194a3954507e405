#pragma once
#include "bridge/HostApplication.h"

// The smallest application object: only the bridge matters in these tests.
class TestApplication : public HostApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
