/*
 * Each draw puts two bands round the target, a wide dark one and a narrower bright one over it.
 * The target is held weakly and measured afresh in every draw, so the ring follows its motion and
 * a destroyed target draws nothing. targetBox gives an upright box in world points, roundedOutline
 * grows it into an outline, and drawBand fills the space between two outlines with triangles.
 */
#include "FocusRing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Renderer.h"

namespace {

// Segments per quarter turn, 15 degrees each; with both ends included a corner has 7 points and an
// outline 28.
constexpr int kCornerSteps = 6;
constexpr engine::Color4B kRingColour{255, 214, 64, 255};
constexpr engine::Color4B kShadowColour{40, 24, 12, 200};

// One hidden ancestor is enough to hide the node, so the walk goes on until there is no parent.
bool shownUpToTheRoot(const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The outline of a rounded rectangle grown by `grow`, in a fixed number of points.
std::vector<engine::Vec2> roundedOutline(const engine::Rect& box, float grow) {
    // The growth cancels out of the corner centres, so point i lies at the same angle in every
    // outline of a box. With x 0, width 100 and grow 6 the radius is 16, the centres stand at x 10
    // and 90, and the left edge falls at -6.
    const float radius = FocusRing::kCornerRadius + grow;
    const float left = box.origin.x - grow + radius;
    const float right = box.origin.x + box.size.width + grow - radius;
    const float bottom = box.origin.y - grow + radius;
    const float top = box.origin.y + box.size.height + grow - radius;
    const engine::Vec2 corners[4] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
    std::vector<engine::Vec2> points;
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kCornerSteps; ++step) {
            const float angle = float(M_PI / 2) * (corner + float(step) / kCornerSteps);
            points.push_back(corners[corner] +
                             engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
        }
    }
    return points;
}

void drawBand(engine::Renderer& renderer, const engine::Rect& box, float inner, float outer,
              engine::Color4B colour) {
    const std::vector<engine::Vec2> in = roundedOutline(box, inner);
    const std::vector<engine::Vec2> out = roundedOutline(box, outer);
    std::vector<engine::Vertex> vertices;
    std::vector<int> indices;
    const int count = int(in.size());
    for (int i = 0; i < count; ++i) {
        vertices.push_back({in[i], {}, colour});
        vertices.push_back({out[i], {}, colour});
    }
    for (int i = 0; i < count; ++i) {
        const int a = 2 * i;
        // The modulo joins the last pair back to the first. Inner points have even indices and
        // outer ones odd, so a and b are the inner ends of one segment.
        const int b = 2 * ((i + 1) % count);
        indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
    renderer.drawTriangles(nullptr, vertices.data(), vertices.size(), indices.data(),
                           indices.size(), engine::BlendMode::Normal);
}

}  // namespace

engine::Rect FocusRing::targetBox() const {
    auto target = target_.lock();
    if (!target) return {};
    const engine::Size size = target->getContentSize();
    const engine::Vec2 corners[4] = {target->convertToWorldSpace({0, 0}),
                                     target->convertToWorldSpace({size.width, 0}),
                                     target->convertToWorldSpace({0, size.height}),
                                     target->convertToWorldSpace({size.width, size.height})};
    // A rotated target can have its lowest or highest point at any corner, so all four are
    // compared.
    engine::Vec2 low = corners[0];
    engine::Vec2 high = corners[0];
    for (const engine::Vec2& corner : corners) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// Drawn straight in world points: the ring hangs at the root of the scene.
void FocusRing::draw(engine::Renderer& renderer, const engine::AffineTransform& /*toWorld*/,
                     uint8_t /*opacity*/, engine::Color3B /*color*/) {
    auto target = target_.lock();
    if (!target || !target->isRunning() || !shownUpToTheRoot(*target)) return;
    const engine::Rect box = targetBox();
    if (box.size.width <= 0 || box.size.height <= 0) return;
    // The shadow reaches from 3 to 13 points outside the box and the ring from 6 to 10, so drawing
    // the shadow first leaves 3 points of it showing on either side.
    drawBand(renderer, box, kMargin - kShadowWidth, kMargin + kWidth + kShadowWidth, kShadowColour);
    drawBand(renderer, box, kMargin, kMargin + kWidth, kRingColour);
}
