#pragma once
// Turns measured frame times into a whole number of fixed game steps (1/60 s by default), so the
// game advances at the same rate whatever the display's refresh: a 144 Hz display gets a step on
// most frames and none on some, a 30 Hz display two steps per frame. Times within a small
// tolerance of a whole number of steps count as exactly that many (vsync jitter).
namespace engine::sdl {

class FramePacer {
public:
    explicit FramePacer(double stepSeconds = 1.0 / 60) : step_(stepSeconds) {}

    void setStep(double seconds) { step_ = seconds; }
    double step() const { return step_; }
    /// Forgets the time collected so far (after a pause, so there is no burst of steps).
    void reset() { pending_ = 0; }

    /// Adds one measured frame time; returns how many game steps to run now. A long stall runs
    /// at most kMaxStepsPerFrame steps; the rest is dropped so the game never spirals.
    int advance(double elapsedSeconds);
    /// Time left until the next step is due.
    double secondsUntilNextStep() const { return step_ - pending_; }

    static constexpr int kMaxStepsPerFrame = 4;
    static constexpr double kJitterTolerance = 0.002;

private:
    double step_;
    double pending_ = 0;
};

}  // namespace engine::sdl
