#pragma once
// Told how the revive challenge ended. The challenge only reports; spending the life is up to
// the receiver. Held as std::weak_ptr by the challenge, never owned.

class PatternDelegate {
public:
    virtual ~PatternDelegate() = default;
    /// Three hits in a row.
    virtual void patternFinish() = 0;
    /// A miss, a vanished silhouette, the cancel button or the back key.
    virtual void patternCanceled() = 0;
};
