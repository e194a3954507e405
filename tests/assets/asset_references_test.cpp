// Every asset the game's code refers to is in the built asset tree ($QUORBLY_ASSETS). Names written
// out as string literals are found by scanning the sources; names the code builds at run time
// are expanded here through the code that builds them, or the way it builds them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Entity_UserData.h"
#include "Gem.h"
#include "GlobalVariable.h"
#include "PitHell.h"
#include "TutorialDialog.h"
#include "Util_SoundManager.h"
#include "engine/Headless.h"
#include "engine/Plist.h"
#include "tools/assetgen/manifest.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = QUORBLY_SOURCE_DIR;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool startsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

// ---------------------------------------------------------------- the built tree

/// The asset tree with the frame names of every atlas and the body names of every shape file
/// of the manifest, read through the engine's plist reader.
class BuiltAssets {
public:
    static const BuiltAssets& instance() {
        static const BuiltAssets assets;
        return assets;
    }

    bool hasFile(const std::string& name) const { return fs::exists(root_ / name); }
    /// Some file of the tree is named `name` (the code put its folder in front at run time).
    bool hasFileNamed(const std::string& name) const {
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.path().filename() == name) return true;
        return false;
    }
    bool hasFrame(const std::string& name) const { return allFrames_.count(name) != 0; }
    /// A frame of one atlas, or a body of one shape file.
    bool holds(const std::string& plist, const std::string& key) const {
        auto found = keysByPlist_.find(plist);
        return found != keysByPlist_.end() && found->second.count(key) != 0;
    }
    const std::vector<std::string>& unreadable() const { return unreadable_; }

private:
    BuiltAssets() : root_(std::getenv("QUORBLY_ASSETS")) {
        const auto manifest = Manifest::load((kSourceDir / "assets/art/manifest.txt").string());
        for (const auto& entry : manifest.entries) {
            if (entry.kind == "atlas") readKeys(entry.path, "frames");
            if (entry.kind == "shapes") readKeys(entry.path, "bodies");
        }
    }

    void readKeys(const std::string& plist, const std::string& section) {
        engine::Value root;
        if (!engine::parsePlist(readText(root_ / plist), root) ||
            root[section].type() != engine::Value::Type::Dictionary) {
            unreadable_.push_back(plist);
            return;
        }
        for (const auto& [key, value] : root[section].asDict()) {
            keysByPlist_[plist].insert(key);
            if (section == "frames") allFrames_.insert(key);
        }
    }

    fs::path root_;
    std::map<std::string, std::set<std::string>> keysByPlist_;
    std::set<std::string> allFrames_;
    std::vector<std::string> unreadable_;
};

// ---------------------------------------------------------------- literals in the sources

struct SourceLiteral {
    std::string where;  // file:line
    std::string text;
};

/// The string literals of one C++ file, comments skipped. Escapes are kept as written: asset
/// names have none.
std::vector<SourceLiteral> stringLiterals(const fs::path& file) {
    const std::string code = readText(file);
    const std::string shown = fs::relative(file, kSourceDir).string();
    std::vector<SourceLiteral> literals;
    int line = 1;
    auto skipPast = [&](size_t& i, const std::string& end) {
        const size_t found = code.find(end, i);
        const size_t stop = found == std::string::npos ? code.size() : found + end.size();
        for (; i < stop; ++i) line += code[i] == '\n';
    };
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        if (c == '/' && next == '/') {
            skipPast(i, "\n");
        } else if (c == '/' && next == '*') {
            skipPast(i, "*/");
        } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(code[i - 1]))) {
            const size_t open = code.find('(', i);
            const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
            const int startLine = line;
            const size_t bodyStart = open + 1;
            skipPast(i, close);
            literals.push_back({shown + ":" + std::to_string(startLine),
                                code.substr(bodyStart, i - bodyStart - close.size())});
        } else if (c == '"' || (c == '\'' && (i == 0 || !std::isalnum(code[i - 1])))) {
            size_t end = i + 1;
            while (end < code.size() && code[end] != c && code[end] != '\n')
                end += code[end] == '\\' ? 2 : 1;
            if (c == '"')
                literals.push_back(
                    {shown + ":" + std::to_string(line), code.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            line += c == '\n';
            ++i;
        }
    }
    return literals;
}

bool looksLikeAssetName(const std::string& text) {
    for (const char* extension : {".png", ".plist", ".fnt", ".ttf", ".json", ".ExportJson"})
        if (endsWith(text, extension)) return true;
    for (const char* folder : {"marble/", "scene/", "fonts/", "particle/"})
        if (startsWith(text, folder)) return true;
    return false;
}

// Pieces the code joins with other text ("marble/terrain/" + stage + "/obstaclephysics.plist",
// prefix + "_on.png") are checked as the families below, not alone.
bool isNameFragment(const std::string& text) {
    return startsWith(text, ".") || startsWith(text, "/") || startsWith(text, "_") ||
           endsWith(text, "/") || endsWith(text, "_");
}

// Named files that are not assets: the desktop bridge's file and the recorded attempts in the
// player's data folder, and the system font the desktop demo falls back on.
const std::set<std::string> kNotAssets = {
    "leaderboard.json",
    "-last.json",
    "-best.json",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

std::vector<fs::path> gameSourceFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"Classes", "bridge", "platform/desktop"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
            const auto extension = entry.path().extension();
            if (extension == ".cpp" || extension == ".h") files.push_back(entry.path());
        }
    }
    return files;
}

// The actors' expression sprites take frame names under "expression/"
// (Vorpelin::playExpression adds it).
bool takesExpressionFrames(const std::string& where) {
    return startsWith(where, "Classes/Vorpelin");
}

TEST(AssetReferences, EveryAssetNamedInTheSourcesIsBuilt) {
    const auto& assets = BuiltAssets::instance();
    EXPECT_TRUE(assets.unreadable().empty())
        << "atlas or shape file not readable: " << assets.unreadable().front();
    int checked = 0;
    for (const auto& file : gameSourceFiles()) {
        for (const auto& literal : stringLiterals(file)) {
            const std::string& name = literal.text;
            if (!looksLikeAssetName(name) || isNameFragment(name) || kNotAssets.count(name))
                continue;
            ++checked;
            const bool found =
                assets.hasFrame(name) || assets.hasFile(name) ||
                (takesExpressionFrames(literal.where) && assets.hasFrame("expression/" + name)) ||
                (name.find('/') == std::string::npos && assets.hasFileNamed(name));
            EXPECT_TRUE(found) << literal.where << ": \"" << name
                               << "\" is neither an atlas frame nor a file";
        }
    }
    // guards the scanner itself: the game names far more than a handful of assets
    EXPECT_GT(checked, 50);
}

// ---------------------------------------------------------------- names built at run time

/// One asset a family of run-time names needs: a file, a frame of any atlas, or a key (frame
/// or body) of one named plist.
struct Needed {
    std::string name;
    std::string plist;  // empty: a file, or a frame of any loaded atlas
    bool isFile = false;
};

Needed file(std::string name) {
    return {std::move(name), {}, true};
}
Needed frame(std::string name) {
    return {std::move(name), {}, false};
}
Needed keyOf(std::string plist, std::string name) {
    return {std::move(name), std::move(plist), false};
}

std::string terrainFile(const std::string& stage, const std::string& file) {
    return "marble/terrain/" + stage + "/" + file;
}

class RunTimeNames : public ::testing::Test {
protected:
    RunTimeNames() : runner_(engine::freshTestFolder("assets/references")) {
        GlobalVariable::resetForTests();
        Entity_UserData::resetForTests();
        Util_SoundManager::resetForTests();
    }
    ~RunTimeNames() override {
        GlobalVariable::resetForTests();
        Entity_UserData::resetForTests();
        Util_SoundManager::resetForTests();
    }

    GlobalVariable& catalogue() { return *GlobalVariable::getInstance(); }

    void expectBuilt(const std::string& family, const std::vector<Needed>& needed) {
        const auto& assets = BuiltAssets::instance();
        ASSERT_FALSE(needed.empty()) << family << ": expanded to nothing";
        std::set<std::string> seen;  // a frame an animation repeats is reported once
        for (const auto& n : needed) {
            if (!seen.insert(n.plist + "|" + n.name).second) continue;
            if (n.isFile) {
                EXPECT_TRUE(assets.hasFile(n.name)) << family << ": no file " << n.name;
            } else if (n.plist.empty()) {
                EXPECT_TRUE(assets.hasFrame(n.name)) << family << ": no atlas has frame " << n.name;
            } else {
                EXPECT_TRUE(assets.holds(n.plist, n.name))
                    << family << ": " << n.plist << " has no " << n.name;
            }
        }
    }

    engine::HeadlessRunner runner_;
};

// VorpelinHero::createAccessories: top_<aid>, eye_<aid>, mouth_<aid> and <aid>/tattoo_1 (the
// tattoo animation runs over as many numbered frames as follow) for every catalogue item.
TEST_F(RunTimeNames, AccessoriesOfEveryCatalogueItem) {
    const struct {
        const char* prefix;
        const ShopItemList& items;
    } kinds[] = {{"top_", catalogue().topItems},
                 {"eye_", catalogue().eyeItems},
                 {"mouth_", catalogue().mouthItems}};
    std::vector<Needed> needed;
    for (const auto& kind : kinds)
        for (const auto& item : kind.items)
            needed.push_back(frame(kind.prefix + std::to_string(item->accessory->aid) + ".png"));
    for (const auto& item : catalogue().textureItems)
        needed.push_back(frame(std::to_string(item->accessory->aid) + "/tattoo_1.png"));
    expectBuilt("VorpelinHero.cpp accessories", needed);
}

// Physics_VorpelinWorld loads marble/terrain/<stage>/bgtexture and obstaclephysics; PitHell
// animates pitanim_<n> from the stage's atlas; pits pit1..pit5 and the gems
// (Gem::nameOfKind) need a frame and a body.
TEST_F(RunTimeNames, TerrainOfEveryStage) {
    auto pit = PitHell::createWithTexture(nullptr);
    std::vector<std::string> gems;
    for (int kind = 0; !Gem::nameOfKind(kind).empty(); ++kind)
        gems.push_back(Gem::nameOfKind(kind));
    ASSERT_EQ(catalogue().stageKeys.size(), 4u);
    for (const auto& stage : catalogue().stageKeys) {
        const std::string atlas = terrainFile(stage, "bgtexture.plist");
        const std::string shapes = terrainFile(stage, "obstaclephysics.plist");
        std::vector<Needed> needed{file(atlas), file(terrainFile(stage, "bgtexture.png")),
                                   file(shapes)};
        catalogue().currentStageKey = stage;
        pit->createAnimation();
        ASSERT_FALSE(pit->panicFrames().empty()) << stage;
        for (const auto* frames : {&pit->normalFrames(), &pit->panicFrames()})
            for (const auto& name : *frames) needed.push_back(keyOf(atlas, name));
        for (int n = 1; n <= 5; ++n) {
            const std::string name = "pit" + std::to_string(n);
            needed.push_back(keyOf(atlas, name + ".png"));
            needed.push_back(keyOf(shapes, name));
        }
        for (const auto& gem : gems) {
            needed.push_back(frame(gem + ".png"));
            needed.push_back(keyOf(shapes, gem));
        }
        expectBuilt("stage " + stage, needed);
    }
}

// GlobalVariable::parseLevel reads marble/levels/<n>.json; each pit and obstacle it names is
// made from a frame of its stage's atlas and a body of its stage's shape file.
TEST_F(RunTimeNames, EveryLevelFileAndWhatItPlaces) {
    const auto& records = Entity_UserData::getInstance()->levels;
    ASSERT_EQ(records.size(), 80u);
    for (size_t index = 0; index < records.size(); ++index) {
        const std::string family = "level " + std::to_string(index + 1);
        const std::string path = "marble/levels/" + std::to_string(index + 1) + ".json";
        if (!catalogue().parseLevel(int(index))) {
            ADD_FAILURE() << family << ": " << path << " does not load";
            continue;
        }
        const int stage = records[index].st;
        ASSERT_TRUE(stage >= 1 && size_t(stage) <= catalogue().stageKeys.size()) << family;
        const std::string& key = catalogue().stageKeys[size_t(stage - 1)];
        std::vector<Needed> needed{file(path)};
        const auto level = catalogue().getCurrentLevel();
        auto place = [&](const std::string& name) {
            needed.push_back(keyOf(terrainFile(key, "bgtexture.plist"), name + ".png"));
            needed.push_back(keyOf(terrainFile(key, "obstaclephysics.plist"), name));
        };
        for (const auto& pit : level->pits) place(pit.name);
        for (const auto& obstacle : level->obstacles) place(obstacle.name);
        expectBuilt(family, needed);
    }
}

std::vector<Needed> numberedFrames(const std::string& prefix, int first, int last) {
    std::vector<Needed> frames;
    for (int n = first; n <= last; ++n)
        frames.push_back(frame(prefix + std::to_string(n) + ".png"));
    return frames;
}

// Frame series the code numbers in loops or plays through Vorpelin::playExpression.
TEST_F(RunTimeNames, AnimationFrameSeries) {
    const struct {
        const char* family;
        const char* prefix;
        int first, last;
    } series[] = {
        {"Physics_VorpelinWorld.cpp explosion", "blow_", 1, 7},
        {"VorpelinHero.cpp invisible power-up", "invisible_", 1, 8},
        {"VorpelinHero.cpp magnet power-up", "magnet_", 1, 8},
        {"VorpelinHero.cpp idle", "expression/hero_idle_", 1, 3},
        {"VorpelinHero.cpp happy", "expression/hero_happy_", 2, 4},
        {"VorpelinHero.cpp in a pit", "expression/hero_pot_", 2, 3},
        {"VorpelinHero.cpp out of a pit", "expression/hero_outpot_", 1, 3},
        {"VorpelinHero.cpp power-up", "expression/hero_pu_", 1, 4},
        {"VorpelinHero.cpp angry", "expression/hero_angry_", 4, 4},
        {"VorpelinHero.cpp dead", "expression/hero_dead_", 1, 4},
        {"Vorpelin.cpp marble in a pit", "expression/marble_pot_", 1, 3},
        {"Vorpelin.cpp marble happy", "expression/marble_happy_", 1, 3},
    };
    for (const auto& s : series) expectBuilt(s.family, numberedFrames(s.prefix, s.first, s.last));
}

// TutorialDialog::pictureFileFor for pages 1 to 19, the range the dialogs' page lists draw from.
TEST_F(RunTimeNames, TutorialPages) {
    std::vector<Needed> needed;
    for (int page = 1; page <= 19; ++page)
        needed.push_back(file(TutorialDialog::pictureFileFor(page)));
    expectBuilt("TutorialDialog.cpp pages", needed);
}

std::vector<std::string> soundListNames() {
    std::vector<std::string> names;
    std::istringstream lines(readText(kSourceDir / "tools/soundgen/sounds.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name[0] != '#') names.push_back(name);
    }
    return names;
}

// Util_SoundManager::pathFor for every sound of the list, and for the names it builds: impacts
// marble_1..marble_11, coins coin1..coin5 and stage_<stage key>.
TEST_F(RunTimeNames, SoundsThroughTheSoundManager) {
    const auto& sound = *Util_SoundManager::getInstance();
    const auto listed = soundListNames();
    ASSERT_GT(listed.size(), 10u);
    std::vector<std::string> built;
    for (int n = 1; n <= 11; ++n) built.push_back("marble_" + std::to_string(n));
    for (int n = 1; n <= 5; ++n) built.push_back("coin" + std::to_string(n));
    for (const auto& stage : catalogue().stageKeys) built.push_back("stage_" + stage);
    const std::set<std::string> listedSet(listed.begin(), listed.end());
    std::vector<Needed> needed;
    for (const auto& name : listed) needed.push_back(file(sound.pathFor(name)));
    for (const auto& name : built) needed.push_back(file(sound.pathFor(name)));
    expectBuilt("Util_SoundManager.cpp sounds", needed);
    for (const auto& name : built)
        EXPECT_TRUE(listedSet.count(name)) << name << " is not in sounds.txt";
}

}  // namespace
