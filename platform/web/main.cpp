// The browser program: the game on the page's canvas, stepped once per browser frame, its data
// folder kept in the browser's storage (see page.js) and the host answering through the page.
#include <emscripten.h>

#include <string>

#include "AppDelegate.h"
#include "Physics_PlayMode.h"
#include "Scene_Main.h"
#include "bridge/DesktopBridgeHost.h"
#include "bridge/HostApplication.h"
#include "engine/Director.h"
#include "engine/JsonDocument.h"
#include "engine/sdl/DesktopHost.h"
#include "platform/web/PageProbe.h"

extern "C" {
// page.js
int quorbly_open_page(const char* url);
void quorbly_vibrate(int milliseconds);
void quorbly_save_data();
void quorbly_mark(const char* name);
int quorbly_requested_level();
void quorbly_frame_time(double milliseconds);
int quorbly_copy_text(const char* text);
void quorbly_report_failure(const char* message);
}

namespace {

// Where page.js mounts the browser storage, and where the packed assets are.
constexpr const char* kDataFolder = "/data";
constexpr const char* kAssetFolder = "/assets";

engine::sdl::DesktopOptions browserOptions() {
    engine::sdl::DesktopOptions options;
    options.assetRoot = kAssetFolder;
    options.dataFolder = kDataFolder;
    options.display = engine::sdl::DesktopOptions::Display::Windowed;
    return options;
}

// The desktop host's launcher, asked to open a checked http or https address: a new tab.
bool openInNewTab(const std::string& /*program*/, const std::string& url) {
    return quorbly_open_page(url.c_str()) != 0;
}

// The invitation goes to the browser's clipboard: SDL's clipboard on the web is its own memory,
// so the desktop host's copy would say "copied" with nothing in the player's clipboard.
bool copiedInvitation(const std::vector<bridge::HostArgument>& arguments) {
    auto* command = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments[0]);
    rapidjson::Document json;
    if (!command || !engine::parseJson(json, *command) || !json.IsObject()) return false;
    auto action = json.FindMember("action");
    if (action == json.MemberEnd() || !action->value.IsString() ||
        std::string(action->value.GetString()) != "fb_invite")
        return false;
    auto message = json.FindMember("message");
    const std::string text =
        message != json.MemberEnd() && message->value.IsString() ? message->value.GetString() : "";
    const bool copied = quorbly_copy_text(text.c_str()) != 0;
    engine::Director::instance().runOnMainThread([copied] {
        bridge::standardDelegateResponse(copied ? 1 : 0,
                                         copied ? "invitation copied to the clipboard" : "", "");
    });
    return true;
}

class Edition {
public:
    Edition()
        : application_([]() -> engine::ScenePtr {
              const int level = quorbly_requested_level();
              return level > 0 ? Physics_PlayMode::createScene(level) : nullptr;
          }),
          bridgeHost_({}, openInNewTab),
          desktop_(browserOptions()) {}

    bool start() {
        bridgeHost_.attach(application_.hostClass());
        // Phones vibrate through the page; the desktop's rumble needs a game pad.
        application_.hostClass().defineStaticMethod(
            bridge::host::kVibrate, bridge::host::kVibrateSignature,
            [](const std::vector<bridge::HostArgument>& a) {
                auto* seconds = a.empty() ? nullptr : std::get_if<float>(&a[0]);
                quorbly_vibrate(seconds ? int(*seconds * 1000) : 0);
                return std::string();
            });
        const bridge::HostStaticMethod* desktopCommands = application_.hostClass().findStaticMethod(
            bridge::host::kCallNativeFunction, bridge::host::kCallNativeFunctionSignature);
        application_.hostClass().defineStaticMethod(
            bridge::host::kCallNativeFunction, bridge::host::kCallNativeFunctionSignature,
            [forward = *desktopCommands](const std::vector<bridge::HostArgument>& a) {
                return copiedInvitation(a) ? std::string() : forward(a);
            });
        if (!desktop_.open() || !desktop_.launch(application_)) return false;
        probe_ = std::make_unique<web::PageProbe>(desktop_.window());
        return true;
    }

    void frame() {
        const double start = emscripten_get_now();
        desktop_.runDueFrames();
        quorbly_frame_time(emscripten_get_now() - start);
        if (!drawnSeen_ && desktop_.framesDrawn() > 0) {
            drawnSeen_ = true;
            quorbly_mark("quorbly-first-frame");
        }
        quorbly_save_data();  // stores the data folder when a frame wrote to it
        if (!menuSeen_ && isMainMenuRunning()) {
            menuSeen_ = true;
            quorbly_mark("quorbly-first-menu-frame");
        }
    }

    const web::PageProbe* probe() const { return probe_.get(); }

    // The running screen drawn `frames` times as the desktop's drawing benchmark draws it
    // (1024 x 600, each frame read back so that the drawing is done); milliseconds per frame.
    double timeDrawing(int frames) {
        engine::sdl::SdlRenderer& renderer = desktop_.renderer();
        engine::Director& director = engine::Director::instance();
        engine::Scene* scene = director.getRunningScene();
        if (!scene || frames <= 0) return -1;
        engine::Viewport viewport;
        viewport.pixels = engine::Rect(0, 0, 1024, 600);
        uint32_t pixel = 0;
        const SDL_Rect corner{0, 0, 1, 1};
        const double start = emscripten_get_now();
        for (int i = 0; i < frames; ++i) {
            renderer.beginFrame(viewport, director.getWinSize());
            scene->visit(renderer, engine::AffineTransform::identity(), 255, engine::colors::white);
            renderer.endFrame();
            SDL_RenderReadPixels(renderer.sdlRenderer(), &corner, SDL_PIXELFORMAT_RGBA32, &pixel,
                                 4);
            SDL_RenderPresent(renderer.sdlRenderer());
        }
        return (emscripten_get_now() - start) / frames;
    }

private:
    static bool isMainMenuRunning() {
        engine::Scene* scene = engine::Director::instance().getRunningScene();
        if (!scene) return false;
        for (const auto& child : scene->getChildren())
            if (dynamic_cast<Scene_Main*>(child.get())) return true;
        return false;
    }

    AppDelegate application_;
    bridge::DesktopBridgeHost bridgeHost_;
    engine::sdl::DesktopHost desktop_;
    std::unique_ptr<web::PageProbe> probe_;
    bool drawnSeen_ = false;
    bool menuSeen_ = false;
};

// The page's one game; the runtime stays up after main returns, so it lives for the page.
Edition& edition() {
    static Edition instance;
    return instance;
}

std::string& probeAnswer() {
    static std::string text;  // kept until the page has copied it
    return text;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* quorbly_probe() {
    const web::PageProbe* probe = edition().probe();
    probeAnswer() = probe ? probe->state() : "null";
    return probeAnswer().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* quorbly_probe_shot(float aimX, float aimY) {
    const web::PageProbe* probe = edition().probe();
    probeAnswer() = probe ? probe->shot({aimX, aimY}) : "null";
    return probeAnswer().c_str();
}

EMSCRIPTEN_KEEPALIVE double quorbly_time_drawing(int frames) {
    return edition().timeDrawing(frames);
}

}  // extern "C"

int main() {
    quorbly_mark("quorbly-main");
    if (!edition().start()) {
        quorbly_report_failure("The game could not start; the browser console says why.");
        return 1;
    }
    emscripten_set_main_loop([] { edition().frame(); }, 0, false);
    return 0;
}
