#pragma once
// Actions change a node over time. An action's step receives the frame's time and returns the
// part it did not use, so that a sequence hands the rest to its next step in the same frame and
// never drifts.
#include <limits>
#include <memory>

namespace engine {

class IntervalAction;
class Node;
class Scheduler;

/// Where a sleeping timed action's time is kept (see Scheduler::runActions): the action reads it
/// back when anything looks at it or changes it.
class ActionSleep {
public:
    /// What to add to the action's kept offset for its elapsed time at this moment.
    virtual double runningTime() const = 0;
    /// The action is awake again (its time is its own once more).
    virtual void woken() = 0;

protected:
    ~ActionSleep() = default;
};

class Action {
public:
    virtual ~Action() = default;

    /// Binds the action to its node and resets it to its start.
    virtual void startWithTarget(Node* target) {
        target_ = target;
        ++runs_;
    }
    /// Advances by `dt` seconds; returns the unused time (0 while still running).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    /// Called when the action is removed before or after finishing. A stopped action has no
    /// target; composites check that after each part, because a part's callback may stop them.
    virtual void stop() {
        target_ = nullptr;
        ++runs_;
    }
    /// The node is being destroyed: forget it without touching it, so that a step still running
    /// on it (the node went in one of its callbacks) stops at once. Composites pass it on.
    virtual void detach() {
        target_ = nullptr;
        ++runs_;
    }
    bool isStopped() const { return target_ == nullptr; }
    /// A fresh copy that has not started (repeats and reused actions run copies).
    virtual std::shared_ptr<Action> clone() const = 0;
    /// The timed action that this one runs round after round with nothing else around it (a
    /// repeat for ever of a single timed action), or null. It never changes.
    virtual IntervalAction* repeatedInterval() { return nullptr; }
    /// The single timed action that this one is running now, when stepping it alone does all
    /// that stepping this one would, as long as it does not finish (null when several parts
    /// run at once or nothing timed runs). The scheduler steps it directly, skipping the chain.
    virtual IntervalAction* currentInterval() { return nullptr; }
    /// Changes whenever the action starts, stops, is detached or abandoned: whoever noted it can
    /// tell whether the same run still goes on.
    unsigned runCount() const { return runs_; }
    /// The composite running this part restarted before the part finished: the part is left
    /// as it was, but its run counts as interrupted for whoever steps it directly.
    virtual void markAbandoned() { ++runs_; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    /// True when, since the run counted by `startedAs`, the action was stopped or restarted
    /// (by a callback inside one of its parts).
    bool interrupted(unsigned startedAs) const { return runs_ != startedAs; }
    /// What stop() and then startWithTarget() do here, for a restart that does both at once.
    void restartedOn(Node* target) {
        target_ = target;
        runs_ += 2;
    }

    Node* target_ = nullptr;

private:
    int tag_ = -1;
    unsigned runs_ = 0;
};

/// An action with a known duration (seconds). Instant actions have duration 0.
class FiniteTimeAction : public Action {
public:
    /// Negative durations count as 0.
    explicit FiniteTimeAction(float duration) : duration_(duration > 0 ? duration : 0) {}
    float getDuration() const { return duration_; }

protected:
    float duration_;
};

/// Maps elapsed time to progress t in [0, 1] and calls update(t).
class IntervalAction : public FiniteTimeAction {
public:
    explicit IntervalAction(float duration)
        : FiniteTimeAction(duration), everyFrameUntil_(duration_) {}
    void startWithTarget(Node* target) override;
    float step(float dt) final;
    void stop() override {
        settle();
        Action::stop();
    }
    void detach() override {
        settle();
        Action::detach();
    }
    void markAbandoned() override {
        settle();
        Action::markAbandoned();
    }
    bool isDone() const final { return done_; }
    /// Stops and starts again on `target`, as stop() and then startWithTarget(target) would.
    virtual void restart(Node* target);
    /// Steps `dt` exactly as a repeat for ever of this action alone (`owner`) would: each round
    /// that ends restarts and takes the time left over.
    virtual void stepRepeating(float dt, const Action& owner) { repeatRounds(*this, dt, owner); }
    IntervalAction* currentInterval() override { return done_ || isStopped() ? nullptr : this; }
    /// What advanceWithin() did. kQuietFrom: the frames from now until quietUntil_ would change
    /// nothing but the elapsed time.
    enum Advance { kReachesEnd = 0, kUpdated, kQuietFrom };
    /// Steps by `dt` (never negative) exactly as step() does, when that does not reach the end;
    /// otherwise leaves the action untouched (kReachesEnd). Only for an action that is awake.
    Advance advanceWithin(double dt) {
        double next = elapsed_ + dt;
        if (next < everyFrameUntil_) {
            elapsed_ = next;
            update(static_cast<float>(next / everyFrameUntil_));
            return kUpdated;
        }
        return advanceUnlessQuiet(next);
    }
    /// Applies progress t (0 start, 1 end; eased progress may leave that range).
    virtual void update(float t) = 0;
    float getElapsed() const { return static_cast<float>(elapsedTotal()); }
    /// The elapsed time as summed, frame by frame, in double.
    double elapsedTotal() const { return sleep_ ? elapsed_ + sleep_->runningTime() : elapsed_; }

protected:
    /// What IntervalAction's stop() and startWithTarget() do, for a restart override.
    void restartTimeOn(Node* target) {
        settle();
        restartedOn(target);
        elapsed_ = 0;
        quietUntil_ = -std::numeric_limits<float>::infinity();
        done_ = false;
    }
    /// For an action that sets quietUntil_: advanceWithin() then checks it on every frame.
    void watchQuietTime() { everyFrameUntil_ = -std::numeric_limits<double>::infinity(); }
    /// What stepRepeating() does, with `Self`'s update() and restart(): for a final class,
    /// direct calls.
    template <typename Self>
    static void repeatRounds(Self& self, float dt, const Action& owner) {
        IntervalAction& action = self;
        action.settle();
        unsigned run = owner.runCount();
        float left = dt;
        for (;;) {
            float before = left;
            // Awake: nothing in the loop puts it to sleep.
            left = stepAwake(self, left);
            if (owner.runCount() != run || !action.done_) return;
            self.restart(owner.getTarget());
            // A round that takes no time would spin here for ever: the next one waits a frame.
            if (left >= before) return;
        }
    }
    /// step() of an awake action.
    template <typename Self>
    static float stepAwake(Self& self, float dt) {
        IntervalAction& action = self;
        const double span = action.duration_;
        action.elapsed_ += dt;
        bool finished = action.elapsed_ >= span;
        self.update(finished ? 1.0f : static_cast<float>(action.elapsed_ / span));
        if (!finished) return 0;
        action.done_ = true;
        return static_cast<float>(action.elapsed_ - span);
    }

    // An update at any elapsed time from now until this one would change nothing, so
    // advanceWithin() leaves it out. Set only by an action that proves it, never past the
    // duration; reset on every start.
    // A float placed first fills the base's padding, so that actions do not grow.
    float quietUntil_ = -std::numeric_limits<float>::infinity();
    // Summed in double so that 18 frames of 1/60 s really reach 0.3 s.
    double elapsed_ = 0;
    // The span (the duration as a double), below which advanceWithin() updates with no other
    // check; -infinity for an action that watches its quiet time, which takes the longer way.
    double everyFrameUntil_;
    bool done_ = false;

private:
    friend class Scheduler;

    // quietUntil_ is never past the span, so a quiet frame needs one test.
    Advance advanceUnlessQuiet(double next) {
        // Asleep for another running action that runs the same part: the full step wakes it.
        if (sleep_) return kReachesEnd;
        if (next < quietUntil_) {
            elapsed_ = next;
            return kQuietFrom;
        }
        const double span = duration_;
        if (next >= span) return kReachesEnd;
        elapsed_ = next;
        update(static_cast<float>(next / span));
        // Only an action that watches its quiet time gets here; the update may have set it.
        return kQuietFrom;
    }
    // Takes its time back from a sleep, before anything reads or changes it.
    void settle() {
        if (sleep_) wakeUp();
    }
    void wakeUp();

    // Set while the scheduler lets the action sleep through quiet frames; elapsed_ then holds
    // the elapsed time less the scheduler's running time.
    ActionSleep* sleep_ = nullptr;
};

/// Runs once, taking no time.
class InstantAction : public FiniteTimeAction {
public:
    InstantAction() : FiniteTimeAction(0) {}
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    virtual void execute() = 0;

private:
    bool done_ = false;
};

}  // namespace engine
