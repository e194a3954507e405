/*
 * Turns named shapes from a stage's shape file into Box2D bodies. loadPEBodies chooses the file;
 * the first request for a name makes shapeBody read that body's values and check its polygons, and
 * the result stays in read_ for later requests. getPolygonBody then builds a body from that record
 * in the caller's world. A file must be loaded first, since until then no name is found, and the
 * single instance is shared, so loading another file changes what later callers get.
 */
#include "Physics_PELoader.h"

#include <charconv>
#include <cmath>

#include "engine/CharConv.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PhysicsSprite.h"

using physics::FixtureTag;

Physics_PELoader* Physics_PELoader::getInstance() {
    static Physics_PELoader instance;
    return &instance;
}

void Physics_PELoader::loadPEBodies(const std::string& path) {
    path_ = path;
    auto file = engine::Director::instance().fileUtils().getSharedValueMapFromFile(path);
    // The same map pointer back means the same parsed file, so the bodies already read stay valid.
    // A different map makes them stale. bodies_ points into the map, which file_ keeps alive.
    if (file != file_) {
        file_ = std::move(file);
        read_.clear();
    }
    // An empty map to point at when the file has no "bodies" entry, so that lookups miss instead
    // of meeting a null pointer.
    static const engine::ValueMap kNone;
    auto bodies = file_->find("bodies");
    bodies_ = bodies == file_->end() ? &kNone : &bodies->second.asDict();
    if (bodies_->empty()) engine::logError("shape file %s holds no bodies", path.c_str());
}

// Null covers three cases: nothing loaded, an unknown name and an empty fixture list. Further
// fixtures of a body are not looked at. The pointer leads into file_ and ends with it.
const engine::Value* Physics_PELoader::firstFixture(const std::string& name) const {
    if (!bodies_) return nullptr;
    auto body = bodies_->find(name);
    if (body == bodies_->end()) return nullptr;
    const engine::ValueVector& fixtures = body->second["fixtures"].asArray();
    return fixtures.empty() ? nullptr : &fixtures.front();
}

bool Physics_PELoader::hasBody(const std::string& name) const {
    return firstFixture(name) != nullptr;
}

namespace {
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole text must be one finite number: " 12.5 " and "+12.5" both give 12.5, while "12a"
// leaves a character unread and gives nullopt.
std::optional<float> readFloat(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    auto [end, error] = engine::fromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Text counts as true in exactly three spellings, so "True" or "yes" reads as false; other value
// types go by their own conversion.
bool readSensorFlag(const engine::Value& value) {
    if (value.type() == engine::Value::Type::String) {
        std::string text = value.asString();
        return text == "true" || text == "YES" || text == "1";
    }
    return value.asBool();
}

float cross(b2Vec2 a, b2Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

struct KindValues {
    FixtureTag tag;
    b2BodyType type;
    float linearDamping;
    float angularDamping;
};

// Kinds 1, 2, 3 and 9 replace the caller's tag with their own, the others keep it. Kind 5 gives
// the caller's tag with damping 20 and 10. Codes without a case, such as 7 and -1, take the
// default.
KindValues kindValues(int kind, FixtureTag callerTag) {
    switch (kind) {
        case 0:
            return {callerTag, b2_staticBody, 0, 0};
        case 1:
            return {FixtureTag::Water, b2_dynamicBody, 0, 0};
        case 2:
            return {FixtureTag::Grass, b2_dynamicBody, 0, 0};
        case 3:
            return {FixtureTag::Crack, b2_dynamicBody, 0, 0};
        case 4:
            return {callerTag, b2_dynamicBody, 5, 5};
        case 5:
            return {callerTag, b2_dynamicBody, 20, 10};
        case 6:
            return {callerTag, b2_dynamicBody, 10, 5};
        case 8:
            return {callerTag, b2_dynamicBody, 5, 10};
        case 9:
            return {FixtureTag::SpeedPad, b2_dynamicBody, 0, 0};
        default:
            return {callerTag, b2_dynamicBody, 0, 0};
    }
}
}  // namespace

// Text from the third character up to the comma is x; after the comma, less the last two
// characters, is y.
std::optional<b2Vec2> Physics_PELoader::parsePoint(const std::string& text) {
    size_t comma = text.find(',');
    // These bounds keep both substr lengths from wrapping below zero. For "{ 64,-32 }" the comma
    // is at 4 and the size is 10, so x is the 2 characters from 2, "64", and y the 3 characters
    // from 5, "-32".
    if (comma == std::string::npos || comma < 2 || text.size() < comma + 3) return std::nullopt;
    auto x = readFloat(std::string_view(text).substr(2, comma - 2));
    auto y = readFloat(std::string_view(text).substr(comma + 1, text.size() - comma - 3));
    if (!x || !y) return std::nullopt;
    return b2Vec2(*x / physics::kPointsPerMetre, *y / physics::kPointsPerMetre);
}

// Mirrors what b2PolygonShape::Set needs: 3 to 8 points that stay distinct after welding,
// a hull of at least three corners with edges of some length and a positive area.
bool Physics_PELoader::isValidPolygon(const std::vector<b2Vec2>& vertices) {
    if (vertices.size() < 3 || vertices.size() > size_t(b2_maxPolygonVertices)) return false;
    std::vector<b2Vec2> points;
    const float weld = 0.5f * b2_linearSlop;
    for (b2Vec2 v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        bool unique = true;
        for (b2Vec2 p : points) unique = unique && b2DistanceSquared(v, p) >= weld * weld;
        if (unique) points.push_back(v);
    }
    if (points.size() < 3) return false;
    size_t first = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        // The rightmost point, the lowest one on a tie, is certain to be a hull corner, so the
        // wrap can start and end there.
        if (points[i].x > points[first].x ||
            (points[i].x == points[first].x && points[i].y < points[first].y)) {
            first = i;
        }
    }
    std::vector<b2Vec2> hull;
    size_t current = first;
    do {
        // Rounding could keep the wrap from coming back to its start; a hull cannot have more
        // corners than there are points, so the loop gives up here.
        if (hull.size() >= points.size()) return false;
        hull.push_back(points[current]);
        size_t next = 0;
        for (size_t j = 1; j < points.size(); ++j) {
            if (next == current) {
                next = j;
                continue;
            }
            b2Vec2 r = points[next] - points[current];
            b2Vec2 v = points[j] - points[current];
            float c = cross(r, v);
            // A negative cross product puts j to the right of the line to next, so j is the outer
            // choice and the hull runs counterclockwise. Of points on one line the farthest wins,
            // which drops those between.
            if (c < 0 || (c == 0 && v.LengthSquared() > r.LengthSquared())) next = j;
        }
        current = next;
    } while (current != first);
    if (hull.size() < 3) return false;
    float twiceArea = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        b2Vec2 edge = hull[(i + 1) % hull.size()] - hull[i];
        if (edge.LengthSquared() <= 4 * b2_epsilon * b2_epsilon) return false;
        // Shoelace sum. The unit square starting at (1, 0) adds 1 + 1 + 0 + 0 = 2, an area of 1.
        twiceArea += cross(hull[i], hull[(i + 1) % hull.size()]);
    }
    // Keep well clear of Box2D's own area assertion.
    return 0.5f * twiceArea > 1000 * b2_epsilon;
}

const Physics_PELoader::ShapeBody* Physics_PELoader::shapeBody(const std::string& name) const {
    // Pointers to map elements survive later insertions, so the result holds until loadPEBodies
    // clears read_. Names that are not found are not remembered.
    if (auto known = read_.find(name); known != read_.end()) return &known->second;
    const engine::Value* fixture = firstFixture(name);
    if (!fixture) return nullptr;
    ShapeBody body;
    // A kind code outside int's range is no kind of ours; converting it would be undefined.
    const double code = (*fixture)["id"].asDouble();
    // The cast cuts off the fraction, so 2.9 becomes kind 2. A code that is not finite or does not
    // fit becomes -1, which kindValues treats as a plain dynamic body.
    body.id = std::isfinite(code) && code > -2147483649.0 && code < 2147483648.0 ? int(code) : -1;
    body.density = (*fixture)["density"].asFloat();
    body.friction = (*fixture)["friction"].asFloat();
    body.restitution = (*fixture)["restitution"].asFloat();
    body.sensor = readSensorFlag((*fixture)["isSensor"]);
    int polygonIndex = 0;
    for (const engine::Value& polygon : (*fixture)["polygons"].asArray()) {
        std::vector<b2Vec2> vertices;
        bool readable = true;
        for (const engine::Value& text : polygon.asArray()) {
            auto vertex = parsePoint(text.asString());
            // One unreadable point rejects the whole polygon; dropping just that point would
            // quietly change the shape.
            readable = readable && vertex.has_value();
            if (vertex) vertices.push_back(*vertex);
        }
        if (readable && isValidPolygon(vertices)) {
            body.polygons.push_back(std::move(vertices));
        } else {
            body.skipped.emplace_back(polygonIndex, polygon.asArray().size());
        }
        ++polygonIndex;
    }
    return &read_.emplace(name, std::move(body)).first->second;
}

b2Body* Physics_PELoader::getPolygonBody(b2World* world, engine::PhysicsSprite* sprite,
                                         const std::string& name, engine::Vec2 point,
                                         FixtureTag tag, int* kind) const {
    const ShapeBody* shape = shapeBody(name);
    if (!shape) {
        engine::logError("shape file %s has no body \"%s\"", path_.c_str(), name.c_str());
        return nullptr;
    }
    const int id = shape->id;
    KindValues values = kindValues(id, tag);

    b2BodyDef def;
    def.type = id == 0 ? b2_staticBody : b2_dynamicBody;
    def.position = physics::toMetres(point);
    b2Body* body = world->CreateBody(&def);
    if (sprite) physics::setBodyActor(body, sprite);

    for (const auto& [index, points] : shape->skipped) {
        // The list is kept with the body, so the message comes again with every body built from
        // this shape.
        engine::logError(
            "shape file %s: body \"%s\" polygon %d skipped (%zu points, not a "
            "usable convex polygon)",
            path_.c_str(), name.c_str(), index, points);
    }
    b2FixtureDef fixtureDef;
    fixtureDef.density = shape->density;
    fixtureDef.friction = shape->friction;
    fixtureDef.restitution = shape->restitution;
    fixtureDef.isSensor = shape->sensor;
    for (const auto& vertices : shape->polygons) {
        b2PolygonShape polygon;
        polygon.Set(vertices.data(), int32(vertices.size()));
        // CreateFixture copies the shape, so the local polygon may end with the loop pass.
        fixtureDef.shape = &polygon;
        physics::setFixtureTag(body->CreateFixture(&fixtureDef), values.tag);
    }
    // A body without fixtures would collide with nothing, so it is destroyed and the caller gets
    // null, with *kind left as it was.
    if (!body->GetFixtureList()) {
        engine::logError("shape file %s: body \"%s\" has no usable polygon; left out",
                         path_.c_str(), name.c_str());
        world->DestroyBody(body);
        return nullptr;
    }
    // Kind 7 gets its fixtures as a dynamic body and is made static afterwards; SetType then
    // recomputes its mass to zero, and damping would have no effect on it.
    if (id == 7) {
        body->SetType(b2_staticBody);
    } else {
        body->SetLinearDamping(values.linearDamping);
        body->SetAngularDamping(values.angularDamping);
    }
    if (kind) *kind = id;
    return body;
}
