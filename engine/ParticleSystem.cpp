#include "engine/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/Color4F.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine {

namespace {

constexpr int kGlOne = 1;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// One step of a particle with only a radial acceleration and gravity: direction = offset /
// |offset|, velocity += (direction x radial + gravity) x dt, offset += velocity x dt. False,
// with nothing changed, when |offset| is infinite: the direction would be NaN, which the left-out
// tangential term would have carried.
bool moveRadially(Vec2& offset, Vec2& velocity, float radialAcceleration, Vec2 gravity, float dt) {
#if defined(__SSE__)
    // x and y side by side in the two low lanes, with the same operations as the plain code.
    auto load = [](const Vec2& v) {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v));
    };
    const __m128 place = load(offset);
    const __m128 squares = _mm_mul_ps(place, place);
    const __m128 distance =
        _mm_sqrt_ss(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1))));
    const float length = _mm_cvtss_f32(distance);
    if (!(length < std::numeric_limits<float>::infinity())) return false;
    __m128 direction = _mm_setzero_ps();
    if (length > 0) direction = _mm_div_ps(place, _mm_shuffle_ps(distance, distance, 0));
    const __m128 step = _mm_set1_ps(dt);
    const __m128 acceleration =
        _mm_add_ps(_mm_mul_ps(direction, _mm_set1_ps(radialAcceleration)), load(gravity));
    const __m128 speed = _mm_add_ps(load(velocity), _mm_mul_ps(acceleration, step));
    _mm_storel_pi(reinterpret_cast<__m64*>(&velocity), speed);
    _mm_storel_pi(reinterpret_cast<__m64*>(&offset), _mm_add_ps(place, _mm_mul_ps(speed, step)));
#else
    const float length = offset.length();
    if (!(length < std::numeric_limits<float>::infinity())) return false;
    Vec2 direction;
    if (length > 0) direction = offset / length;
    velocity += (direction * radialAcceleration + gravity) * dt;
    offset += velocity * dt;
#endif
    return true;
}

// A particle's size and rotation side by side, so that a step grows and turns it in one go.
struct Shape {
    float size = 0, rotation = 0;
};

// size = max(0, size + sizePerSecond x dt), rotation += rotationPerSecond x dt.
void growAndTurn(Shape& shape, const Shape& perSecond, float dt) {
#if defined(__SSE__)
    static_assert(sizeof(Shape) == sizeof(__m64));
    auto load = [](const Shape& pair) {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pair));
    };
    const __m128 moved = _mm_add_ps(load(shape), _mm_mul_ps(load(perSecond), _mm_set1_ps(dt)));
    // maxss(v, 0) is std::max(0, v): v when 0 < v, else 0; the rotation lane passes through.
    _mm_storel_pi(reinterpret_cast<__m64*>(&shape), _mm_max_ss(moved, _mm_setzero_ps()));
#else
    shape.size = std::max(0.0f, shape.size + perSecond.size * dt);
    shape.rotation += perSecond.rotation * dt;
#endif
}

bool isFiniteAndNotMinusZero(float v) {
    return std::isfinite(v) && !(v == 0 && std::signbit(v));
}

Color4F readColor(const ValueMap& d, const std::string& prefix, const std::string& suffix) {
    auto key = [&](const char* channel) {
        auto it = d.find(prefix + channel + suffix);
        return it == d.end() ? 0.0f : it->second.asFloat();
    };
    return {key("Red"), key("Green"), key("Blue"), key("Alpha")};
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Embedded data is wrapped over many lines in the plist; white space is skipped.
ByteBuffer decodeBase64(const std::string& text) {
    ByteBuffer out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        const int value = base64Value(c);
        if (value < 0) continue;
        bits = (bits << 6) | unsigned(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(uint8_t((bits >> count) & 0xFF));
        }
    }
    return out;
}

// gzip or zlib streams are inflated; anything else is taken to be the image itself.
ByteBuffer inflateIfCompressed(const ByteBuffer& data) {
    const bool gzip = data.size() > 2 && data[0] == 0x1F && data[1] == 0x8B;
    const bool zlib =
        data.size() > 2 && (data[0] & 0x0F) == 8 && ((data[0] << 8) | data[1]) % 31 == 0;
    if (!gzip && !zlib) return data;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return {};
    ByteBuffer out;
    uint8_t chunk[16384];
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : ByteBuffer{};
}

}  // namespace

enum class ParticleSystem::Motion : uint8_t {
    Radius,
    Gravity,      // every term
    RadialOnly,   // no tangential acceleration
    GravityOnly,  // neither radial nor tangential acceleration
};

struct ParticleSystem::Config {
    explicit Config(const ValueMap& d) : values(&d) {
        maxParticles = std::max(0, number("maxParticles").asInt());
        duration = number("duration").asFloat(-1);
        angle = number("angle").asFloat();
        angleVariance = number("angleVariance").asFloat();
        lifespan = number("particleLifespan").asFloat();
        lifespanVariance = number("particleLifespanVariance").asFloat();
        startColor = readColor(d, "startColor", "");
        startColorVariance = readColor(d, "startColorVariance", "");
        finishColor = readColor(d, "finishColor", "");
        finishColorVariance = readColor(d, "finishColorVariance", "");
        startSize = number("startParticleSize").asFloat();
        startSizeVariance = number("startParticleSizeVariance").asFloat();
        finishSize = number("finishParticleSize").asFloat(-1);
        finishSizeVariance = number("finishParticleSizeVariance").asFloat();
        rotationStart = number("rotationStart").asFloat();
        rotationStartVariance = number("rotationStartVariance").asFloat();
        rotationEnd = number("rotationEnd").asFloat();
        rotationEndVariance = number("rotationEndVariance").asFloat();
        sourcePosition = {number("sourcePositionx").asFloat(), number("sourcePositiony").asFloat()};
        sourcePositionVariance = {number("sourcePositionVariancex").asFloat(),
                                  number("sourcePositionVariancey").asFloat()};
        // Only the destination factor tells normal (771) from additive (1) drawing.
        const int destination = number("blendFuncDestination").asInt(771);
        blend = destination == kGlOne ? BlendMode::Additive : BlendMode::Normal;
        radiusMode = number("emitterType").asInt() == 1;

        gravity = {number("gravityx").asFloat(), number("gravityy").asFloat()};
        speed = number("speed").asFloat();
        speedVariance = number("speedVariance").asFloat();
        radialAcceleration = number("radialAcceleration").asFloat();
        radialAccelVariance = number("radialAccelVariance").asFloat();
        tangentialAcceleration = number("tangentialAcceleration").asFloat();
        tangentialAccelVariance = number("tangentialAccelVariance").asFloat();
        rotationIsDir = number("rotationIsDir").asBool();

        maxRadius = number("maxRadius").asFloat();
        maxRadiusVariance = number("maxRadiusVariance").asFloat();
        minRadius = number("minRadius").asFloat();
        rotatePerSecond = number("rotatePerSecond").asFloat();
        rotatePerSecondVariance = number("rotatePerSecondVariance").asFloat();
        motion = motionFor();
    }

    // An acceleration term whose value and variance are both zero is a signed zero for every
    // particle, and a signed zero added before a finite gravity that is not -0 changes nothing
    // (as long as the particle's direction is finite, which advanceAll checks).
    Motion motionFor() const {
        if (radiusMode) return Motion::Radius;
        auto alwaysZero = [](float value, float variance) { return value == 0 && variance == 0; };
        if (!isFiniteAndNotMinusZero(gravity.x) || !isFiniteAndNotMinusZero(gravity.y) ||
            !alwaysZero(tangentialAcceleration, tangentialAccelVariance)) {
            return Motion::Gravity;
        }
        return alwaysZero(radialAcceleration, radialAccelVariance) ? Motion::GravityOnly
                                                                   : Motion::RadialOnly;
    }

    const Value& number(const std::string& key) const {
        static const Value kMissing;
        if (!values) return kMissing;
        auto it = values->find(key);
        return it == values->end() ? kMissing : it->second;
    }

    /// maxParticles / lifespan. Files that give no lifespan but a variance still have particles
    /// that live (the variance's positive side): then the mean of max(0, life) takes its place,
    /// which keeps about maxParticles alive, as the plain rule does.
    float emissionRate() const {
        if (lifespan > 0) return float(maxParticles) / lifespan;
        const float spread = std::fabs(lifespanVariance);
        const float longest = lifespan + spread;
        if (longest <= 0) return 0;
        const float meanLife = longest * longest / (4 * spread);
        return float(maxParticles) / meanLife;
    }

    /// value + variance x uniform(-1, 1)
    float vary(float value, float variance) { return value + variance * spread(random); }

    const ValueMap* values;  // the description, only while the system is being made
    int maxParticles = 0;
    float duration = -1;
    float angle = 0, angleVariance = 0;
    float lifespan = 0, lifespanVariance = 0;
    Color4F startColor, startColorVariance, finishColor, finishColorVariance;
    float startSize = 0, startSizeVariance = 0, finishSize = -1, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    Vec2 sourcePosition, sourcePositionVariance;
    BlendMode blend = BlendMode::Normal;
    bool radiusMode = false;

    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;
    bool rotationIsDir = false;

    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    Motion motion = Motion::Gravity;

    // A fixed seed keeps every run (and every screenshot) the same.
    std::minstd_rand random{20240607u};
    std::uniform_real_distribution<float> spread{-1.0f, 1.0f};
};

struct ParticleSystem::Particle {
    Vec2 origin;    // where the emitter was at birth (world points)
    Vec2 offset;    // position relative to origin
    Vec2 velocity;  // gravity mode
    float radialAcceleration = 0;
    float tangentialAcceleration = 0;
    float angle = 0;             // radius mode, radians
    float degreesPerSecond = 0;  // radius mode, radians per second
    float radius = 0;
    float radiusPerSecond = 0;
    Color4F color, colorPerSecond;
    Shape shape, shapePerSecond;
    float timeToLive = 0;
};

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    // Boards are rebuilt often (retries, solver trials): the file is parsed once.
    auto description = Director::instance().fileUtils().getSharedValueMapFromFile(plistFile);
    if (description->empty())
        logError("particle file '%s' is missing or unusable", plistFile.c_str());
    return std::make_shared<ParticleSystem>(*description, plistFile);
}

ParticleSystem::ParticleSystem(const ValueMap& description, const std::string& plistFile)
    : config_(std::make_unique<Config>(description)) {
    setPosition(config_->sourcePosition);
    setAnchorPoint({0.5f, 0.5f});
    particles_.reserve(size_t(config_->maxParticles));
    active_ = config_->maxParticles > 0;
    if (active_ && config_->emissionRate() <= 0) {
        logWarning("particle file '%s': particleLifespan %g with variance %g lets no particle live",
                   plistFile.c_str(), config_->lifespan, config_->lifespanVariance);
    }

    const std::string name = config_->number("textureFileName").asString();
    auto& files = Director::instance().fileUtils();
    auto& textures = Director::instance().textureCache();
    const std::filesystem::path besidePlist = std::filesystem::path(plistFile).parent_path() / name;
    if (!name.empty()) {
        for (const std::string& candidate : {besidePlist.string(), name}) {
            if (files.isFileExist(candidate)) {
                texture_ = textures.addImage(candidate);
                if (texture_) break;
            }
        }
    }
    const Value& embedded = config_->number("textureImageData");
    if (!texture_ && !embedded.isNull()) {
        const std::string key = plistFile + "#textureImageData";
        texture_ = textures.getTextureForKey(key);
        if (!texture_) {
            ByteBuffer packed = embedded.type() == Value::Type::Data
                                    ? embedded.asData()
                                    : decodeBase64(embedded.asString());
            texture_ = Texture::fromEncoded(inflateIfCompressed(packed), key);
            if (texture_) textures.addTexture(key, texture_);
        }
    }
    if (!texture_ && (!name.empty() || !embedded.isNull())) {
        logWarning("particle file '%s': no usable texture, drawing plain squares",
                   plistFile.c_str());
    }
    config_->values = nullptr;
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::resetSystem() {
    active_ = config_->maxParticles > 0;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_->duration;
    emitCounter_ = 0;
}

bool ParticleSystem::isActive() const {
    return active_;
}
size_t ParticleSystem::particleCount() const {
    return particles_.size();
}
void ParticleSystem::setAutoRemoveOnFinish(bool remove) {
    autoRemove_ = remove;
}

void ParticleSystem::setVisible(bool visible) {
    Node::setVisible(visible);
    if (!visible && !isPaused()) {
        pause();
        pausedWhileHidden_ = true;
    } else if (visible && pausedWhileHidden_) {
        pausedWhileHidden_ = false;
        resume();
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    // Hidden, a system is held where it is: every show of one restarts it, and the board keeps
    // two of them hidden through every shot.
    if (!isVisible()) return;
    Config& c = *config_;
    const float rate = c.emissionRate();
    if (active_ && rate > 0) {
        const float interval = 1.0f / rate;
        if (particles_.size() < size_t(c.maxParticles)) emitCounter_ += dt;
        if (particles_.size() < size_t(c.maxParticles) && emitCounter_ > interval) {
            const AffineTransform toWorld = nodeToWorldTransform();
            do {
                emit(toWorld);
                emitCounter_ -= interval;
            } while (particles_.size() < size_t(c.maxParticles) && emitCounter_ > interval);
        }
        elapsed_ += dt;
        if (c.duration >= 0 && elapsed_ > c.duration) stopSystem();
    }

    // Both choices are made once per frame, not once per particle.
    const bool turns = c.rotationIsDir;
    switch (c.motion) {
        case Motion::Radius:
            advanceAll<Motion::Radius, false>(dt);
            break;
        case Motion::Gravity:
            turns ? advanceAll<Motion::Gravity, true>(dt) : advanceAll<Motion::Gravity, false>(dt);
            break;
        case Motion::RadialOnly:
            turns ? advanceAll<Motion::RadialOnly, true>(dt)
                  : advanceAll<Motion::RadialOnly, false>(dt);
            break;
        case Motion::GravityOnly:
            turns ? advanceAll<Motion::GravityOnly, true>(dt)
                  : advanceAll<Motion::GravityOnly, false>(dt);
            break;
    }

    if (autoRemove_ && !active_ && particles_.empty() && getParent()) {
        auto keepAlive = self();
        removeFromParent();
    }
}

void ParticleSystem::emit(const AffineTransform& toWorld) {
    Config& c = *config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.vary(c.lifespan, c.lifespanVariance));
    if (p.timeToLive <= 0) return;
    const float life = p.timeToLive;

    const Vec2 localStart(c.vary(0, c.sourcePositionVariance.x),
                          c.vary(0, c.sourcePositionVariance.y));
    p.origin = toWorld.apply({0, 0});
    p.offset = toWorld.apply(localStart) - p.origin;

    auto varyColor = [&](const Color4F& value, const Color4F& variance) {
        return Color4F{clamp01(c.vary(value.r, variance.r)), clamp01(c.vary(value.g, variance.g)),
                       clamp01(c.vary(value.b, variance.b)), clamp01(c.vary(value.a, variance.a))};
    };
    p.color = varyColor(c.startColor, c.startColorVariance);
    const Color4F finish = varyColor(c.finishColor, c.finishColorVariance);
    p.colorPerSecond = (finish - p.color) * (1.0f / life);

    p.shape.size = std::max(0.0f, c.vary(c.startSize, c.startSizeVariance));
    const float finishSize = c.finishSize < 0
                                 ? p.shape.size
                                 : std::max(0.0f, c.vary(c.finishSize, c.finishSizeVariance));
    p.shapePerSecond.size = (finishSize - p.shape.size) / life;

    p.shape.rotation = c.vary(c.rotationStart, c.rotationStartVariance);
    p.shapePerSecond.rotation =
        (c.vary(c.rotationEnd, c.rotationEndVariance) - p.shape.rotation) / life;

    const float angle = degreesToRadians(c.vary(c.angle, c.angleVariance));
    if (c.radiusMode) {
        p.radius = c.vary(c.maxRadius, c.maxRadiusVariance);
        p.radiusPerSecond = (c.minRadius - p.radius) / life;
        p.angle = angle;
        p.degreesPerSecond = degreesToRadians(c.vary(c.rotatePerSecond, c.rotatePerSecondVariance));
    } else {
        const float speed = c.vary(c.speed, c.speedVariance);
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAcceleration = c.vary(c.radialAcceleration, c.radialAccelVariance);
        p.tangentialAcceleration = c.vary(c.tangentialAcceleration, c.tangentialAccelVariance);
        if (c.rotationIsDir)
            p.shape.rotation = -radiansToDegrees(std::atan2(p.velocity.y, p.velocity.x));
    }
    particles_.push_back(p);
}

template <ParticleSystem::Motion kMotion, bool kTurnsWithVelocity>
void ParticleSystem::advanceAll(float dt) {
    const Config& c = *config_;
    auto everyTerm = [&c](const Particle& p) {
        Vec2 radial;
        const float distance = p.offset.length();
        if (distance > 0) radial = p.offset / distance;
        const Vec2 tangential(-radial.y, radial.x);
        return radial * p.radialAcceleration + tangential * p.tangentialAcceleration + c.gravity;
    };
    // A particle that dies takes the last one's place, as pop_back would leave them.
    Particle* const particles = particles_.data();
    size_t count = particles_.size();
    for (size_t i = 0; i < count;) {
        Particle& p = particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles[--count];
            continue;
        }
        if constexpr (kMotion == Motion::Radius) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.radiusPerSecond * dt;
            // Radius-mode particles start opposite their angle, as the particle tools preview them.
            p.offset = Vec2(-std::cos(p.angle), -std::sin(p.angle)) * p.radius;
        } else {
            bool moved = false;
            Vec2 acceleration;
            if constexpr (kMotion == Motion::Gravity) {
                acceleration = everyTerm(p);
            } else if constexpr (kMotion == Motion::RadialOnly) {
                moved = moveRadially(p.offset, p.velocity, p.radialAcceleration, c.gravity, dt);
                if (!moved) acceleration = everyTerm(p);
            } else {
                const bool finite = std::isfinite(p.offset.x) && std::isfinite(p.offset.y);
                acceleration = finite ? c.gravity : everyTerm(p);
            }
            if (!moved) {
                p.velocity += acceleration * dt;
                p.offset += p.velocity * dt;
            }
            if constexpr (kTurnsWithVelocity)
                p.shape.rotation = -radiansToDegrees(std::atan2(p.velocity.y, p.velocity.x));
        }
        p.color = fadeClamped(p.color, p.colorPerSecond, dt);
        if constexpr (kTurnsWithVelocity) {
            p.shape.size = std::max(0.0f, p.shape.size + p.shapePerSecond.size * dt);
        } else {
            growAndTurn(p.shape, p.shapePerSecond, dt);
        }
        ++i;
    }
    particles_.resize(count);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
                          Color3B color) {
    if (particles_.empty()) return;
    // Sizes follow the node's world scale; positions are already in world space.
    const float worldScale = std::sqrt(std::abs(toWorld.a * toWorld.d - toWorld.b * toWorld.c));
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(particles_.size() * 4);
    indices.reserve(particles_.size() * 6);
    static constexpr Vec2 kCorners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr Vec2 kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Particle& p : particles_) {
        const Vec2 centre = p.origin + p.offset;
        const float half = p.shape.size * worldScale * 0.5f;
        const float radians = degreesToRadians(-p.shape.rotation);
        const float cosine = std::cos(radians) * half;
        const float sine = std::sin(radians) * half;
        const Color4B tint{uint8_t(std::lround(p.color.r * float(color.r))),
                           uint8_t(std::lround(p.color.g * float(color.g))),
                           uint8_t(std::lround(p.color.b * float(color.b))),
                           uint8_t(std::lround(p.color.a * float(opacity)))};
        const int base = int(vertices.size());
        for (int k = 0; k < 4; ++k) {
            const Vec2 corner = kCorners[k];
            const Vec2 turned(corner.x * cosine - corner.y * sine,
                              corner.x * sine + corner.y * cosine);
            vertices.push_back({centre + turned, kUv[k], tint});
        }
        for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(base + offset);
    }
    renderer.drawTriangles(texture_.get(), vertices.data(), vertices.size(), indices.data(),
                           indices.size(), config_->blend);
}

}  // namespace engine
