/*
 * Turns a JSON layout into a tree of engine nodes and plays keyframe animations on them. Both
 * factories end in build(), which creates the widgets recursively and then reads the animations; a
 * layout without a usable widget tree is rejected, while missing or odd animations are skipped.
 * Lookups by name and playback share the widgets map, and playback also needs the offset recorded
 * for each node when it was placed. An animation becomes one engine action on its target, tagged
 * by its index in the list, so it can be found and stopped later without extra bookkeeping.
 */
#include "Util_UILayout.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <optional>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonDocument.h"
#include "engine/Layer.h"
#include "engine/Log.h"

namespace {

constexpr const char* kButtonFont = "fonts/VTC-GarageSale.ttf";
constexpr float kButtonFontSize = 24;
constexpr engine::Color4B kButtonFace{255, 255, 255, 70};
// Added to an animation's index to make its action tag: the third animation in the list gets
// 0x5A02. The list must not be reordered after loading, or running actions would no longer match
// their names.
constexpr int kAnimationTagBase = 0x5A00;

using JsonValue = rapidjson::Value;

// A missing key and a value of the wrong type both give the fallback, so a layout may leave out
// any numeric field.
float number(const JsonValue& object, const char* key, float fallback = 0) {
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return fallback;
    return float(member->value.GetDouble());
}

// An absent or non-string member reads as an empty string, which callers treat as "not given".
std::string text(const JsonValue& object, const char* key) {
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString()) return {};
    return member->value.GetString();
}

// Gives nothing unless the key holds an array of at least three entries, so a caller can tell "no
// colour" from black.
std::optional<engine::Color4B> color(const JsonValue& object, const char* key) {
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsArray()) return std::nullopt;
    const auto& array = member->value;
    if (array.Size() < 3) return std::nullopt;
    // Entries not overwritten stay 255: [10, 20, 30] becomes opaque, and a fifth entry is ignored.
    // Values are clamped first because the cast to a byte would wrap, turning 300 into 44 instead
    // of 255.
    uint8_t parts[4] = {255, 255, 255, 255};
    for (rapidjson::SizeType i = 0; i < array.Size() && i < 4; ++i)
        if (array[i].IsNumber()) parts[i] = uint8_t(std::clamp(array[i].GetInt(), 0, 255));
    return engine::Color4B{parts[0], parts[1], parts[2], parts[3]};
}

std::shared_ptr<engine::Node> makeContainer(const JsonValue& desc, engine::Size size) {
    if (auto background = color(desc, "backgroundColor"))
        return engine::LayerColor::create(*background, size);
    auto node = engine::Node::create();
    node->setContentSize(size);
    return node;
}

// A button with an "image" is that picture (its size is the picture's); one without is a light
// face of the widget's size.
std::shared_ptr<ClickSprite> makeButton(const JsonValue& desc, engine::Size& size) {
    const std::string image = text(desc, "image");
    std::shared_ptr<ClickSprite> button;
    if (!image.empty()) button = ClickSprite::create(image);
    // A picture that gave no sprite, or a sprite without width, falls back to the plain face, so
    // the button still has an area of the file's size.
    if (button && button->getContentSize().width > 0) {
        size = button->getContentSize();
    } else {
        button = ClickSprite::create();
        button->setContentSize(size);
        // The negative order keeps the face behind the caption and any child widgets.
        button->addChild(engine::LayerColor::create(kButtonFace, size), -1);
    }
    const std::string caption = text(desc, "text");
    if (!caption.empty()) {
        auto label = engine::LabelTTF::create(caption, kButtonFont, kButtonFontSize);
        label->setPosition(size.width / 2, size.height / 2);
        button->addChild(label);
    }
    return button;
}

}  // namespace

std::shared_ptr<Util_UILayout> Util_UILayout::createFromFile(const std::string& fileName) {
    const std::string content =
        engine::Director::instance().fileUtils().getStringFromFile(fileName);
    // An empty file cannot be told from an unreadable one here, so both are logged as unreadable.
    if (content.empty()) {
        engine::logError("ui layout: cannot read %s", fileName.c_str());
        return nullptr;
    }
    auto layout = createFromText(content);
    if (!layout) engine::logError("ui layout: %s is not a layout", fileName.c_str());
    return layout;
}

std::shared_ptr<Util_UILayout> Util_UILayout::createFromText(const std::string& content) {
    std::shared_ptr<Util_UILayout> layout(new Util_UILayout());
    if (!layout->build(content)) return nullptr;
    return layout;
}

// Fills the root, widgets and animations of a fresh layout. On false the object may be incomplete;
// createFromText then drops it and returns null.
bool Util_UILayout::build(const std::string& content) {
    rapidjson::Document document;
    if (!engine::parseJson(document, content) || !document.IsObject()) return false;
    auto tree = document.FindMember("widgetTree");
    if (tree == document.MemberEnd() || !tree->value.IsObject()) return false;
    root = buildWidget(tree->value);
    if (!root) return false;
    readAnimations(document);
    return true;
}

// Creates one widget, places it, registers its name and then recurses into its children, so a
// parent comes before its children in the button list. Each branch yields a node, and an unknown
// kind becomes a container so that its children still appear. If a name occurs twice, the widget
// registered last is the one found by name.
std::shared_ptr<engine::Node> Util_UILayout::buildWidget(const JsonValue& desc) {
    const std::string kind = text(desc, "classname");
    engine::Size size{number(desc, "width"), number(desc, "height")};
    const engine::Vec2 corner{number(desc, "x"), number(desc, "y")};
    std::shared_ptr<engine::Node> node;
    if (kind == "Layout") {
        node = makeContainer(desc, size);
    } else if (kind == "Button") {
        auto button = makeButton(desc, size);
        // A raw pointer: the node tree owns the button, so the list is good only while the button
        // stays in the tree or is held elsewhere.
        buttons.push_back(button.get());
        node = button;
    } else if (kind == "ListView") {
        node = Util_UIListView::create(size);
    } else if (kind == "ImageView") {
        auto image = engine::Sprite::create(text(desc, "image"));
        if (image->getContentSize().width > 0) {
            // The picture's size replaces the file's width and height, which then count only for
            // the container used when the picture is missing.
            size = image->getContentSize();
            node = image;
        } else {
            engine::logWarning("ui layout: no picture '%s'", text(desc, "image").c_str());
            node = makeContainer(desc, size);
        }
    } else if (kind == "LabelBMFont") {
        node = engine::LabelBMFont::create(text(desc, "text"), text(desc, "fntFile"));
        // Anchored at its left middle, so text of any length starts at the file's x and stays
        // centred on its y.
        node->setAnchorPoint({0, 0.5f});
    } else {
        engine::logWarning("ui layout: unknown widget kind '%s'", kind.c_str());
        node = makeContainer(desc, size);
    }
    // Only the node is scaled; the size handed to placeWidget stays unscaled. A scaled button
    // therefore grows or shrinks about the centre of its unscaled area.
    if (desc.HasMember("scale")) node->setScale(number(desc, "scale", 1));
    placeWidget(*node, kind, corner, size);
    const std::string name = text(desc, "name");
    if (!name.empty()) widgets[name] = node;

    auto children = desc.FindMember("children");
    if (children != desc.MemberEnd() && children->value.IsArray()) {
        for (const auto& child : children->value.GetArray())
            if (child.IsObject()) node->addChild(buildWidget(child));
    }
    return node;
}

// Sets the anchor and position, and records how far the position lies from the file's corner. A
// 100 by 40 button at corner (10, 20) gets offset (50, 20) and position (60, 40). Other kinds have
// a zero offset.
void Util_UILayout::placeWidget(engine::Node& node, const std::string& kind, engine::Vec2 corner,
                                engine::Size size) {
    // Buttons turn and scale about their centre; the others keep their file position as anchor.
    engine::Vec2 offset;
    if (kind == "Button") {
        node.setAnchorPoint({0.5f, 0.5f});
        offset = {size.width / 2, size.height / 2};
    } else if (kind != "LabelBMFont" && !node.isIgnoreAnchorPointForPosition()) {
        node.setAnchorPoint({0, 0});
    }
    node.setPosition(corner + offset);
    // Recorded even when zero, because timeline() looks the node up with at(), which throws for an
    // unknown node.
    placementOffsets[&node] = offset;
}

// Collects animations without checking that their targets exist; playAnimation finds that out.
// Entries that are not objects are skipped, and negative durations and times become 0.
void Util_UILayout::readAnimations(const JsonValue& document) {
    auto list = document.FindMember("animations");
    if (list == document.MemberEnd() || !list->value.IsArray()) return;
    for (const auto& desc : list->value.GetArray()) {
        if (!desc.IsObject()) continue;
        Animation animation;
        animation.name = text(desc, "name");
        animation.target = text(desc, "target");
        animation.duration = std::max(0.0f, number(desc, "duration"));
        auto frames = desc.FindMember("frames");
        if (frames != desc.MemberEnd() && frames->value.IsArray()) {
            for (const auto& frameSpec : frames->value.GetArray()) {
                if (!frameSpec.IsObject()) continue;
                Keyframe frame;
                for (const auto& member : frameSpec.GetObject()) {
                    if (!member.value.IsNumber()) continue;
                    const std::string key = member.name.GetString();
                    // Any numeric key other than "t" is stored, but timeline() reads only x, y,
                    // rotation, scale and opacity, so other keys have no effect.
                    if (key == "t")
                        frame.t = std::max(0.0f, float(member.value.GetDouble()));
                    else
                        frame.values[key] = float(member.value.GetDouble());
                }
                animation.frames.push_back(std::move(frame));
            }
        }
        // timeline() walks the frames in time order. The sort is stable so that frames with equal
        // times keep their file order, and the later one has the last word.
        std::stable_sort(animation.frames.begin(), animation.frames.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.t < b.t; });
        animations.push_back(std::move(animation));
    }
}

// The layout shares ownership of named widgets, so the returned pointer stays good at least as
// long as the layout lives.
engine::Node* Util_UILayout::getWidget(const std::string& name) const {
    auto found = widgets.find(name);
    return found == widgets.end() ? nullptr : found->second.get();
}

ClickSprite* Util_UILayout::getButton(const std::string& name) const {
    // The cast gives null for a widget of another kind as well as for an unknown name. The list
    // and label lookups work the same way.
    return dynamic_cast<ClickSprite*>(getWidget(name));
}

Util_UIListView* Util_UILayout::getListView(const std::string& name) const {
    return dynamic_cast<Util_UIListView*>(getWidget(name));
}

engine::LabelBMFont* Util_UILayout::getLabel(const std::string& name) const {
    return dynamic_cast<engine::LabelBMFont*>(getWidget(name));
}

// The first animation with the name wins. The tag is written only on a match, and the pointer
// refers into the animations list.
const Util_UILayout::Animation* Util_UILayout::findAnimation(const std::string& name,
                                                             int* tag) const {
    for (size_t i = 0; i < animations.size(); ++i) {
        if (animations[i].name != name) continue;
        if (tag) *tag = kAnimationTagBase + int(i);
        return &animations[i];
    }
    return nullptr;
}

bool Util_UILayout::hasAnimation(const std::string& name) const {
    return findAnimation(name, nullptr) != nullptr;
}

// Converts keyframes to a sequence of actions, one per frame. Frames at 0, 0.5 and 2 with a
// duration of 3 give an instant set, moves of 0.5 and 1.5 seconds, and a closing wait of 1 second.
engine::FiniteActionPtr Util_UILayout::timeline(const Animation& animation,
                                                engine::Node& target) const {
    const engine::Vec2 offset = placementOffsets.at(&target);
    // Keys a frame leaves out keep the value they had, starting from the widget's own.
    engine::Vec2 position = target.getPosition() - offset;
    float rotation = target.getRotation();
    float scale = target.getScale();
    float opacity = target.getOpacity();
    float clock = 0;
    std::vector<engine::FiniteActionPtr> steps;
    for (const Keyframe& frame : animation.frames) {
        const float span = frame.t - clock;
        const auto value = [&frame](const char* key, float current) {
            auto found = frame.values.find(key);
            return found == frame.values.end() ? current : found->second;
        };
        const engine::Vec2 nextPosition{value("x", position.x), value("y", position.y)};
        const float nextRotation = value("rotation", rotation);
        const float nextScale = value("scale", scale);
        const float nextOpacity = std::clamp(value("opacity", opacity), 0.0f, 255.0f);
        // A frame at time 0, or at the same time as the one before, takes no time and sets its
        // values at once. The values are copied into the callback because it runs long after this
        // loop has ended.
        if (span <= 0) {
            steps.push_back(engine::callFuncN([at = nextPosition + offset, nextRotation, nextScale,
                                               nextOpacity](engine::Node& n) {
                n.setPosition(at);
                n.setRotation(nextRotation);
                n.setScale(nextScale);
                n.setOpacity(uint8_t(nextOpacity));
            }));
        } else {
            // rotateBy, not rotateTo: a whole turn from 0 to 360 must turn.
            steps.push_back(engine::spawn({engine::moveTo(span, nextPosition + offset),
                                           engine::rotateBy(span, nextRotation - rotation),
                                           engine::scaleTo(span, nextScale),
                                           engine::fadeTo(span, uint8_t(nextOpacity))}));
        }
        // Carries the end values forward, so the next frame's rotation difference and omitted keys
        // start from here.
        position = nextPosition;
        rotation = nextRotation;
        scale = nextScale;
        opacity = nextOpacity;
        clock = std::max(clock, frame.t);
    }
    // A duration longer than the last frame holds the final pose; a shorter one does not cut
    // frames off.
    if (animation.duration > clock) steps.push_back(engine::delayTime(animation.duration - clock));
    // Without frames or duration there is still one empty step, so the sequence is never built
    // from an empty list.
    if (steps.empty()) steps.push_back(engine::delayTime(0));
    return engine::sequence(std::move(steps));
}

bool Util_UILayout::playAnimation(const std::string& name, bool loop,
                                  std::function<void()> finished) {
    int tag = 0;
    const Animation* animation = findAnimation(name, &tag);
    engine::Node* target = animation ? getWidget(animation->target) : nullptr;
    if (!target) {
        engine::logError("ui layout: no animation '%s' or no widget for it", name.c_str());
        return false;
    }
    // A widget follows one timeline at a time.
    for (const Animation& other : animations)
        if (other.target == animation->target) stopAnimation(other.name);
    engine::FiniteActionPtr once = timeline(*animation, *target);
    engine::ActionPtr action;
    // A timeline with no length would loop without end within one frame.
    if (loop && once->getDuration() > 0) {
        action = engine::repeatForever(once);
    } else {
        action = engine::sequence({once, engine::callFunc([finished = std::move(finished)] {
                                       if (finished) finished();
                                   })});
    }
    // The tag is what stopAnimation and isAnimationPlaying search for on the target.
    action->setTag(tag);
    target->runAction(action);
    return true;
}

// Does nothing for an unknown name or an animation that is not running. The widget is not put back
// to its starting values, and finished is not called from here.
void Util_UILayout::stopAnimation(const std::string& name) {
    int tag = 0;
    const Animation* animation = findAnimation(name, &tag);
    if (engine::Node* target = animation ? getWidget(animation->target) : nullptr)
        target->stopActionByTag(tag);
}

bool Util_UILayout::isAnimationPlaying(const std::string& name) const {
    int tag = 0;
    const Animation* animation = findAnimation(name, &tag);
    engine::Node* target = animation ? getWidget(animation->target) : nullptr;
    return target && target->getActionByTag(tag) != nullptr;
}
