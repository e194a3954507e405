/*
 * Reads the system's real time and moves a hand-driven one, both keeping the sub-second part
 * within 0 to 999999.
 */
#include "engine/Clock.h"

#include <time.h>

namespace engine {

namespace {
constexpr int64_t kMicrosPerSecond = 1'000'000;
}

WallTime SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return {static_cast<int64_t>(ts.tv_sec), static_cast<int64_t>(ts.tv_nsec / 1000)};
}

void VirtualClock::advanceMicroseconds(int64_t us) {
    int64_t total = now_.seconds * kMicrosPerSecond + now_.microseconds + us;
    int64_t seconds = total / kMicrosPerSecond;
    int64_t micros = total % kMicrosPerSecond;
    // Keep microseconds in 0..999999 for times before the epoch too.
    if (micros < 0) {
        // Moving back 1 from 0 s leaves seconds 0 and micros -1, which become -1 and 999999.
        micros += kMicrosPerSecond;
        --seconds;
    }
    now_ = {seconds, micros};
}

}  // namespace engine
