#pragma once
// The game's entry object. The host (desktop backend) calls these at the matching moments.
namespace engine {

class Application {
public:
    virtual ~Application() = default;
    /// Once, when the engine is ready; returns false to quit at once.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The window lost focus or was minimised.
    virtual void applicationDidEnterBackground() = 0;
    /// The window came back.
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
