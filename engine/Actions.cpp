#include "engine/Actions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Animation.h"
#include "engine/FloatSteps.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

namespace {

constexpr float kBackOvershoot = 1.70158f;
// The in-out curve overshoots a little more on each half.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

FiniteActionPtr cloneFinite(const FiniteActionPtr& action) {
    return std::static_pointer_cast<FiniteTimeAction>(action->clone());
}

std::vector<FiniteActionPtr> cloneAll(const std::vector<FiniteActionPtr>& actions) {
    std::vector<FiniteActionPtr> copies;
    copies.reserve(actions.size());
    for (const auto& action : actions) copies.push_back(cloneFinite(action));
    return copies;
}

// From one value to another, ending exactly on `to` so that every frame schedule reaches the
// same final state. The difference is taken once; each frame gives from + (to - from) * t.
template <typename T>
struct Run {
    T from, to, change;
    Run() = default;
    Run(T start, T end) : from(start), to(end), change(end - start) {}
    T at(float t) const { return t == 1.0f ? to : from + change * t; }
};

// The opacity a fade shows at `value`: std::lround clamped to 0..255 (as fades always did),
// without the library call. Below 255 the fraction of a float is exact; past the range of long,
// lround gives a negative number, so 0.
uint8_t toOpacity(float value) {
    if (!(value > 0)) return 0;
    if (value >= 255) return value < 0x1p63f ? 255 : 0;
    int whole = static_cast<int>(value);
    return static_cast<uint8_t>(value - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

// --- Interval actions ---------------------------------------------------------------------

class Move final : public IntervalAction {
public:
    Move(float duration, Vec2 value, bool relative)
        : IntervalAction(duration), value_(value), relative_(relative) {}

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        started_ = false;
    }
    void update(float t) override {
        if (!started_) return firstUpdate(t);
        target_->setPosition(run_.at(t));
    }
    std::shared_ptr<Action> clone() const override {
        return make<Move>(duration_, value_, relative_);
    }

private:
    // The start is read on the first frame: a node placed right after its move was run (before
    // it was on its way) moves from where it was placed. Out of line, so that the other frames
    // need no stack frame.
    [[gnu::noinline]] void firstUpdate(float t) {
        Vec2 start = target_->getPosition();
        run_ = Run<Vec2>(start, relative_ ? start + value_ : value_);
        started_ = true;
        target_->setPosition(run_.at(t));
    }

    Vec2 value_;
    bool relative_;
    bool started_ = false;
    Run<Vec2> run_;
};

class Scale final : public IntervalAction {
public:
    Scale(float duration, float x, float y, bool relative)
        : IntervalAction(duration), x_(x), y_(y), relative_(relative) {}

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        float startX = target->getScaleX(), startY = target->getScaleY();
        runX_ = Run<float>(startX, relative_ ? startX * x_ : x_);
        runY_ = Run<float>(startY, relative_ ? startY * y_ : y_);
    }
    void update(float t) override {
        target_->setScaleX(runX_.at(t));
        target_->setScaleY(runY_.at(t));
    }
    std::shared_ptr<Action> clone() const override {
        return make<Scale>(duration_, x_, y_, relative_);
    }

private:
    float x_, y_;
    bool relative_;
    Run<float> runX_{1, 1}, runY_{1, 1};
};

class RotateTo final : public IntervalAction {
public:
    RotateTo(float duration, float degrees) : IntervalAction(duration), goal_(degrees) {}

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        // The short way round: start within one turn, then at most half a turn either way.
        start_ = std::fmod(target->getRotation(), 360.0f);
        turn_ = std::fmod(goal_ - start_, 360.0f);
        if (turn_ > 180) turn_ -= 360;
        if (turn_ < -180) turn_ += 360;
    }
    void update(float t) override { target_->setRotation(t == 1.0f ? goal_ : start_ + turn_ * t); }
    std::shared_ptr<Action> clone() const override { return make<RotateTo>(duration_, goal_); }

private:
    float goal_;
    float start_ = 0, turn_ = 0;
};

class RotateBy final : public IntervalAction {
public:
    RotateBy(float duration, float degrees) : IntervalAction(duration), turn_(degrees) {}

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        float start = target->getRotation();
        run_ = Run<float>(start, start + turn_);
    }
    // A spinner repeats its turn every few frames: its rounds call this class directly.
    void stepRepeating(float dt, const Action& owner) override { repeatRounds(*this, dt, owner); }
    // One call instead of stop() and start.
    void restart(Node* target) override {
        restartTimeOn(target);
        float start = target->getRotation();
        run_ = Run<float>(start, start + turn_);
    }
    void update(float t) override { target_->setRotation(run_.at(t)); }
    std::shared_ptr<Action> clone() const override { return make<RotateBy>(duration_, turn_); }

private:
    float turn_;
    Run<float> run_{0, 0};
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), goal_(opacity) {}

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        run_ = Run<float>(float(target->getOpacity()), float(goal_));
    }
    void update(float t) override { target_->setOpacity(toOpacity(run_.at(t))); }
    std::shared_ptr<Action> clone() const override { return make<FadeTo>(duration_, goal_); }

private:
    uint8_t goal_;
    Run<float> run_{255, 255};
};

class DelayTime final : public IntervalAction {
public:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
    void update(float) override {}
    std::shared_ptr<Action> clone() const override { return make<DelayTime>(duration_); }
};

class Animate final : public IntervalAction {
public:
    explicit Animate(std::shared_ptr<Animation> animation)
        : IntervalAction(animation ? animation->duration() : 0), animation_(std::move(animation)) {
        watchQuietTime();
    }

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        if (!sprite_) logWarning("animate: the target is not a sprite; nothing is shown");
        original_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
        startFrames();
    }
    // Expressions loop for ever: the node, and so the sprite, stay the same between rounds.
    void restart(Node* target) override {
        Sprite* sprite = sprite_;
        if (!sprite || target != target_) return IntervalAction::restart(target);
        restoreOriginal();
        restartTimeOn(target);
        sprite_ = sprite;
        original_ = sprite->getSpriteFrame();
        startFrames();
    }
    void update(float t) override {
        if (!sprite_ || total_ == 0) return;
        float position = std::clamp(t, 0.0f, 1.0f) * totalAsFloat_;
        // Most game frames show the same picture as the one before: the picture stays the
        // same while the position stays within [index, until), where until is the first later
        // index with another picture (the lookup below would find the one shown and change
        // nothing), or past the last index.
        if (position >= shownFrom_ && position < shownUntil_) return;
        // The position is at most total_, far below 2^63.
        size_t index = std::min(total_ - 1, size_t(static_cast<int64_t>(position)));
        const auto& frames = animation_->frames();
        const size_t count = frames.size();
        const size_t at = index % count;
        const SpriteFramePtr& frame = frames[at];
        size_t until = index + 1;
        size_t next = at + 1 == count ? 0 : at + 1;
        while (until < total_ && frames[next] == frame) {
            ++until;
            if (++next == count) next = 0;
            // Every picture of a round is this one, so every later one is too.
            if (until - index > count) until = total_;
        }
        shownFrom_ = float(static_cast<int64_t>(index));
        shownUntil_ = until == total_ ? std::numeric_limits<float>::infinity()
                                      : float(static_cast<int64_t>(until));
        // Until elapsed time e reaches this bound, later updates return above: the position
        // only rises with e (e / span in double, then float, clamp and float product with T
        // are all monotone, and time never runs back), so it stays at or above shownFrom_.
        // It also stays below shownUntil_ (S): the bound is at most
        // S / T * span * (1 - 1e-6) * (1 + 2^-50) after its double roundings and is rounded
        // down to a float, the quotient rounds up by 2^-53 at most, t and the product by 2^-24
        // each, so the position is at most S * (1 - 1e-6) * (1 + 1.3e-7) < S. Frames nearer
        // the edge run the test above. Past the last index S is infinite, and so is the bound.
        // It is capped at the span, so that one test covers both; the span check still ends.
        double quiet = double(shownUntil_) * quietPerFrame_;
        float below = float(quiet);
        if (below > quiet) below = nextFloatDown(below);
        quietUntil_ = std::min(below, duration_);
        if (frame.get() != shown_) {
            sprite_->setSpriteFrame(frame);
            shown_ = frame.get();
        }
    }
    void stop() override {
        restoreOriginal();
        sprite_ = nullptr;
        IntervalAction::stop();
    }
    void detach() override {
        sprite_ = nullptr;
        IntervalAction::detach();
    }
    std::shared_ptr<Action> clone() const override { return make<Animate>(animation_); }

private:
    void restoreOriginal() {
        if (sprite_ && animation_ && animation_->restoreOriginalFrame() && original_)
            sprite_->setSpriteFrame(original_);
    }
    void startFrames() {
        shown_ = nullptr;
        total_ = animation_ ? animation_->frames().size() * animation_->loops() : 0;
        totalAsFloat_ = float(total_);
        // span / T, with the margin that keeps the quiet bound short of each edge
        quietPerFrame_ = double(duration_) / double(totalAsFloat_) * (1 - 1e-6);
        shownFrom_ = 1;  // an empty range: the first update looks its frame up
        shownUntil_ = 0;
    }

    std::shared_ptr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    SpriteFramePtr original_;
    // The frame this action showed last, for comparison only: the animation holds it.
    const SpriteFrame* shown_ = nullptr;
    size_t total_ = 0;  // frames times loops; an animation's frames never change
    float totalAsFloat_ = 0;
    float shownFrom_ = 1, shownUntil_ = 0;
    double quietPerFrame_ = 0;
};

class EaseBack final : public IntervalAction {
public:
    using Curve = float (*)(float);
    EaseBack(std::shared_ptr<IntervalAction> inner, Curve curve)
        : IntervalAction(inner->getDuration()), inner_(std::move(inner)), curve_(curve) {}

    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    void update(float t) override { inner_->update(curve_(t)); }
    void stop() override {
        if (!inner_->isStopped()) inner_->stop();
        IntervalAction::stop();
    }
    void detach() override {
        inner_->detach();
        IntervalAction::detach();
    }
    std::shared_ptr<Action> clone() const override {
        return make<EaseBack>(std::static_pointer_cast<IntervalAction>(inner_->clone()), curve_);
    }

private:
    std::shared_ptr<IntervalAction> inner_;
    Curve curve_;
};

// --- Composition --------------------------------------------------------------------------

float totalDuration(const std::vector<FiniteActionPtr>& steps) {
    float sum = 0;
    for (const auto& step : steps) sum += step->getDuration();
    return sum;
}

float longestDuration(const std::vector<FiniteActionPtr>& parts) {
    float longest = 0;
    for (const auto& part : parts) longest = std::max(longest, part->getDuration());
    return longest;
}

class Sequence final : public FiniteTimeAction {
public:
    explicit Sequence(std::vector<FiniteActionPtr> steps)
        : FiniteTimeAction(totalDuration(steps)), steps_(std::move(steps)) {}

    void startWithTarget(Node* target) override {
        // Restarted mid-way, the step that was running is not restarted with it.
        if (IntervalAction* running = currentInterval()) running->markAbandoned();
        FiniteTimeAction::startWithTarget(target);
        index_ = 0;
        done_ = false;
        if (!steps_.empty()) steps_[0]->startWithTarget(target);
    }
    float step(float dt) override {
        unsigned run = runCount();
        float left = dt;
        // Each finished step hands what it did not use to the next one in the same frame.
        while (index_ < steps_.size()) {
            FiniteTimeAction& current = *steps_[index_];
            left = current.step(left);
            if (interrupted(run)) return 0;
            if (!current.isDone()) return 0;
            current.stop();
            if (++index_ < steps_.size()) steps_[index_]->startWithTarget(target_);
        }
        done_ = true;
        return left;
    }
    bool isDone() const override { return done_; }
    IntervalAction* currentInterval() override {
        if (done_ || isStopped() || index_ >= steps_.size()) return nullptr;
        return steps_[index_]->currentInterval();
    }
    void stop() override {
        if (index_ < steps_.size() && !steps_[index_]->isStopped()) steps_[index_]->stop();
        FiniteTimeAction::stop();
    }
    void detach() override {
        for (auto& step : steps_) step->detach();
        FiniteTimeAction::detach();
    }
    std::shared_ptr<Action> clone() const override { return make<Sequence>(cloneAll(steps_)); }

private:
    std::vector<FiniteActionPtr> steps_;
    size_t index_ = 0;
    bool done_ = false;
};

class Spawn final : public FiniteTimeAction {
public:
    explicit Spawn(std::vector<FiniteActionPtr> parts)
        : FiniteTimeAction(longestDuration(parts)), parts_(std::move(parts)) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        done_ = false;
        finished_.assign(parts_.size(), false);
        for (auto& part : parts_) part->startWithTarget(target);
    }
    float step(float dt) override {
        unsigned run = runCount();
        bool allDone = true;
        // The spawn ends when its last part does; its left-over time is that part's.
        float left = dt;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (finished_[i]) continue;
            float partLeft = parts_[i]->step(dt);
            if (interrupted(run)) return 0;
            if (parts_[i]->isDone()) {
                parts_[i]->stop();
                finished_[i] = true;
                left = std::min(left, partLeft);
            } else {
                allDone = false;
            }
        }
        if (!allDone) return 0;
        done_ = true;
        return left;
    }
    bool isDone() const override { return done_; }
    void stop() override {
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (!finished_[i] && !parts_[i]->isStopped()) parts_[i]->stop();
        }
        FiniteTimeAction::stop();
    }
    void detach() override {
        for (auto& part : parts_) part->detach();
        FiniteTimeAction::detach();
    }
    std::shared_ptr<Action> clone() const override { return make<Spawn>(cloneAll(parts_)); }

private:
    std::vector<FiniteActionPtr> parts_;
    std::vector<bool> finished_;
    bool done_ = false;
};

class Repeat final : public FiniteTimeAction {
public:
    Repeat(FiniteActionPtr inner, unsigned times)
        : FiniteTimeAction(inner->getDuration() * float(times)),
          inner_(std::move(inner)),
          times_(times) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        rounds_ = 0;
        if (times_ > 0) inner_->startWithTarget(target);
    }
    float step(float dt) override {
        unsigned run = runCount();
        float left = dt;
        while (rounds_ < times_) {
            left = inner_->step(left);
            if (interrupted(run)) return 0;
            if (!inner_->isDone()) return 0;
            inner_->stop();
            if (++rounds_ < times_) inner_->startWithTarget(target_);
        }
        return left;
    }
    bool isDone() const override { return rounds_ >= times_; }
    IntervalAction* currentInterval() override {
        return rounds_ >= times_ || isStopped() ? nullptr : inner_->currentInterval();
    }
    void stop() override {
        if (!inner_->isStopped()) inner_->stop();
        FiniteTimeAction::stop();
    }
    void detach() override {
        inner_->detach();
        FiniteTimeAction::detach();
    }
    std::shared_ptr<Action> clone() const override {
        return make<Repeat>(cloneFinite(inner_), times_);
    }

private:
    FiniteActionPtr inner_;
    unsigned times_;
    unsigned rounds_ = 0;
};

// Of one timed action (the spinners and looping animations), the repeat steps it directly; the
// two kinds are separate classes so that neither asks which it is on every step.
template <bool kOneTimedAction>
class RepeatForever final : public Action {
public:
    explicit RepeatForever(FiniteActionPtr inner)
        : inner_(std::move(inner)),
          interval_(kOneTimedAction ? dynamic_cast<IntervalAction*>(inner_.get()) : nullptr) {}

    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    float step(float dt) override {
        if constexpr (kOneTimedAction) {
            interval_->stepRepeating(dt, *this);
            return 0;
        }
        unsigned run = runCount();
        float left = dt;
        for (;;) {
            float before = left;
            left = inner_->step(left);
            if (interrupted(run)) return 0;
            if (!inner_->isDone()) return 0;
            inner_->stop();
            inner_->startWithTarget(target_);
            // A round that takes no time would spin here for ever: the next one waits a frame.
            if (left >= before) return 0;
        }
    }
    bool isDone() const override { return false; }
    IntervalAction* currentInterval() override {
        return isStopped() ? nullptr : inner_->currentInterval();
    }
    IntervalAction* repeatedInterval() override { return interval_; }
    void stop() override {
        if (!inner_->isStopped()) inner_->stop();
        Action::stop();
    }
    void detach() override {
        inner_->detach();
        Action::detach();
    }
    std::shared_ptr<Action> clone() const override {
        return make<RepeatForever>(cloneFinite(inner_));
    }

private:
    FiniteActionPtr inner_;
    IntervalAction* interval_;  // inner_ when it is a single timed action
};

// --- Instant actions ----------------------------------------------------------------------

class CallFunc final : public InstantAction {
public:
    explicit CallFunc(std::function<void()> callback) : callback_(std::move(callback)) {}
    void execute() override {
        if (callback_) callback_();
    }
    std::shared_ptr<Action> clone() const override { return make<CallFunc>(callback_); }

private:
    std::function<void()> callback_;
};

class CallFuncN final : public InstantAction {
public:
    explicit CallFuncN(std::function<void(Node&)> callback) : callback_(std::move(callback)) {}
    void execute() override {
        if (callback_) callback_(*target_);
    }
    std::shared_ptr<Action> clone() const override { return make<CallFuncN>(callback_); }

private:
    std::function<void(Node&)> callback_;
};

class SetVisible final : public InstantAction {
public:
    explicit SetVisible(bool visible) : visible_(visible) {}
    void execute() override { target_->setVisible(visible_); }
    std::shared_ptr<Action> clone() const override { return make<SetVisible>(visible_); }

private:
    bool visible_;
};

class Place final : public InstantAction {
public:
    explicit Place(Vec2 position) : position_(position) {}
    void execute() override { target_->setPosition(position_); }
    std::shared_ptr<Action> clone() const override { return make<Place>(position_); }

private:
    Vec2 position_;
};

class RemoveSelf final : public InstantAction {
public:
    // Removal stops this action first; should the node then go, it detaches what still runs.
    void execute() override { target_->removeFromParent(true); }
    std::shared_ptr<Action> clone() const override { return make<RemoveSelf>(); }
};

FiniteActionPtr ease(FiniteActionPtr inner, EaseBack::Curve curve) {
    if (!inner) return inner;
    auto interval = std::dynamic_pointer_cast<IntervalAction>(inner);
    if (!interval) {
        logWarning("ease: only a single timed action can be eased; running it uneased");
        return inner;
    }
    return make<EaseBack>(std::move(interval), curve);
}

}  // namespace

FiniteActionPtr moveTo(float duration, Vec2 position) {
    return make<Move>(duration, position, false);
}
FiniteActionPtr moveBy(float duration, Vec2 delta) {
    return make<Move>(duration, delta, true);
}
FiniteActionPtr scaleTo(float duration, float scale) {
    return make<Scale>(duration, scale, scale, false);
}
FiniteActionPtr scaleTo(float duration, float scaleX, float scaleY) {
    return make<Scale>(duration, scaleX, scaleY, false);
}
FiniteActionPtr scaleBy(float duration, float factor) {
    return make<Scale>(duration, factor, factor, true);
}
FiniteActionPtr rotateTo(float duration, float degrees) {
    return make<RotateTo>(duration, degrees);
}
FiniteActionPtr rotateBy(float duration, float degrees) {
    return make<RotateBy>(duration, degrees);
}
FiniteActionPtr fadeIn(float duration) {
    return make<FadeTo>(duration, uint8_t{255});
}
FiniteActionPtr fadeOut(float duration) {
    return make<FadeTo>(duration, uint8_t{0});
}
FiniteActionPtr fadeTo(float duration, uint8_t opacity) {
    return make<FadeTo>(duration, opacity);
}
FiniteActionPtr delayTime(float duration) {
    return make<DelayTime>(duration);
}

FiniteActionPtr sequence(std::vector<FiniteActionPtr> steps) {
    std::erase(steps, nullptr);
    return make<Sequence>(std::move(steps));
}
FiniteActionPtr spawn(std::vector<FiniteActionPtr> parts) {
    std::erase(parts, nullptr);
    return make<Spawn>(std::move(parts));
}
FiniteActionPtr repeat(FiniteActionPtr inner, unsigned times) {
    if (!inner) return make<Sequence>(std::vector<FiniteActionPtr>{});
    return make<Repeat>(std::move(inner), times);
}
ActionPtr repeatForever(FiniteActionPtr inner) {
    if (!inner) {
        logWarning("repeatForever: nothing to repeat");
        return nullptr;
    }
    if (dynamic_cast<IntervalAction*>(inner.get()))
        return make<RepeatForever<true>>(std::move(inner));
    return make<RepeatForever<false>>(std::move(inner));
}

float easeBackInCurve(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    const float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}

float easeBackOutCurve(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    const float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

float easeBackInOutCurve(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    const float s = kBackInOutOvershoot;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

FiniteActionPtr easeBackIn(FiniteActionPtr inner) {
    return ease(std::move(inner), easeBackInCurve);
}
FiniteActionPtr easeBackOut(FiniteActionPtr inner) {
    return ease(std::move(inner), easeBackOutCurve);
}
FiniteActionPtr easeBackInOut(FiniteActionPtr inner) {
    return ease(std::move(inner), easeBackInOutCurve);
}

FiniteActionPtr animate(std::shared_ptr<Animation> animation) {
    return make<Animate>(std::move(animation));
}

FiniteActionPtr callFunc(std::function<void()> callback) {
    return make<CallFunc>(std::move(callback));
}
FiniteActionPtr callFuncN(std::function<void(Node&)> callback) {
    return make<CallFuncN>(std::move(callback));
}
FiniteActionPtr show() {
    return make<SetVisible>(true);
}
FiniteActionPtr hide() {
    return make<SetVisible>(false);
}
FiniteActionPtr place(Vec2 position) {
    return make<Place>(position);
}
FiniteActionPtr removeSelf() {
    return make<RemoveSelf>();
}

}  // namespace engine
