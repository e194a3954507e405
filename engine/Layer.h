#pragma once
// Layers take touches and the back key. Every touch-enabled layer of the running scene receives
// every touch event (layers do not swallow), front-most layer first: reverse draw order. The
// back key goes the same way to every layer with the back key enabled.
#include <memory>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class Layer : public Node {
public:
    /// Full-window content size, positioned by its lower-left corner.
    Layer();
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    /// The back key (Escape, Android back).
    void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
    bool isKeypadEnabled() const { return keypadEnabled_; }

    virtual void onTouchesBegan(const Touches& /*touches*/) {}
    virtual void onTouchesMoved(const Touches& /*touches*/) {}
    virtual void onTouchesEnded(const Touches& /*touches*/) {}
    virtual void onTouchesCancelled(const Touches& touches) { onTouchesEnded(touches); }
    virtual void keyBackClicked() {}
    /// A printable key went down (its character, e.g. '1'); only for layers with the back key
    /// enabled, front-most first like the back key.
    virtual void keyPressed(char /*key*/) {}

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

/// A layer filled with one colour (alpha from the colour, times the opacity chain).
class LayerColor : public Layer {
public:
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, Size size);
    explicit LayerColor(Color4B color);

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
              Color3B color) override;
};

/// The root of what is shown.
class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
};

using ScenePtr = std::shared_ptr<Scene>;
using LayerPtr = std::shared_ptr<Layer>;

}  // namespace engine
