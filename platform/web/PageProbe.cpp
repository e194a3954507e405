/*
 * Describes the running screen as JSON: which one it is, what state it is in and where its buttons
 * lie in window coordinates. state finds the screen, writes the shared keys and hands over to
 * writeMain or writeGameplay, while other screens get only a button list. shot gives the two ends
 * of a line from the hero to a target. Both pass their points through a Canvas made for that call,
 * so a resized window is measured afresh.
 */
#include "platform/web/PageProbe.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "DialogForceUsePowerUp.h"
#include "Dialog_BonusGem.h"
#include "Dialog_Confirmation.h"
#include "Dialog_GameplaySuccess.h"
#include "Entity_UserData.h"
#include "Physics_VorpelinWorld.h"
#include "Scene_Achievement.h"
#include "Scene_Gameplay.h"
#include "Scene_Loading.h"
#include "Scene_Main.h"
#include "Scene_Splash.h"
#include "Scene_StageMap.h"
#include "TutorialDialog.h"
#include "VorpelinHero.h"
#include "engine/Director.h"

namespace web {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Looks at direct children only and returns the first of the wanted type; one nested deeper is not
// found. A null parent gives null.
template <class Child>
Child* childOf(const engine::Node* parent) {
    if (!parent) return nullptr;
    for (const auto& child : parent->getChildren())
        if (auto* found = dynamic_cast<Child*>(child.get())) return found;
    return nullptr;
}

engine::Node* screen() {
    // The screen is the scene's first layer; toasts and the like come after it.
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front().get();
}

// A node counts as shown only if it and every ancestor are visible: a visible button in a hidden
// dialog is not.
bool shown(const engine::Node* node) {
    if (!node) return false;
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// A dynamic_cast of null yields null, so a missing screen falls through to "none", while a screen
// with no name here is "other".
const char* screenName(const engine::Node* node) {
    if (dynamic_cast<const Scene_Splash*>(node)) return "story";
    if (dynamic_cast<const Scene_Loading*>(node)) return "loading";
    if (dynamic_cast<const Scene_Main*>(node)) return "main";
    if (dynamic_cast<const Scene_StageMap*>(node)) return "map";
    if (dynamic_cast<const Scene_Gameplay*>(node)) return "gameplay";
    if (dynamic_cast<const Scene_Achievement*>(node)) return "achievements";
    return node ? "other" : "none";
}

class Canvas {
public:
    explicit Canvas(SDL_Window* window) {
        int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
        SDL_GetWindowSize(window, &width, &height);
        SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
        // A window 800 wide with 1600 pixels gives 0.5, so a view point (600, 200) becomes (300,
        // 100). The ratio of the widths serves both axes, and a width of 0 pixels falls back to 1
        // instead of dividing by zero.
        cssPerPixel_ = pixelWidth > 0 ? float(width) / float(pixelWidth) : 1;
    }
    engine::Vec2 fromDesign(engine::Vec2 point) const {
        const engine::Vec2 view = engine::Director::instance().convertToView(point);
        return {view.x * cssPerPixel_, view.y * cssPerPixel_};
    }

private:
    float cssPerPixel_ = 1;
};

void writePoint(Writer& out, const char* key, engine::Vec2 point) {
    out.Key(key);
    out.StartArray();
    out.Double(point.x);
    out.Double(point.y);
    out.EndArray();
}

// The key is left out for a hidden or null node, so a listed button is a visible one. The point is
// the middle of the content box. An object must be open in the writer.
void writeButton(Writer& out, const Canvas& canvas, const char* key, const engine::Node* node) {
    if (!shown(node)) return;
    const engine::Size size = node->getContentSize();
    writePoint(out, key,
               canvas.fromDesign(node->convertToWorldSpace({size.width / 2, size.height / 2})));
}

void writeGameplay(Writer& out, const Canvas& canvas, const Scene_Gameplay& play) {
    Physics_VorpelinWorld* world = play.getWorld();
    auto* tutorial = childOf<TutorialDialog>(&play);
    DialogForceUsePowerUp* offer = play.getPowerUpOffer();
    out.Key("tutorial");
    out.Bool(tutorial != nullptr);
    out.Key("tutorialBusy");
    out.Bool(tutorial && tutorial->animating());
    out.Key("offer");
    out.Bool(offer && offer->isVisible());
    out.Key("offerBusy");
    out.Bool(offer && offer->isBusy());
    out.Key("ready");
    // True only when the world is ready and at rest and no animation, dialog or tutorial is in the
    // way. The offer is not tested here by itself; it has its own keys above.
    out.Bool(world && world->isReady() && !world->isRunning() && !play.isAnimating() &&
             !play.isDialogShown() && !tutorial);
    out.Key("success");
    out.Bool(play.getSuccessDialog()->isVisible());
    out.Key("dialog");
    out.Bool(play.isDialogShown());
    out.Key("heroDead");
    out.Bool(world && world->isHeroDead());
    out.Key("score");
    out.Int(play.getScore());
    out.Key("buttons");
    out.StartObject();
    if (offer && offer->isVisible())
        writeButton(out, canvas, "noThanks", offer->getNoThanksButton());
    out.EndObject();
}

void writeMain(Writer& out, const Canvas& canvas, const Scene_Main& menu) {
    Dialog_BonusGem* bonus = menu.getBonusDialog();
    auto* prompt = childOf<Dialog_Confirmation>(&menu);
    out.Key("busy");
    // The bonus dialog counts only while shown, whereas a prompt counts as soon as it is a child
    // of the menu.
    out.Bool(menu.isBusy() || (bonus && shown(bonus) && bonus->isBusy()) ||
             (prompt && prompt->animating()));
    out.Key("dialog");
    out.Bool(menu.isDialogShowing());
    out.Key("buttons");
    out.StartObject();
    if (bonus && shown(bonus)) writeButton(out, canvas, "bonusOk", bonus->getOkButton());
    if (prompt && shown(prompt))
        writeButton(out, canvas, "promptCancel", prompt->getCancelButton());
    // Not withheld while a dialog is open, so `dialog` has to be read along with it.
    writeButton(out, canvas, "play", menu.getPlayButton());
    out.EndObject();
}

}  // namespace

std::string PageProbe::state() const {
    const Canvas canvas(window_);
    engine::Node* running = screen();
    rapidjson::StringBuffer buffer;
    Writer out(buffer);
    out.StartObject();
    out.Key("screen");
    out.String(screenName(running));
    out.Key("frontier");
    // -1 stands for no user data.
    out.Int(Entity_UserData::getInstance() ? Entity_UserData::getInstance()->fl : -1);
    if (auto* menu = dynamic_cast<Scene_Main*>(running)) {
        writeMain(out, canvas, *menu);
    } else if (auto* play = dynamic_cast<Scene_Gameplay*>(running)) {
        writeGameplay(out, canvas, *play);
    } else {
        // The other two branches write `buttons` as well, so the key is there on every screen, if
        // only as an empty object.
        out.Key("buttons");
        out.StartObject();
        if (auto* story = dynamic_cast<Scene_Splash*>(running))
            writeButton(out, canvas, "skip", story->getSkipButton());
        if (auto* achievements = dynamic_cast<Scene_Achievement*>(running))
            writeButton(out, canvas, "back", achievements->getBackButton());
        out.EndObject();
    }
    out.EndObject();
    return buffer.GetString();
}

std::string PageProbe::shot(engine::Vec2 aim) const {
    auto* play = dynamic_cast<Scene_Gameplay*>(screen());
    Physics_VorpelinWorld* world = play ? play->getWorld() : nullptr;
    // The text null, itself valid JSON, is the answer outside gameplay or without a world or hero.
    if (!world || !world->getHero()) return "null";
    const engine::Vec2 hero = world->getHero()->getPosition();
    const Canvas canvas(window_);
    rapidjson::StringBuffer buffer;
    Writer out(buffer);
    out.StartObject();
    // Hero and aim are both taken as points in the world's own coordinates, so the same two
    // conversions apply to each.
    writePoint(out, "from", canvas.fromDesign(world->convertToWorldSpace(hero)));
    writePoint(out, "to", canvas.fromDesign(world->convertToWorldSpace(aim)));
    out.EndObject();
    return buffer.GetString();
}

}  // namespace web
