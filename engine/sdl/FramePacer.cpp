#include "engine/sdl/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

int FramePacer::advance(double elapsedSeconds) {
    if (!(elapsedSeconds > 0)) return 0;
    const double nearest = std::round(elapsedSeconds / step_) * step_;
    if (nearest > 0 && std::abs(elapsedSeconds - nearest) < kJitterTolerance) {
        elapsedSeconds = nearest;
    }
    pending_ += elapsedSeconds;
    // A tiny epsilon so that exactly one step's worth counts as one step despite rounding.
    int steps = int(std::floor(pending_ / step_ + 1e-9));
    pending_ = std::max(0.0, pending_ - steps * step_);
    if (steps > kMaxStepsPerFrame) {
        steps = kMaxStepsPerFrame;
        pending_ = 0;
    }
    return steps;
}

}  // namespace engine::sdl
