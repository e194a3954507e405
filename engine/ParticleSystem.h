#pragma once
// Particle systems from Particle Designer style property lists (gravity and radius modes).
// Particles live in world space: once emitted they stay where they were born even when the node
// moves, while new ones come from wherever the node now is. Hide a system with setVisible: a
// hidden system is held, neither emitting nor moving its particles, until it is shown again.
// Emission rate is maxParticles / particleLifespan per second.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/ParticleColumns.h"
#include "engine/Renderer.h"
#include "engine/Value.h"

namespace engine {

class ParticleSystem : public Node {
public:
    /// From "particle/name.plist"; a missing or malformed file gives a system that emits nothing
    /// and a log line.
    static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
    explicit ParticleSystem(const ValueMap& description, const std::string& plistFile);
    ~ParticleSystem() override;

    /// Starts emitting again from the beginning (the duration counts anew).
    void resetSystem();
    /// Stops emitting; living particles finish their lives.
    void stopSystem();
    bool isActive() const;
    size_t particleCount() const;
    /// Replaces the texture the file named (null: plain squares).
    void setTexture(TexturePtr texture) { texture_ = std::move(texture); }
    const TexturePtr& getTexture() const { return texture_; }
    /// Remove the node once the duration has passed and the last particle died.
    void setAutoRemoveOnFinish(bool remove);

    /// Hidden, the system is also paused (unless it already was), so that frames skip it
    /// without calling it; shown, it is resumed.
    void setVisible(bool visible) override;
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
              Color3B color) override;

private:
    struct Config;
    void emit(const AffineTransform& toWorld);
    /// Ages, moves and fades every particle; the ones whose life ran out are dropped.
    void advanceAll(float dt);

    std::unique_ptr<Config> config_;
    ParticleColumns particles_;
    TexturePtr texture_;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    bool pausedWhileHidden_ = false;
};

}  // namespace engine
