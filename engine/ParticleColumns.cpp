#include "engine/ParticleColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine {

using Columns = ParticleColumns;

ParticleColumns::ParticleColumns(size_t capacity)
    : data_((capacity + 3) / 4 * kGroupFloats), capacity_(capacity) {}

void ParticleColumns::dropDead(size_t from) {
    // Walks lane by lane, group by group: cheaper than working out each index's place.
    float* group = this->group(from / 4);
    size_t lane = from % 4;
    for (size_t i = from; i < size_;) {
        float* const fields = group + lane;
        if (!(fields[TimeToLive * 4] <= 0)) {
            ++i;
            if (++lane == 4) {
                lane = 0;
                group += kGroupFloats;
            }
            continue;
        }
        const float* const last = fieldsOf(--size_);
#pragma GCC unroll 32
        for (int field = 0; field < kFieldCount; ++field) fields[field * 4] = last[field * 4];
    }
}

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One particle's fields, lane `lane` of its group.
struct Lane {
    float* group;
    size_t lane;
    float& operator()(Columns::Field field) const { return group[field * 4 + lane]; }
};

Vec2 everyTerm(Vec2 offset, float radialAcceleration, float tangentialAcceleration, Vec2 gravity) {
    Vec2 radial;
    const float distance = offset.length();
    if (distance > 0) radial = offset / distance;
    const Vec2 tangential(-radial.y, radial.x);
    return radial * radialAcceleration + tangential * tangentialAcceleration + gravity;
}

// The plain motion of one particle. A left-out zero term is exact only while the particle's
// direction is finite: an infinite offset makes it NaN, which the zero term would have carried,
// so such a particle takes the every-term sum.
template <ParticleMotion kMotion, bool kTurnsWithVelocity>
void moveOne(const Lane& p, Vec2 gravity, float dt) {
    using C = Columns;
    if constexpr (kMotion == ParticleMotion::Radius) {
        p(C::Angle) += p(C::AnglePerSecond) * dt;
        p(C::Radius) += p(C::RadiusPerSecond) * dt;
        // Radius-mode particles start opposite their angle, as the particle tools preview them.
        const Vec2 offset = Vec2(-std::cos(p(C::Angle)), -std::sin(p(C::Angle))) * p(C::Radius);
        p(C::OffsetX) = offset.x;
        p(C::OffsetY) = offset.y;
    } else {
        Vec2 offset(p(C::OffsetX), p(C::OffsetY));
        Vec2 velocity(p(C::VelocityX), p(C::VelocityY));
        auto full = [&] {
            return everyTerm(offset, p(C::RadialAcceleration), p(C::TangentialAcceleration),
                             gravity);
        };
        Vec2 acceleration;
        if constexpr (kMotion == ParticleMotion::Gravity) {
            acceleration = full();
        } else if constexpr (kMotion == ParticleMotion::RadialOnly) {
            const float length = offset.length();
            if (length < kInfinity) {
                Vec2 direction;
                if (length > 0) direction = offset / length;
                acceleration = direction * p(C::RadialAcceleration) + gravity;
            } else {
                acceleration = full();
            }
        } else {
            const bool finite = std::isfinite(offset.x) && std::isfinite(offset.y);
            acceleration = finite ? gravity : full();
        }
        velocity += acceleration * dt;
        offset += velocity * dt;
        p(C::VelocityX) = velocity.x;
        p(C::VelocityY) = velocity.y;
        p(C::OffsetX) = offset.x;
        p(C::OffsetY) = offset.y;
        if constexpr (kTurnsWithVelocity)
            p(C::Rotation) = -radiansToDegrees(std::atan2(velocity.y, velocity.x));
    }
}

// Time, fade, size and (unless it turns with its velocity) spin of one particle; true when its
// time ran out.
template <bool kTurnsWithVelocity>
bool ageOne(const Lane& p, float dt) {
    using C = Columns;
    p(C::TimeToLive) -= dt;
    for (int channel = 0; channel < 4; ++channel) {
        float& value = p(C::Field(C::Red + channel));
        value = std::clamp(value + p(C::Field(C::RedPerSecond + channel)) * dt, 0.0f, 1.0f);
    }
    p(C::Size) = std::max(0.0f, p(C::Size) + p(C::SizePerSecond) * dt);
    if constexpr (!kTurnsWithVelocity) p(C::Rotation) += p(C::RotationPerSecond) * dt;
    return p(C::TimeToLive) <= 0;
}

#if defined(__SSE__)

// Lane-wise SSE operations round exactly as the scalar ones; nothing here is contracted or
// reordered, so each lane follows the plain code step by step.
// A group's fields are 16-byte aligned (a group is 25 x 16 bytes from the start of memory that
// operator new aligns), so loads can go straight into the arithmetic.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16 && Columns::kGroupFloats * 4 % 16 == 0);
struct Group {
    float* group;
    __m128 load(Columns::Field field) const { return _mm_load_ps(group + field * 4); }
    void store(Columns::Field field, __m128 v) const { _mm_store_ps(group + field * 4, v); }
};

// What every group's step reads, in registers for the whole frame.
struct Frame {
    Frame(Vec2 g, float seconds)
        : gravity(g),
          dt(seconds),
          step(_mm_set1_ps(seconds)),
          gravityX(_mm_set1_ps(g.x)),
          gravityY(_mm_set1_ps(g.y)) {}
    Vec2 gravity;
    float dt;
    __m128 step, gravityX, gravityY;
};

// The motion of a group's four particles; false, with nothing changed, when one of them needs
// the every-term sum (then the plain code moves each of them).
template <ParticleMotion kMotion>
[[gnu::always_inline]] inline bool moveFour(const Group& g, const Frame& frame) {
    using C = Columns;
    const __m128 x = g.load(C::OffsetX), y = g.load(C::OffsetY);
    const __m128 infinity = _mm_set1_ps(kInfinity);
    __m128 accelerationX, accelerationY;
    if constexpr (kMotion == ParticleMotion::RadialOnly) {
        const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)));
        if (_mm_movemask_ps(_mm_cmplt_ps(length, infinity)) != 0xF) return false;
        // 0 / 0 in a lane at the origin is masked to the plain code's +0.
        const __m128 away = _mm_cmpgt_ps(length, _mm_setzero_ps());
        const __m128 directionX = _mm_and_ps(away, _mm_div_ps(x, length));
        const __m128 directionY = _mm_and_ps(away, _mm_div_ps(y, length));
        const __m128 radial = g.load(C::RadialAcceleration);
        accelerationX = _mm_add_ps(_mm_mul_ps(directionX, radial), frame.gravityX);
        accelerationY = _mm_add_ps(_mm_mul_ps(directionY, radial), frame.gravityY);
    } else {
        static_assert(kMotion == ParticleMotion::GravityOnly);
        const __m128 sign = _mm_set1_ps(-0.0f);
        const __m128 finite = _mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, x), infinity),
                                         _mm_cmplt_ps(_mm_andnot_ps(sign, y), infinity));
        if (_mm_movemask_ps(finite) != 0xF) return false;
        accelerationX = frame.gravityX;
        accelerationY = frame.gravityY;
    }
    const __m128 step = frame.step;
    const __m128 velocityX = _mm_add_ps(g.load(C::VelocityX), _mm_mul_ps(accelerationX, step));
    const __m128 velocityY = _mm_add_ps(g.load(C::VelocityY), _mm_mul_ps(accelerationY, step));
    g.store(C::VelocityX, velocityX);
    g.store(C::VelocityY, velocityY);
    g.store(C::OffsetX, _mm_add_ps(x, _mm_mul_ps(velocityX, step)));
    g.store(C::OffsetY, _mm_add_ps(y, _mm_mul_ps(velocityY, step)));
    return true;
}

// ageOne for a group's four particles; the lanes whose time ran out, as bits.
template <bool kTurnsWithVelocity>
[[gnu::always_inline]] inline int ageFour(const Group& g, const Frame& frame) {
    using C = Columns;
    const __m128 step = frame.step, zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 life = _mm_sub_ps(g.load(C::TimeToLive), step);
    g.store(C::TimeToLive, life);
    auto fade = [&](C::Field channel, C::Field perSecond) {
        const __m128 moved = _mm_add_ps(g.load(channel), _mm_mul_ps(g.load(perSecond), step));
        // maxps(0, v) is std::clamp's v < 0 ? 0 : v and minps(1, m) its 1 < m ? 1 : m, NaN
        // and -0 included.
        g.store(channel, _mm_min_ps(one, _mm_max_ps(zero, moved)));
    };
    fade(C::Red, C::RedPerSecond);
    fade(C::Green, C::GreenPerSecond);
    fade(C::Blue, C::BluePerSecond);
    fade(C::Alpha, C::AlphaPerSecond);
    // maxps(v, 0) is std::max(0, v): v when 0 < v, else +0 (NaN and -0 too).
    const __m128 size = _mm_add_ps(g.load(C::Size), _mm_mul_ps(g.load(C::SizePerSecond), step));
    g.store(C::Size, _mm_max_ps(size, zero));
    if constexpr (!kTurnsWithVelocity) {
        g.store(C::Rotation,
                _mm_add_ps(g.load(C::Rotation), _mm_mul_ps(g.load(C::RotationPerSecond), step)));
    }
    return _mm_movemask_ps(_mm_cmple_ps(life, zero));
}

// Out of line, so that the groups that move four at once need no stack frame.
template <ParticleMotion kMotion, bool kTurnsWithVelocity>
[[gnu::noinline]] void moveEach(float* group, size_t count, Vec2 gravity, float dt) {
    for (size_t lane = 0; lane < count; ++lane)
        moveOne<kMotion, kTurnsWithVelocity>(Lane{group, lane}, gravity, dt);
}

// One frame of a group (all four lanes are worked; the caller ignores those past the last
// particle); the lanes whose time ran out.
template <ParticleMotion kMotion, bool kTurnsWithVelocity>
[[gnu::always_inline]] inline int stepFour(float* group, size_t count, const Frame& frame) {
    constexpr bool kInFours = !kTurnsWithVelocity && (kMotion == ParticleMotion::RadialOnly ||
                                                      kMotion == ParticleMotion::GravityOnly);
    bool moved = false;
    if constexpr (kInFours) moved = moveFour<kMotion>(Group{group}, frame);
    if (!moved) moveEach<kMotion, kTurnsWithVelocity>(group, count, frame.gravity, frame.dt);
    return ageFour<kTurnsWithVelocity>(Group{group}, frame);
}

#endif

}  // namespace

template <ParticleMotion kMotion, bool kTurnsWithVelocity>
size_t stepEachParticle(ParticleColumns& particles, Vec2 gravity, float dt) {
    size_t firstDead = particles.size();
    for (size_t i = 0; i < particles.size(); ++i) {
        const Lane p{particles.group(i / 4), i % 4};
        moveOne<kMotion, kTurnsWithVelocity>(p, gravity, dt);
        if (ageOne<kTurnsWithVelocity>(p, dt) && firstDead == particles.size()) firstDead = i;
    }
    return firstDead;
}

template <ParticleMotion kMotion, bool kTurnsWithVelocity>
size_t stepParticles(ParticleColumns& particles, Vec2 gravity, float dt) {
#if defined(__SSE__)
    const size_t count = particles.size(), whole = count / 4;
    const Frame frame(gravity, dt);
    float* group = particles.group(0);
    size_t firstDead = count;
    for (size_t k = 0; k < whole; ++k, group += Columns::kGroupFloats) {
        const int died = stepFour<kMotion, kTurnsWithVelocity>(group, 4, frame);
        if (died && firstDead == count) firstDead = k * 4 + size_t(__builtin_ctz(unsigned(died)));
    }
    if (const size_t rest = count % 4) {
        // Lanes past the last particle are worked too, but their deaths do not count.
        const int died =
            stepFour<kMotion, kTurnsWithVelocity>(group, rest, frame) & ((1 << rest) - 1);
        if (died && firstDead == count)
            firstDead = whole * 4 + size_t(__builtin_ctz(unsigned(died)));
    }
    return firstDead;
#else
    return stepEachParticle<kMotion, kTurnsWithVelocity>(particles, gravity, dt);
#endif
}

#define QUORBLY_PARTICLE_STEPS(motion, turns)                                       \
    template size_t stepEachParticle<motion, turns>(ParticleColumns&, Vec2, float); \
    template size_t stepParticles<motion, turns>(ParticleColumns&, Vec2, float);
QUORBLY_PARTICLE_STEPS(ParticleMotion::Radius, false)
QUORBLY_PARTICLE_STEPS(ParticleMotion::Gravity, false)
QUORBLY_PARTICLE_STEPS(ParticleMotion::Gravity, true)
QUORBLY_PARTICLE_STEPS(ParticleMotion::RadialOnly, false)
QUORBLY_PARTICLE_STEPS(ParticleMotion::RadialOnly, true)
QUORBLY_PARTICLE_STEPS(ParticleMotion::GravityOnly, false)
QUORBLY_PARTICLE_STEPS(ParticleMotion::GravityOnly, true)
#undef QUORBLY_PARTICLE_STEPS

}  // namespace engine
