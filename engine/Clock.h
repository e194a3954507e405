#pragma once
// Wall-clock time behind an interface, so tests can drive time by hand.
#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

/// Wall-clock time split as gettimeofday gives it.
struct WallTime {
    int64_t seconds = 0;       ///< whole seconds since the Unix epoch
    int64_t microseconds = 0;  ///< 0 to 999999
};

class Clock {
public:
    virtual ~Clock() = default;
    /// Current wall-clock time.
    virtual WallTime now() const = 0;
};

/// The real clock (CLOCK_REALTIME).
class SystemClock final : public Clock {
public:
    WallTime now() const override;
};

/// A clock that only moves when told to.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(WallTime start = {1'700'000'000, 0}) : now_(start) {}
    WallTime now() const override { return now_; }
    void set(WallTime t) { now_ = t; }
    /// Moves the clock forward (or back, for negative values) by a number of microseconds.
    void advanceMicroseconds(int64_t us);
    void advanceSeconds(double s) { advanceMicroseconds(std::llround(s * 1e6)); }

private:
    WallTime now_;
};

}  // namespace engine
