/*
 * Turns a property list into an emitter and runs it frame by frame. The description is read once
 * into Config, which also picks the cheapest motion step its values allow, and the texture comes
 * from a named file or from data embedded in the list. Each visible update first emits what the
 * accumulated time allows, then ages and moves all particles, and last may remove the node. emit
 * and the steps share the columns' layout, and emit needs a free slot, which update checks
 * beforehand. draw only reads the columns and builds one batch of quads.
 */
#include "engine/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/Color4F.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

constexpr int kGlOne = 1;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The comparison v == 0 holds for both zeros, so the sign bit is what singles out -0. Infinities
// and NaN fail the first test.
bool isFiniteAndNotMinusZero(float v) {
    return std::isfinite(v) && !(v == 0 && std::signbit(v));
}

// The key is prefix, channel and suffix joined, so startColorVariance and Red make a key that
// begins startColorVarianceRed. A channel that is absent reads as 0, alpha included.
Color4F readColor(const ValueMap& d, const std::string& prefix, const std::string& suffix) {
    auto key = [&](const char* channel) {
        auto it = d.find(prefix + channel + suffix);
        return it == d.end() ? 0.0f : it->second.asFloat();
    };
    return {key("Red"), key("Green"), key("Blue"), key("Alpha")};
}

// Gives the six-bit value of a digit, or -1 for any other character, which the decoder skips.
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
    // bits collects six bits per digit and count says how many of its low bits are still to be
    // written, 12 at most. For "TWFu", T (19) and W (22) give 12 bits: the top eight are 0x4D and
    // four stay. F and u then complete 0x61 and 0x6E.
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        // Padding ends the data; the two or four bits still pending carry no whole byte and are
        // dropped.
        if (c == '=') break;
        const int value = base64Value(c);
        if (value < 0) continue;
        // Older bits run off the top of the unsigned value, which is harmless because just the low
        // count bits are still needed.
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
    // A zlib header has 8 (deflate) in its low nibble, and its two bytes read as a big-endian
    // number divide by 31: 0x789C is 30876, or 31 x 996. A PNG starts with 0x89, whose low nibble
    // is 9, so it passes through unchanged.
    const bool zlib =
        data.size() > 2 && (data[0] & 0x0F) == 8 && ((data[0] << 8) | data[1]) % 31 == 0;
    if (!gzip && !zlib) return data;
    z_stream stream{};
    // 15 is the largest window, and adding 32 makes zlib detect a gzip or zlib header itself, so
    // both kinds share this path.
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
        // The chunk may be only partly filled, so just the bytes written in this round are copied.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Input used up with room left in the chunk means the stream breaks off before its end. A
        // full chunk may still have output waiting, so that case goes round again.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    inflateEnd(&stream);
    // Output counts only when the end of the stream was reached; a damaged or cut-off stream gives
    // an empty buffer, not half an image.
    return status == Z_STREAM_END ? out : ByteBuffer{};
}

}  // namespace

// The description's values in typed form, plus the random source that emit draws from. Apart from
// that source and the values pointer, nothing here changes after construction.
struct ParticleSystem::Config {
    explicit Config(const ValueMap& d) : values(&d) {
        // The count becomes the capacity of the columns through a cast to size_t, where a negative
        // number would turn into a huge one.
        maxParticles = std::max(0, number("maxParticles").asInt());
        // A negative duration sets no time limit: update compares the elapsed time only with
        // durations of 0 or more.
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
        // A negative finish size tells emit to keep each particle at its starting size.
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
        // Must come last, since motionFor reads the mode, gravity and both accelerations set
        // above.
        motion = motionFor();
    }

    // An acceleration term whose value and variance are both zero is a signed zero for every
    // particle, and a signed zero added before a finite gravity that is not -0 changes nothing
    // (as long as the particle's direction is finite, which the step checks).
    ParticleMotion motionFor() const {
        if (radiusMode) return ParticleMotion::Radius;
        auto alwaysZero = [](float value, float variance) { return value == 0 && variance == 0; };
        // Leaving out a zero term is exact only under these conditions: 0 + -0 is 0, while -0
        // alone stays -0. There is no step for tangential acceleration without radial, so any
        // tangential value or variance selects the full one. Radial 5 with tangential 0 gives
        // RadialOnly; radial 0 with tangential 5 gives Gravity.
        if (!isFiniteAndNotMinusZero(gravity.x) || !isFiniteAndNotMinusZero(gravity.y) ||
            !alwaysZero(tangentialAcceleration, tangentialAccelVariance)) {
            return ParticleMotion::Gravity;
        }
        return alwaysZero(radialAcceleration, radialAccelVariance) ? ParticleMotion::GravityOnly
                                                                   : ParticleMotion::RadialOnly;
    }

    const Value& number(const std::string& key) const {
        // Static, so that the reference handed out for an absent key stays valid after the call.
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
        // No draw can be positive here. Past this line the spread is above 0, because lifespan is
        // not, so the division below is sound.
        if (longest <= 0) return 0;
        // Lives are uniform over a range 2 x spread wide, and only the part from 0 to longest
        // counts, so the mean is longest squared / 2 divided by 2 x spread. Lifespan 0 with
        // variance 2 gives 4 / 8 = 0.5 seconds, and 100 particles then need 200 births per second.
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
    ParticleMotion motion = ParticleMotion::Gravity;

    // A fixed seed keeps every run (and every screenshot) the same.
    std::minstd_rand random{20240607u};
    // Each system has its own generator, and each use of vary takes the next number from it.
    // Adding, removing or moving such a call therefore changes the look of everything emitted
    // after it.
    std::uniform_real_distribution<float> spread{-1.0f, 1.0f};
};

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    // Boards are rebuilt often (retries, solver trials): the file is parsed once.
    auto description = Director::instance().fileUtils().getSharedValueMapFromFile(plistFile);
    // The result is still a usable node, not null: with no maxParticles the count is 0 and the
    // system starts inactive.
    if (description->empty())
        logError("particle file '%s' is missing or unusable", plistFile.c_str());
    return std::make_shared<ParticleSystem>(*description, plistFile);
}

// config_ has to be built before particles_, whose capacity comes from it. The order of the
// members in the class decides this, so they must keep their order there.
ParticleSystem::ParticleSystem(const ValueMap& description, const std::string& plistFile)
    : config_(std::make_unique<Config>(description)), particles_(size_t(config_->maxParticles)) {
    setPosition(config_->sourcePosition);
    setAnchorPoint({0.5f, 0.5f});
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
        // The folder of the property list is tried first, then the name as written. A candidate
        // that exists but yields no texture does not end the search.
        for (const std::string& candidate : {besidePlist.string(), name}) {
            if (files.isFileExist(candidate)) {
                texture_ = textures.addImage(candidate);
                if (texture_) break;
            }
        }
    }
    const Value& embedded = config_->number("textureImageData");
    if (!texture_ && !embedded.isNull()) {
        // The key is built from the list's path, so further systems from the same file find the
        // texture in the cache and skip decoding.
        const std::string key = plistFile + "#textureImageData";
        texture_ = textures.getTextureForKey(key);
        if (!texture_) {
            // The image may be stored as raw data or as base64 text; both then go through the same
            // inflating step.
            ByteBuffer packed = embedded.type() == Value::Type::Data
                                    ? embedded.asData()
                                    : decodeBase64(embedded.asString());
            texture_ = Texture::fromEncoded(inflateIfCompressed(packed), key);
            if (texture_) textures.addTexture(key, texture_);
        }
    }
    // A description that names no texture and embeds none gets its plain squares without a
    // warning.
    if (!texture_ && (!name.empty() || !embedded.isNull())) {
        logWarning("particle file '%s': no usable texture, drawing plain squares",
                   plistFile.c_str());
    }
    // The map belongs to the caller and may be gone after construction. From here on number()
    // answers every key with the missing value, so anything needed from the description must be
    // read before this line.
    config_->values = nullptr;
}

// Defined here because destroying the unique_ptr needs the complete Config, which the header only
// declares.
ParticleSystem::~ParticleSystem() = default;

// Living particles vanish at once. The random source is not seeded again, so a restarted run
// continues the sequence instead of repeating the first one.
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

// The flag records that hiding caused the pause. A system that was already paused when hidden
// leaves it unset and so stays paused when shown. Hiding twice is harmless, as the second call
// finds the system paused and keeps the flag.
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
        // Time spent with every slot taken is not saved up, so slots that come free later are not
        // refilled in a burst for it.
        if (particles_.size() < particles_.capacity()) emitCounter_ += dt;
        if (particles_.size() < particles_.capacity() && emitCounter_ > interval) {
            const AffineTransform toWorld = nodeToWorldTransform();
            // Each pass takes one interval off even if emit produced nothing, so the loop ends. At
            // 50 births per second the interval is 0.02: a frame of 0.05 from an empty counter
            // emits twice and carries 0.01 over.
            do {
                emit(toWorld);
                emitCounter_ -= interval;
            } while (particles_.size() < particles_.capacity() && emitCounter_ > interval);
        }
        elapsed_ += dt;
        // Checked after emission, so even with duration 0 a long enough first frame can emit
        // before the system stops.
        if (c.duration >= 0 && elapsed_ > c.duration) stopSystem();
    }

    // Runs whether or not the system still emits, which lets living particles finish after a stop.
    // Particles born in this frame are also moved by the full dt.
    advanceAll(dt);

    // Tested after the step so that the frame in which the last particle dies also removes the
    // node.
    if (autoRemove_ && !active_ && particles_.empty() && getParent()) {
        // The parent may hold the last reference; this one keeps the object alive until update
        // returns.
        auto keepAlive = self();
        removeFromParent();
    }
}

void ParticleSystem::emit(const AffineTransform& toWorld) {
    using C = ParticleColumns;
    Config& c = *config_;
    // Drawn first because every rate below divides by it. A life of 0 or less leaves before the
    // slot is counted, so the slot stays free.
    const float life = std::max(0.0f, c.vary(c.lifespan, c.lifespanVariance));
    if (life <= 0) return;
    // Written straight into the next free slot, every field of it.
    float* const fields = particles_.fieldsOf(particles_.size());
    // A particle's fields lie four floats apart. With 25 fields a group is 100 floats, so particle
    // 5 (group 1, lane 1) starts at 101 and its OriginY is at 105.
    auto set = [fields](C::Field field, float value) { fields[field * 4] = value; };
    set(C::TimeToLive, life);

    const Vec2 localStart(c.vary(0, c.sourcePositionVariance.x),
                          c.vary(0, c.sourcePositionVariance.y));
    const Vec2 origin = toWorld.apply({0, 0});
    // Subtracting the origin removes the node's translation and keeps its turn and scale: at world
    // scale 2 without rotation, a local (3, 4) becomes (6, 8). The source position itself is not
    // added, since the constructor made it the node's position.
    const Vec2 offset = toWorld.apply(localStart) - origin;
    set(C::OriginX, origin.x);
    set(C::OriginY, origin.y);
    set(C::OffsetX, offset.x);
    set(C::OffsetY, offset.y);

    auto varyColor = [&](const Color4F& value, const Color4F& variance) {
        return Color4F{clamp01(c.vary(value.r, variance.r)), clamp01(c.vary(value.g, variance.g)),
                       clamp01(c.vary(value.b, variance.b)), clamp01(c.vary(value.a, variance.a))};
    };
    const Color4F color = varyColor(c.startColor, c.startColorVariance);
    const Color4F finish = varyColor(c.finishColor, c.finishColorVariance);
    // A linear fade that arrives at the finish colour when the life ends: red from 1 to 0.2 over 2
    // seconds changes by -0.4 per second.
    const Color4F colorPerSecond = (finish - color) * (1.0f / life);
    set(C::Red, color.r);
    set(C::Green, color.g);
    set(C::Blue, color.b);
    set(C::Alpha, color.a);
    set(C::RedPerSecond, colorPerSecond.r);
    set(C::GreenPerSecond, colorPerSecond.g);
    set(C::BluePerSecond, colorPerSecond.b);
    set(C::AlphaPerSecond, colorPerSecond.a);

    const float size = std::max(0.0f, c.vary(c.startSize, c.startSizeVariance));
    // The sign test looks at the configured value, before variance. A varied size that falls below
    // 0 is a real size clipped to 0, not a request to keep the starting one.
    const float finishSize =
        c.finishSize < 0 ? size : std::max(0.0f, c.vary(c.finishSize, c.finishSizeVariance));
    set(C::Size, size);
    set(C::SizePerSecond, (finishSize - size) / life);

    // Not const, because rotationIsDir replaces it below; the turning rate is worked out from the
    // drawn start either way.
    float rotation = c.vary(c.rotationStart, c.rotationStartVariance);
    set(C::RotationPerSecond, (c.vary(c.rotationEnd, c.rotationEndVariance) - rotation) / life);

    // The same draw serves both modes: the starting place on the circle, or the direction of
    // flight.
    const float angle = degreesToRadians(c.vary(c.angle, c.angleVariance));
    if (c.radiusMode) {
        const float radius = c.vary(c.maxRadius, c.maxRadiusVariance);
        set(C::Radius, radius);
        set(C::RadiusPerSecond, (c.minRadius - radius) / life);
        set(C::Angle, angle);
        set(C::AnglePerSecond,
            degreesToRadians(c.vary(c.rotatePerSecond, c.rotatePerSecondVariance)));
        // The slot may still hold an earlier particle's values, so the other mode's fields are
        // cleared instead of left stale.
        for (C::Field unused :
             {C::VelocityX, C::VelocityY, C::RadialAcceleration, C::TangentialAcceleration})
            set(unused, 0);
    } else {
        const float speed = c.vary(c.speed, c.speedVariance);
        // The velocity does not pass through toWorld, so the node's own rotation does not turn the
        // direction of flight.
        const Vec2 velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        set(C::VelocityX, velocity.x);
        set(C::VelocityY, velocity.y);
        set(C::RadialAcceleration, c.vary(c.radialAcceleration, c.radialAccelVariance));
        set(C::TangentialAcceleration, c.vary(c.tangentialAcceleration, c.tangentialAccelVariance));
        // Negated because draw negates Rotation again: a velocity of (0, 100) stores -90 and the
        // quad is turned by +90 degrees, along its flight.
        if (c.rotationIsDir) rotation = -radiansToDegrees(std::atan2(velocity.y, velocity.x));
        for (C::Field unused : {C::Radius, C::RadiusPerSecond, C::Angle, C::AnglePerSecond})
            set(unused, 0);
    }
    set(C::Rotation, rotation);
    // Counted only now that every field is written; until here the slot lies past the end.
    particles_.add();
}

// The steps that leave out terms need a finite gravity that is not -0; motionFor selects them only
// when that holds.
void ParticleSystem::advanceAll(float dt) {
    const Config& c = *config_;
    // Both choices are made once per frame, not once per particle. Radius-mode particles never
    // turn with their velocity.
    const bool turns = c.rotationIsDir;
    size_t firstDead = 0;
    switch (c.motion) {
        case ParticleMotion::Radius:
            firstDead = stepParticles<ParticleMotion::Radius, false>(particles_, c.gravity, dt);
            break;
        case ParticleMotion::Gravity:
            firstDead =
                turns ? stepParticles<ParticleMotion::Gravity, true>(particles_, c.gravity, dt)
                      : stepParticles<ParticleMotion::Gravity, false>(particles_, c.gravity, dt);
            break;
        case ParticleMotion::RadialOnly:
            firstDead =
                turns ? stepParticles<ParticleMotion::RadialOnly, true>(particles_, c.gravity, dt)
                      : stepParticles<ParticleMotion::RadialOnly, false>(particles_, c.gravity, dt);
            break;
        case ParticleMotion::GravityOnly:
            firstDead =
                turns
                    ? stepParticles<ParticleMotion::GravityOnly, true>(particles_, c.gravity, dt)
                    : stepParticles<ParticleMotion::GravityOnly, false>(particles_, c.gravity, dt);
            break;
    }
    // A result equal to the size means that nobody died, and the search for dead particles is
    // skipped.
    if (firstDead < particles_.size()) particles_.dropDead(firstDead);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
                          Color3B color) {
    if (particles_.empty()) return;
    using Columns = ParticleColumns;
    // Sizes follow the node's world scale; positions are already in world space.
    const float worldScale = std::sqrt(std::abs(toWorld.a * toWorld.d - toWorld.b * toWorld.c));
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(particles_.size() * 4);
    indices.reserve(particles_.size() * 6);
    static constexpr Vec2 kCorners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // v runs against y: the corners at y -1 take v 1 and those at y 1 take v 0.
    static constexpr Vec2 kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Columns& particles = particles_;
    for (size_t i = 0; i < particles.size(); ++i) {
        auto field = [&](Columns::Field f) { return particles.at(f, i); };
        const Vec2 centre = Vec2(field(Columns::OriginX), field(Columns::OriginY)) +
                            Vec2(field(Columns::OffsetX), field(Columns::OffsetY));
        const float half = field(Columns::Size) * worldScale * 0.5f;
        const float radians = degreesToRadians(-field(Columns::Rotation));
        // Half the size is folded into the sine and cosine, so turning a corner of the unit square
        // also scales it. With rotation 0 and half 5, corner (1, -1) lands at (5, -5) from the
        // centre.
        const float cosine = std::cos(radians) * half;
        const float sine = std::sin(radians) * half;
        // Fractions scale the node's colour and opacity bytes and are rounded: 0.5 of 255 is 127.5
        // and becomes 128.
        const Color4B tint{uint8_t(std::lround(field(Columns::Red) * float(color.r))),
                           uint8_t(std::lround(field(Columns::Green) * float(color.g))),
                           uint8_t(std::lround(field(Columns::Blue) * float(color.b))),
                           uint8_t(std::lround(field(Columns::Alpha) * float(opacity)))};
        const int base = int(vertices.size());
        for (int k = 0; k < 4; ++k) {
            const Vec2 corner = kCorners[k];
            const Vec2 turned(corner.x * cosine - corner.y * sine,
                              corner.x * sine + corner.y * cosine);
            vertices.push_back({centre + turned, kUv[k], tint});
        }
        // Two triangles share the diagonal from corner 0 to corner 2. For the second particle base
        // is 4, giving 4, 5, 6 and 4, 6, 7.
        for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(base + offset);
    }
    renderer.drawTriangles(texture_.get(), vertices.data(), vertices.size(), indices.data(),
                           indices.size(), config_->blend);
}

}  // namespace engine
