#pragma once
// Builds engine nodes from our UI-layout files (".ExportJson"): a JSON widget tree under
// "widgetTree" and named keyframe animations under "animations".
//
// Widgets: "Layout" (a container, coloured when it has "backgroundColor"), "Button" (a
// ClickSprite showing its "image" file, or a light face of the widget's size, with its "text"),
// "ImageView" (a picture from its "image" file), "ListView" (Util_UIListView) and
// "LabelBMFont" ("fntFile", "text"). "x" and "y" place a widget's lower-left corner in its
// parent, except labels, which are placed by their left middle point. Pictures keep their own
// size; any widget may give a "scale".
//
// An animation drives one named widget through keyframes ("t" in seconds with any of "x", "y",
// "rotation", "scale", "opacity"); between keyframes the values change linearly.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "ClickSprite.h"
#include "Util_UIListView.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Node.h"

class Util_UILayout {
public:
    struct Keyframe {
        float t = 0;
        std::map<std::string, float> values;
    };
    struct Animation {
        std::string name;
        std::string target;
        float duration = 0;
        std::vector<Keyframe> frames;
    };

    /// Null, with a log line, when the file is missing or is not a layout.
    static std::shared_ptr<Util_UILayout> createFromFile(const std::string& fileName);
    static std::shared_ptr<Util_UILayout> createFromText(const std::string& text);

    /// The widget tree's root; hand it to a parent to show it.
    const std::shared_ptr<engine::Node>& getRoot() const { return root; }
    /// Null when no widget has that name.
    engine::Node* getWidget(const std::string& name) const;
    ClickSprite* getButton(const std::string& name) const;
    Util_UIListView* getListView(const std::string& name) const;
    engine::LabelBMFont* getLabel(const std::string& name) const;
    /// The buttons of the tree, in file order.
    const std::vector<ClickSprite*>& getButtons() const { return buttons; }

    bool hasAnimation(const std::string& name) const;
    /// Starts a named animation on its widget, once (calling `finished` at its end) or, with
    /// `loop`, until stopped. Any other animation of that widget stops first, without its end
    /// being reported. Returns false for an unknown animation or target.
    bool playAnimation(const std::string& name, bool loop = false,
                       std::function<void()> finished = {});
    void stopAnimation(const std::string& name);
    bool isAnimationPlaying(const std::string& name) const;

private:
    Util_UILayout() = default;
    bool build(const std::string& text);
    std::shared_ptr<engine::Node> buildWidget(const rapidjson::Value& desc);
    void placeWidget(engine::Node& node, const std::string& kind, engine::Vec2 corner,
                     engine::Size size);
    void readAnimations(const rapidjson::Value& document);
    const Animation* findAnimation(const std::string& name, int* tag) const;
    engine::FiniteActionPtr timeline(const Animation& animation, engine::Node& target) const;

    std::shared_ptr<engine::Node> root;
    std::map<std::string, std::shared_ptr<engine::Node>> widgets;
    std::vector<ClickSprite*> buttons;
    std::vector<Animation> animations;
    /// Where each widget's position lies from the corner its file names.
    std::map<const engine::Node*, engine::Vec2> placementOffsets;
};
