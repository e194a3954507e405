#pragma once
// The desktop command line. The standard flags are registered by the constructor; later code
// registers its own the same way before parse(), for example a level to start at:
//
//   int startLevel = 0;
//   commandLine.addOption("--level", "N", "start at level N", [&](const std::string& value) {
//       return engine::sdl::parseCount(value, startLevel);  // false: usage error
//   });
//
// Values come as "--flag VALUE" or "--flag=VALUE".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace engine::sdl {

struct DesktopOptions {
    enum class Display { Remembered, Windowed, Fullscreen };

    std::filesystem::path assetRoot;   ///< empty: $QUORBLY_ASSETS, else beside the binary
    std::filesystem::path dataFolder;  ///< empty: the default data folder
    Display display = Display::Remembered;
    bool headless = false;
    /// Frame number (1 = the first frame) to the files written after it.
    std::map<uint64_t, std::vector<std::filesystem::path>> screenshots;
    uint64_t frameLimit = 0;  ///< 0: no limit
    /// Headless runs draw only the last frame (screenshots draw their own picture); on, every
    /// frame is drawn as in a window (for comparing and measuring).
    bool drawEveryHeadlessFrame = false;
};

class CommandLine {
public:
    enum class Outcome {
        Run,         ///< go on with options()
        Exit,        ///< --help or --version printed; exit with status 0
        UsageError,  ///< the usage was printed to the error stream; exit with status 2
    };
    static constexpr int kUsageErrorStatus = 2;

    CommandLine(std::string program, std::string version);

    /// A flag that takes a value; `apply` returns false when the value is not acceptable.
    void addOption(std::string flag, std::string valueName, std::string help,
                   std::function<bool(const std::string&)> apply);
    /// A flag without a value.
    void addSwitch(std::string flag, std::string help, std::function<void()> apply);

    /// Reads the arguments (without the program name).
    Outcome parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    const DesktopOptions& options() const { return options_; }
    std::string usage() const;

private:
    struct Flag {
        std::string name;
        std::string valueName;  // empty: a switch
        std::string help;
        std::function<bool(const std::string&)> apply;
    };
    const Flag* find(const std::string& name) const;

    std::string program_;
    std::string version_;
    std::vector<Flag> flags_;
    DesktopOptions options_;
    bool helpAsked_ = false;
    bool versionAsked_ = false;
};

/// A non-negative decimal number that fits; false otherwise.
bool parseCount(const std::string& text, uint64_t& out);
bool parseCount(const std::string& text, int& out);

}  // namespace engine::sdl
