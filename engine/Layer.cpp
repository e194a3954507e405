/*
 * Gives layers and scenes the size of the design area when they are built, and draws colour layers
 * as one untextured rectangle.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

// Layers and scenes cover the design area and are placed by their lower-left corner.
void fillDesignArea(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    // Read once, at construction; a later change of the window size does not reach existing nodes.
    node.setContentSize(Director::instance().getWinSize());
}

}  // namespace

Layer::Layer() {
    fillDesignArea(*this);
}

Scene::Scene() {
    fillDesignArea(*this);
}

// The colour is kept as the node's own colour and opacity, and draw uses only the values passed to
// it.
LayerColor::LayerColor(Color4B color) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    return std::make_shared<LayerColor>(color);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, Size size) {
    auto layer = std::make_shared<LayerColor>(color);
    // Replaces the design-area size set by the Layer constructor.
    layer->setContentSize(size);
    return layer;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
                      Color3B color) {
    Size size = getContentSize();
    Color4B fill{color.r, color.g, color.b, opacity};
    // Corners run from the lower left through the lower right, as the shared diagonal in kIndices
    // needs.
    Vertex corners[4] = {
        {toWorld.apply({0, 0}), {0, 1}, fill},
        {toWorld.apply({size.width, 0}), {1, 1}, fill},
        {toWorld.apply({size.width, size.height}), {1, 0}, fill},
        {toWorld.apply({0, size.height}), {0, 0}, fill},
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(nullptr, corners, 4, kIndices, 6, BlendMode::Normal);
}

}  // namespace engine
