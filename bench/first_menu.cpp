// Time to the first main-menu frame of the desktop game in a real window on the real clock, the
// native counterpart of the browser test's figure. The game is reached as the browser driver
// reaches it: the page probe's state read every 100 ms, the same clicks on the same buttons with
// the same pauses after them.
//
//   bench_first_menu [--runs N] [--assets DIR]
//       N times: a fresh data folder, a first start (the story plays) and a second start with
//       the same folder (story seen), each in a process of its own; prints every run and the
//       medians. The renderer is SDL's choice, or SDL_RENDER_DRIVER's.
//   bench_first_menu --once --data-dir DIR [--assets DIR]
//       one start; prints "first-menu-frame-ms A from-open-ms B renderer NAME".
#include <SDL.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Scene_Main.h"
#include "bridge/DesktopBridgeHost.h"
#include "engine/Director.h"
#include "engine/sdl/DesktopHost.h"
#include "platform/web/PageProbe.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kProcessStart = Clock::now();

double msSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

bool isMainMenuRunning() {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return false;
    for (const auto& child : scene->getChildren())
        if (dynamic_cast<Scene_Main*>(child.get())) return true;
    return false;
}

// The browser driver's moves, played on the real clock while the game runs its frames.
class MenuDriver {
public:
    explicit MenuDriver(engine::sdl::DesktopHost& host) : host_(host), probe_(host.window()) {}

    // Called after every pass of the loop; true once the menu is ready for a click on play.
    bool poll() {
        const Clock::time_point now = Clock::now();
        if (release_ && now >= *release_) {
            pushButton(SDL_MOUSEBUTTONUP);
            release_.reset();
        }
        if (now < nextLook_) return false;
        if (pendingClick_) {
            click(*pendingClick_, 500);
            pendingClick_.reset();
            return false;
        }
        return look(now);
    }
    int clicks() const { return clicks_; }

private:
    struct Point {
        int x = 0;
        int y = 0;
    };

    bool look(Clock::time_point now) {
        rapidjson::Document state;
        state.Parse(probe_.state().c_str());
        nextLook_ = now + std::chrono::milliseconds(100);
        if (state.HasParseError() || !state.IsObject()) return false;
        const std::string screen = state["screen"].GetString();
        const rapidjson::Value& buttons = state["buttons"];
        const auto button = [&](const char* name) -> std::optional<Point> {
            auto found = buttons.FindMember(name);
            if (found == buttons.MemberEnd()) return std::nullopt;
            return Point{int(found->value[0].GetDouble()), int(found->value[1].GetDouble())};
        };
        const auto flag = [&](const char* name) {
            auto found = state.FindMember(name);
            return found != state.MemberEnd() && found->value.GetBool();
        };
        if (screen == "story" && button("skip")) {
            click(*button("skip"), 500);
        } else if (screen == "achievements" && button("back")) {
            // the driver looks at the new achievements for a second before it goes back
            pendingClick_ = *button("back");
            nextLook_ = now + std::chrono::milliseconds(1000);
        } else if (screen == "main" && !flag("busy")) {
            if (auto ok = button("bonusOk")) {
                click(*ok, 700);
            } else if (auto cancel = button("promptCancel")) {
                click(*cancel, 700);
            } else if (!flag("dialog") && button("play")) {
                return true;
            }
        }
        return false;
    }

    // Moved there, pressed, let go 50 ms later; the next look comes `pauseMs` + 100 ms on.
    void click(Point at, int pauseMs) {
        at_ = at;
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDL_GetWindowID(host_.window());
        motion.motion.x = at.x;
        motion.motion.y = at.y;
        SDL_PushEvent(&motion);
        pushButton(SDL_MOUSEBUTTONDOWN);
        const Clock::time_point now = Clock::now();
        release_ = now + std::chrono::milliseconds(50);
        nextLook_ = now + std::chrono::milliseconds(50 + pauseMs + 100);
        ++clicks_;
    }

    void pushButton(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(host_.window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = at_.x;
        event.button.y = at_.y;
        SDL_PushEvent(&event);
    }

    engine::sdl::DesktopHost& host_;
    web::PageProbe probe_;
    Clock::time_point nextLook_ = Clock::now();
    std::optional<Clock::time_point> release_;
    std::optional<Point> pendingClick_;
    Point at_;
    int clicks_ = 0;
};

struct Start {
    double firstMenuMs = -1;  // from process start
    double fromOpenMs = -1;   // from the host's open()
    std::string renderer;
};

// One start of the game as `quorbly --windowed` makes it, driven to the ready main menu.
std::optional<Start> startOnce(const std::filesystem::path& dataFolder,
                               const std::filesystem::path& assets) {
    AppDelegate application([]() -> engine::ScenePtr { return nullptr; });
    bridge::DesktopBridgeHost bridgeHost;
    bridgeHost.attach(application.hostClass());
    engine::sdl::DesktopOptions options;
    options.assetRoot = assets;
    options.dataFolder = dataFolder;
    options.display = engine::sdl::DesktopOptions::Display::Windowed;
    engine::sdl::DesktopHost host(options);
    const Clock::time_point opened = Clock::now();
    if (!host.open() || !host.launch(application)) return std::nullopt;
    Start start;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(host.renderer().sdlRenderer(), &info) == 0) start.renderer = info.name;

    MenuDriver driver(host);
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
    uint64_t drawn = host.framesDrawn();
    bool ready = false;
    while (!ready && Clock::now() < giveUp && !host.quitRequested()) {
        host.runDueFrames();
        if (host.framesDrawn() == drawn) {
            SDL_Delay(1);  // no step was due yet: the windowed loop waits as well
        } else {
            drawn = host.framesDrawn();
            if (start.firstMenuMs < 0 && isMainMenuRunning()) {
                start.firstMenuMs = msSince(kProcessStart);
                start.fromOpenMs = msSince(opened);
            }
        }
        ready = driver.poll();
    }
    if (!ready || start.firstMenuMs < 0) {
        std::cerr << "the main menu was not reached in 120 s after " << driver.clicks()
                  << " clicks\n";
        return std::nullopt;
    }
    return start;
}

// The same program with --once, its output read back.
std::optional<Start> startInChild(const std::string& self, const std::filesystem::path& data,
                                  const std::filesystem::path& assets) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(self.c_str(), self.c_str(), "--once", "--data-dir", data.c_str(), "--assets",
              assets.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, n);
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    Start start;
    char renderer[64] = {};
    if (std::sscanf(output.c_str(), "first-menu-frame-ms %lf from-open-ms %lf renderer %63s",
                    &start.firstMenuMs, &start.fromOpenMs, renderer) != 3)
        return std::nullopt;
    start.renderer = renderer;
    return start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usage() {
    std::cerr << "usage: bench_first_menu [--runs N] [--assets DIR]\n"
                 "       bench_first_menu --once --data-dir DIR [--assets DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool once = false;
    int runs = 3;
    std::filesystem::path data;
    std::filesystem::path assets = QUORBLY_ASSET_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--once") {
            once = true;
        } else if (arg == "--runs" && hasValue) {
            runs = std::atoi(argv[++i]);
            if (runs < 1) return usage();
        } else if (arg == "--data-dir" && hasValue) {
            data = argv[++i];
        } else if (arg == "--assets" && hasValue) {
            assets = argv[++i];
        } else {
            return usage();
        }
    }
    if (once) {
        if (data.empty()) return usage();
        const std::optional<Start> start = startOnce(data, assets);
        if (!start) return 1;
        std::printf("first-menu-frame-ms %.1f from-open-ms %.1f renderer %s\n", start->firstMenuMs,
                    start->fromOpenMs, start->renderer.c_str());
        return 0;
    }

    std::vector<double> first, again;
    std::string renderer;
    for (int run = 1; run <= runs; ++run) {
        std::string folder = (std::filesystem::temp_directory_path() / "first-menu-XXXXXX");
        if (!mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        const std::optional<Start> a = startInChild("/proc/self/exe", folder, assets);
        const std::optional<Start> b =
            a ? startInChild("/proc/self/exe", folder, assets) : std::nullopt;
        std::filesystem::remove_all(folder);
        if (!a || !b) {
            std::cerr << "run " << run << " failed\n";
            return 1;
        }
        renderer = a->renderer;
        first.push_back(a->firstMenuMs);
        again.push_back(b->firstMenuMs);
        std::printf(
            "run %d (%s): first start %.0f ms (%.0f from open), story seen %.0f ms (%.0f "
            "from open)\n",
            run, a->renderer.c_str(), a->firstMenuMs, a->fromOpenMs, b->firstMenuMs, b->fromOpenMs);
    }
    std::printf("median of %d (%s): first start %.0f ms, story seen %.0f ms\n", runs,
                renderer.c_str(), median(first), median(again));
    return 0;
}
