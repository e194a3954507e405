/*
 * Turns the program's arguments into DesktopOptions through a table of flags, each with a function
 * that takes its value. The constructor fills the table with the standard flags, and flags added
 * later are handled alike. parse() looks up each argument in turn, applies it and stops at the
 * first error; help and version are answered only after the whole line was accepted. The standard
 * functions hold the address of this object, so it must stay in place while they are in use.
 */
#include "engine/sdl/CommandLine.h"

#include <charconv>
#include <ostream>
#include <sstream>

namespace engine::sdl {

// out is written only on success, so a caller's default survives bad text. Both "12x" and a number
// above 64 bits are refused.
bool parseCount(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Goes through 64 bits so that 2147483648 is seen as too large instead of wrapping.
bool parseCount(const std::string& text, int& out) {
    uint64_t value = 0;
    if (!parseCount(text, value) || value > uint64_t(INT32_MAX)) return false;
    out = int(value);
    return true;
}

CommandLine::CommandLine(std::string program, std::string version)
    : program_(std::move(program)), version_(std::move(version)) {
    addSwitch("--help", "show this help and exit", [this] { helpAsked_ = true; });
    addSwitch("--version", "show the version and exit", [this] { versionAsked_ = true; });
    addOption("--data-dir", "DIR", "keep settings and screenshots in DIR",
              [this](const std::string& dir) {
                  options_.dataFolder = dir;
                  // An empty path in the options means the default folder, so an empty value is
                  // refused here rather than taken for that.
                  return !dir.empty();
              });
    addOption("--assets", "DIR", "read the game's assets from DIR", [this](const std::string& dir) {
        options_.assetRoot = dir;
        return !dir.empty();
    });
    // This and --fullscreen set the same field, so the one given last wins.
    addSwitch("--windowed", "start in a window",
              [this] { options_.display = DesktopOptions::Display::Windowed; });
    addSwitch("--fullscreen", "start in desktop fullscreen",
              [this] { options_.display = DesktopOptions::Display::Fullscreen; });
    addSwitch("--headless", "no window: draw offscreen, driven by a virtual clock",
              [this] { options_.headless = true; });
    addOption("--screenshot", "FRAME:FILE",
              "write a PNG of frame FRAME (from 1) to FILE; repeatable",
              [this](const std::string& value) {
                  // Splits at the first colon, so the file name may hold more of them:
                  // "30:a:b.png" is frame 30 and file "a:b.png".
                  const size_t colon = value.find(':');
                  uint64_t frame = 0;
                  if (colon == std::string::npos || colon + 1 == value.size() ||
                      !parseCount(value.substr(0, colon), frame) || frame == 0) {
                      return false;
                  }
                  options_.screenshots[frame].emplace_back(value.substr(colon + 1));
                  return true;
              });
    addOption("--frames", "N", "quit after N frames (headless default: the last screenshot)",
              [this](const std::string& value) {
                  // Zero is refused because a frameLimit of 0 stands for no limit.
                  return parseCount(value, options_.frameLimit) && options_.frameLimit > 0;
              });
}

// Names must be unique: find() returns the first match in the order of registration, which is also
// the order of the usage text.
void CommandLine::addOption(std::string flag, std::string valueName, std::string help,
                            std::function<bool(const std::string&)> apply) {
    flags_.push_back({std::move(flag), std::move(valueName), std::move(help), std::move(apply)});
}

// Wraps the action in the signature options use. The empty valueName is what marks a switch for
// parse() and usage(), so an option needs a non-empty one.
void CommandLine::addSwitch(std::string flag, std::string help, std::function<void()> apply) {
    flags_.push_back(
        {std::move(flag), {}, std::move(help), [apply = std::move(apply)](const std::string&) {
             apply();
             return true;
         }});
}

const CommandLine::Flag* CommandLine::find(const std::string& name) const {
    for (const Flag& flag : flags_) {
        if (flag.name == name) return &flag;
    }
    return nullptr;
}

std::string CommandLine::usage() const {
    std::ostringstream text;
    text << "Usage: " << program_ << " [options]\n\nOptions:\n";
    for (const Flag& flag : flags_) {
        std::string left = flag.name + (flag.valueName.empty() ? "" : " " + flag.valueName);
        text << "  " << left;
        // Pads to 24 columns: "--screenshot FRAME:FILE" has 23 characters and gets one blank here.
        // Longer text still gets the single space that follows.
        for (size_t pad = left.size(); pad < 24; ++pad) text << ' ';
        text << ' ' << flag.help << '\n';
    }
    return text.str();
}

CommandLine::Outcome CommandLine::parse(const std::vector<std::string>& args, std::ostream& out,
                                        std::ostream& err) {
    auto usageError = [&](const std::string& problem) {
        err << program_ << ": " << problem << "\n\n" << usage();
        return Outcome::UsageError;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--assets=a=b" gives the value "a=b".
        if (const size_t equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            inlineValue = true;
        }
        const Flag* flag = find(name);
        if (!flag) return usageError("unknown option '" + args[i] + "'");
        if (flag->valueName.empty()) {
            if (inlineValue) return usageError(name + " takes no value");
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) return usageError(name + " needs " + flag->valueName);
            // The next argument is taken as the value even when it begins with "--"; the increment
            // keeps the loop from reading it again as a flag.
            value = args[++i];
        }
        if (!flag->apply(value)) {
            return usageError("bad value '" + value + "' for " + name + " " + flag->valueName);
        }
    }
    // Help wins over version when both are given, and "--help --bogus" is still a usage error.
    if (helpAsked_) {
        out << usage();
        return Outcome::Exit;
    }
    if (versionAsked_) {
        out << program_ << ' ' << version_ << '\n';
        return Outcome::Exit;
    }
    return Outcome::Run;
}

}  // namespace engine::sdl
