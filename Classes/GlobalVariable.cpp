/*
 * Keeps one shared object with the shop catalogue, the stage names, the tips and the level being
 * played. Its constructor reads the saved settings and builds the catalogue with the player's mini
 * game scores, so the Director and the player record must be ready before the first getInstance.
 * To play a level, selectLevel has parseLevel read the JSON file into a new Entity_Level and then
 * brings index, number and stage into line with it. The accessory getters shrink their lists as
 * the player comes to own things, and the news lines are picked with Function::random.
 */
#include "GlobalVariable.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include "Entity_UserData.h"
#include "Function.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

// Handing out the pointer by reference lets getInstance fill the slot and resetForTests empty it.
std::unique_ptr<GlobalVariable>& instanceSlot() {
    static std::unique_ptr<GlobalVariable> instance;
    return instance;
}

std::shared_ptr<Entity_ShopItem> makeItem(int id, int type, std::string code, std::string name,
                                          std::string description, float price) {
    auto item = std::make_shared<Entity_ShopItem>();
    item->id = id;
    item->type = type;
    item->code = std::move(code);
    item->name = std::move(name);
    item->description = std::move(description);
    item->gemPrice = price;
    return item;
}

// The aid numbers an accessory within its type and is what withoutOwned compares; the id is the
// separate number of the shop entry.
std::shared_ptr<Entity_ShopItem> makeAccessoryItem(int id, int type, int aid, std::string code,
                                                   std::string name, float price) {
    auto item = makeItem(id, type, std::move(code), std::move(name), "", price);
    item->accessory = Entity_Accessories{aid, type};
    return item;
}

// Number 1 costs 500, numbers 2 to 5 cost 1500, and the rest 2500.
float generatedAccessoryPrice(int k) {
    return k == 1 ? 500.0f : k <= 5 ? 1500.0f : 2500.0f;
}

// Entries count from 1 and the offset shifts their ids: 22 glasses with offset 14 get ids 15 to
// 36, codes "eye_1" to "eye_22" and aids 1 to 22.
ShopItemList generatedAccessoryList(int type, int count, int idOffset,
                                    const std::string& codePrefix, const std::string& namePrefix) {
    ShopItemList list;
    for (int k = 1; k <= count; ++k) {
        list.push_back(makeAccessoryItem(k + idOffset, type, k, codePrefix + std::to_string(k),
                                         namePrefix + std::to_string(k),
                                         generatedAccessoryPrice(k)));
    }
    return list;
}

// A stream writes 500.0f as "500", where std::to_string would give "500.000000".
std::string priceText(float price) {
    std::ostringstream text;
    text << price;
    return text.str();
}

// Reads the pots and the obstacles, which have the same shape; the callback decides which list an
// entry joins. An absent array adds nothing, and an absent coordinate or rotation reads as 0.
void readPlacedList(const rapidjson::Value& root, const char* key, int levelNumber,
                    const std::function<void(std::string, engine::Vec2, float)>& add) {
    const rapidjson::Value* array = Function::readArray(root, key);
    if (!array) return;
    for (const rapidjson::Value& element : array->GetArray()) {
        // The object test has to come first, since HasMember asserts on any other kind of value.
        if (!element.IsObject() || !element.HasMember("name") || !element["name"].IsString()) {
            engine::logError("level %d: an entry of \"%s\" has no name; skipped", levelNumber, key);
            continue;
        }
        add(Function::readString(element, "name"),
            {Function::readFloat(element, "x"), Function::readFloat(element, "y")},
            Function::readFloat(element, "rotation"));
    }
}

}  // namespace

GlobalVariable* GlobalVariable::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) instance = std::make_unique<GlobalVariable>();
    return instance.get();
}

// Pointers from an earlier getInstance dangle after this. The next call builds a fresh object,
// with the full catalogue and the built-in level again.
void GlobalVariable::resetForTests() {
    instanceSlot().reset();
}

// Starting from the built-in level means currentLevel is set even before a file has been loaded,
// or when loading one fails.
GlobalVariable::GlobalVariable()
    : stageNames{"Vorpelin Forest", "Vidir Oruziz", "Dedade Vero", "Vidor Uvar"},
      tips{"Use \"Invisible\" to pass through all obstacles.",
           "Use \"Shadow\" to summon your shadow.",
           "Collect all gems to buy new items and powerups.",
           "Just calm down.",
           "Check Shop for discount.",
           "Refill your life with elixir. Buy on Shop.",
           "Equip many accessories on Kostum Menu.",
           "You look great.",
           "You can farm gem by retry levels.",
           "Think before you make turn.",
           "Follow our twitter and FanPage for tips & tricks.",
           "Shooting Guide will help you to predict the rebound.",
           "."},
      stageKeys{"land", "desert", "ice", "future"},
      currentLevel(std::make_shared<const Entity_Level>(Entity_Level::builtIn())) {
    auto& settings = engine::Director::instance().userDefault();
    dontRate = settings.getBoolForKey("dontrate", false);
    isLogin = settings.getBoolForKey("islogin", false);
    buildShopCatalogue();
}

// Appends to the lists without clearing them, so it must run just once for each object; a second
// run would double every entry.
void GlobalVariable::buildShopCatalogue() {
    struct PowerUpRow {
        int id;
        const char* name;
        const char* description;
        float price;
        int pid;
    };
    const PowerUpRow powerUpRows[] = {
        {1, "Invisible", "Pass through obstacles", 200, Entity_PowerUp::Invisible},
        {2, "Force Energy", "Nobody can touch you", 500, Entity_PowerUp::ForceEnergy},
        {3, "Bom", "Break it", 500, Entity_PowerUp::Bom},
        {4, "Shadow", "Summon your shadow", 600, Entity_PowerUp::Shadow}};
    for (const PowerUpRow& row : powerUpRows) {
        auto item = makeItem(row.id, Entity_ShopItem::PowerUp, "powerup_" + std::to_string(row.id),
                             row.name, row.description, row.price);
        item->powerUp = Entity_PowerUp{row.pid, 0};
        powerUpItems.push_back(item);
    }

    // The elixir has to stay first in this list, because getRandomCanBuyShopItems reads its price
    // from the front.
    otherGoodsItems.push_back(
        makeItem(5, Entity_ShopItem::OtherGoods, "elixir", "Elixir", "Refill your life", 5000));
    const auto& miniGames = Entity_UserData::getInstance()->miniGamesScore;
    for (int k = 1; k <= 4; ++k) {
        auto item =
            makeItem(11 + k, Entity_ShopItem::OtherGoods, "minigames_" + std::to_string(k),
                     "Keep Running " + std::to_string(k), "Use 5 Bom to keep marble run", 5000);
        // The player record may hold fewer than four scores; an item past its end is still sold
        // but gets no score attached.
        if (size_t(k) <= miniGames.size()) item->miniGame = miniGames[k - 1];
        otherGoodsItems.push_back(item);
    }

    struct HatRow {
        const char* name;
        float price;
    };
    const HatRow hats[] = {{"Caplin Hat", 500},  {"Magician Hat", 1500}, {"Kupluk", 1500},
                           {"Viking Hat", 1500}, {"SMP Hat", 2000},      {"SMA Hat", 2000},
                           {"SD Hat", 2000},     {"Baret Ijo", 3000},    {"Polisi Hat", 3000}};
    // aid counts from 1 and the table from 0, so aid 3 is "Kupluk" with code "hat_3" and shop id
    // 8.
    for (int aid = 1; aid <= 9; ++aid) {
        topItems.push_back(makeAccessoryItem(aid + 5, Entity_ShopItem::Top, aid,
                                             "hat_" + std::to_string(aid), hats[aid - 1].name,
                                             hats[aid - 1].price));
    }
    eyeItems = generatedAccessoryList(Entity_ShopItem::Eye, 22, 14, "eye_", "Glasses ");
    mouthItems = generatedAccessoryList(Entity_ShopItem::Mouth, 29, 46, "mouth_", "Style ");
    textureItems = generatedAccessoryList(Entity_ShopItem::Texture, 15, 75, "texture_", "Texture ");
}

// Stages count from 1, so stage 1 is the first name; a number outside the list gives an empty
// string instead of reading past it.
std::string GlobalVariable::getStageName(int stage) const {
    if (stage < 1 || stage > int(stageNames.size())) return {};
    return stageNames[stage - 1];
}

std::string GlobalVariable::getRandomNews() const {
    // With 13 tips the bounds are 0 and 12. The upper one is hardly ever returned, so the last tip
    // almost never shows, yet it is still a valid index if it comes up.
    return tips[Function::random(0, int(tips.size()) - 1)];
}

std::string GlobalVariable::getRandomCanBuyShopItems() const {
    const Entity_UserData& user = *Entity_UserData::getInstance();
    const float gems = static_cast<float>(user.currentGem);
    // A player short of lives who can pay for the elixir is told of it before anything else, and
    // no random number is drawn.
    if (user.life < Entity_UserData::kMaxLife && otherGoodsItems.front()->gemPrice <= gems) {
        return "Elixir is available on shop. Refill your life.";
    }
    ShopItemList affordable;
    for (const ShopItemList* list :
         {&powerUpItems, &otherGoodsItems, &topItems, &eyeItems, &mouthItems, &textureItems}) {
        for (const auto& item : *list) {
            if (item->gemPrice <= gems) affordable.push_back(item);
        }
    }
    // Without this return an empty list would make the index below -1.
    if (affordable.empty()) return "Collect more Gem to buy items.";
    int count = int(affordable.size());
    // The upper bound is exclusive, so the draw runs from 0 to count and the next line folds count
    // back onto the last item. With 3 items the draws 0 to 3 are equally likely, and both 2 and 3
    // pick the last, giving it half the chances.
    int picked = Function::random(0, count + 1);
    if (picked >= count) picked = count - 1;
    const Entity_ShopItem& item = *affordable[picked];
    if (item.type == Entity_ShopItem::PowerUp) {
        return "Use " + item.name + " to help. Available on shop. " + priceText(item.gemPrice) +
               " Gem.";
    }
    return "Buy " + item.name + " on shop. " + priceText(item.gemPrice) + " Gem.";
}

ShopItemList GlobalVariable::getElixir() const {
    ShopItemList elixirs;
    for (const auto& item : otherGoodsItems) {
        // Matches by prefix, so a code such as "elixir_2" would be included as well. The result
        // shares its items with the catalogue.
        if (item->code.starts_with("elixir")) elixirs.push_back(item);
    }
    return elixirs;
}

// Erases from the member list itself and returns that same list. A getter call can therefore shift
// the items under a reference kept from an earlier call, so iterators and positions must not be
// held across calls.
ShopItemList& GlobalVariable::withoutOwned(ShopItemList& list, int accessoryType) {
    for (const Entity_Accessories& owned :
         Entity_UserData::getInstance()->accessoriesOfType(accessoryType)) {
        auto match = std::find_if(list.begin(), list.end(), [&](const auto& item) {
            return item->accessory && item->accessory->aid == owned.aid;
        });
        // On later calls an owned accessory is already gone and nothing matches; erasing end()
        // would be undefined.
        if (match != list.end()) list.erase(match);
    }
    return list;
}

const ShopItemList& GlobalVariable::getTopItems() {
    return withoutOwned(topItems, Entity_Accessories::Top);
}
const ShopItemList& GlobalVariable::getEyeItems() {
    return withoutOwned(eyeItems, Entity_Accessories::Eye);
}
const ShopItemList& GlobalVariable::getBottomItems() {
    return withoutOwned(mouthItems, Entity_Accessories::Mouth);
}
const ShopItemList& GlobalVariable::getTextureItems() {
    return withoutOwned(textureItems, Entity_Accessories::Texture);
}

// Changes the stage number and its key together, so the two stay in step; a rejected number leaves
// both as they were.
void GlobalVariable::setTerrain(int stage) {
    if (stage < 1 || size_t(stage) > stageKeys.size()) {
        engine::logWarning("setTerrain: no stage %d", stage);
        return;
    }
    currentStage = stage;
    currentStageKey = stageKeys[size_t(stage - 1)];
}

bool GlobalVariable::selectLevel(int index) {
    // Must come first: it proves that the index lies within the records, which the lookup below
    // relies on, and a failure here returns before any field has changed.
    if (!parseLevel(index)) return false;
    currentLevelIndex = index;
    currentLevelNumber = index + 1;
    // The stage follows the level, 20 levels to a stage; the board and the title read it from
    // the level's record, so a record read back with another stage is set right.
    const int stage = index / Entity_UserData::kLevelsPerStage + 1;
    // A reference into the player record, so the correction below changes the record itself and
    // not a copy. Index 19 gives stage 1 and index 20 gives stage 2.
    Entity_UserLevel& record = Entity_UserData::getInstance()->levels[size_t(index)];
    if (record.st != stage) {
        engine::logWarning("level %d was recorded on stage %d; it belongs to stage %d", index + 1,
                           record.st, stage);
        record.st = stage;
    }
    setTerrain(stage);
    return true;
}

// Replaces the board alone; currentLevelIndex, currentLevelNumber and the stage stay as they are,
// so selectLevel is the call that keeps them all in step.
bool GlobalVariable::parseLevel(int index) {
    const auto& levels = Entity_UserData::getInstance()->levels;
    if (index < 0 || size_t(index) >= levels.size()) {
        engine::logError("parseLevel: no level record at index %d (the record holds %zu)", index,
                         levels.size());
        return false;
    }
    const int levelNumber = index + 1;
    const std::string asset = "marble/levels/" + std::to_string(levelNumber) + ".json";
    auto& files = engine::Director::instance().fileUtils();
    // Looking for the file before reading it lets the log tell a missing level from a damaged one.
    if (!files.fullPathFor(asset)) {
        engine::logError("parseLevel: level file %s not found; keeping the current level",
                         asset.c_str());
        return false;
    }
    std::string text = files.getStringFromFile(asset);
    rapidjson::Document document;
    // Valid JSON can also be a bare array or number, which has no fields to read, so the root must
    // be an object.
    if (!engine::parseJson(document, text) || !document.IsObject()) {
        engine::logError("parseLevel: %s is not a JSON object; keeping the current level",
                         asset.c_str());
        return false;
    }
    // Filled apart from currentLevel, so nobody sees a half-read board. Absent fields read as 0
    // and do not make the load fail.
    auto level = std::make_shared<Entity_Level>();
    level->row = Function::readInt(document, "row");
    level->column = Function::readInt(document, "column");
    level->start = {Function::readFloat(document, "x"), Function::readFloat(document, "y")};
    readPlacedList(document, "pots", levelNumber,
                   [&](std::string name, engine::Vec2 at, float rotation) {
                       level->pits.push_back({std::move(name), at, rotation});
                   });
    readPlacedList(document, "obstacles", levelNumber,
                   [&](std::string name, engine::Vec2 at, float rotation) {
                       level->obstacles.push_back({std::move(name), at, rotation});
                   });
    if (const rapidjson::Value* marbles = Function::readArray(document, "marbles")) {
        for (const rapidjson::Value& element : marbles->GetArray()) {
            // Unlike pots and obstacles, marbles need no name, and an entry that is not an object
            // is passed over without a log line. A missing type reads as 0.
            if (!element.IsObject()) continue;
            level->marbles.push_back(
                {Function::readInt(element, "type"),
                 {Function::readFloat(element, "x"), Function::readFloat(element, "y")}});
        }
    }
    // The switch happens once everything has been read. Whoever still holds the pointer from
    // getCurrentLevel keeps the earlier board alive and unchanged.
    currentLevel = std::move(level);
    return true;
}
