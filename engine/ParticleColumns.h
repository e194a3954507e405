#pragma once
// The living particles of one system in groups of four: each group holds one array of four per
// field instead of one record per particle, so that a frame's step can move four particles at
// once with every field of the group a fixed distance from the group's start.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

/// How a system's particles move; worked out once from the file.
enum class ParticleMotion : uint8_t {
    Radius,       // circling the emitter
    Gravity,      // every term
    RadialOnly,   // no tangential acceleration
    GravityOnly,  // neither radial nor tangential acceleration
};

class ParticleColumns {
public:
    enum Field : uint8_t {
        OriginX,  // where the emitter was at birth (world points)
        OriginY,
        OffsetX,  // position relative to the origin
        OffsetY,
        VelocityX,  // gravity modes
        VelocityY,
        RadialAcceleration,
        TangentialAcceleration,
        Angle,           // radius mode, radians
        AnglePerSecond,  // radius mode, radians per second
        Radius,
        RadiusPerSecond,
        Red,
        Green,
        Blue,
        Alpha,
        RedPerSecond,
        GreenPerSecond,
        BluePerSecond,
        AlphaPerSecond,
        Size,
        Rotation,  // degrees
        SizePerSecond,
        RotationPerSecond,
        TimeToLive,
        kFieldCount
    };

    static constexpr size_t kGroupFloats = size_t(kFieldCount) * 4;

    /// Room for `capacity` particles, in whole groups of four: a step may read and write the
    /// lanes past the last particle.
    explicit ParticleColumns(size_t capacity = 0);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    /// A new particle at the end (its fields hold whatever the slot last held); its index.
    /// Only while size() < capacity().
    size_t add() { return size_++; }

    float& at(Field field, size_t i) { return data_[i / 4 * kGroupFloats + field * 4 + i % 4]; }
    float at(Field field, size_t i) const {
        return data_[i / 4 * kGroupFloats + field * 4 + i % 4];
    }
    /// The group that holds particles 4k to 4k + 3: field f's four lanes start at f x 4.
    float* group(size_t k) { return data_.data() + k * kGroupFloats; }
    /// Particle i's first field; field f is f x 4 floats on.
    float* fieldsOf(size_t i) { return group(i / 4) + i % 4; }

    /// Drops the particles whose time ran out, looking from `from` on: the last one takes a
    /// dead one's place, which is where removing them one by one during the step would have
    /// left them.
    void dropDead(size_t from = 0);

private:
    std::vector<float> data_;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

/// One frame of every particle, one after another: time, motion, fade, size and turn. Gravity
/// must be finite and not -0 for the RadialOnly and GravityOnly motions (they leave out zero
/// terms). Particles whose time ran out stay until dropDead; the first of them is returned
/// (size() when none).
template <ParticleMotion kMotion, bool kTurnsWithVelocity>
size_t stepEachParticle(ParticleColumns& particles, Vec2 gravity, float dt);

/// The same frame with four particles at once where SSE is there: the same operations on each
/// lane in the same order, so every field gets the same bits as stepEachParticle gives it.
template <ParticleMotion kMotion, bool kTurnsWithVelocity>
size_t stepParticles(ParticleColumns& particles, Vec2 gravity, float dt);

}  // namespace engine
