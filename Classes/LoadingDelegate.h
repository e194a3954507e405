#pragma once
// Told by the loading screen when every file of its preload list is in the texture cache.

class LoadingDelegate {
public:
    virtual ~LoadingDelegate() = default;
    /// Kept for receivers that want to know when loading begins; the loading screen never calls
    /// it.
    virtual void loadingStart() {}
    virtual void loadingFinish() = 0;
};
