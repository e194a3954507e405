/*
 * Holds the player's progress in memory and stores it as Base64-encoded JSON under one settings
 * key. A new instance starts with new-player values; loadData replaces them with the stored
 * record, and since a save overwrites that record, loading has to come first. Gameplay events
 * change a counter and pass through saveAndRefresh, which stores the record and re-checks
 * achievements, while simpler changes just call saveData. The append helpers write the JSON by
 * hand and the read helpers take it back, so a key changed on one side must change on the other.
 */
#include "Entity_UserData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Base64.h"
#include "Entity_AllAchievement.h"
#include "Entity_ShopItem.h"
#include "Function.h"
#include "engine/Director.h"
#include "engine/JsonDocument.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kStoreKey = "userdata";

// The lives clock of an epoch time, as the 32-bit "lastLifeRegen" holds it.
int32_t wrappedClock(int64_t epochMs) {
    // Keeps the low 32 bits, so the clock wraps about every 49.7 days. An epoch time of 2147483648
    // becomes -2147483648.
    return int32_t(uint32_t(uint64_t(epochMs)));
}

// The slot is separate from getInstance so that resetForTests can empty it and the next
// getInstance builds a fresh record.
std::unique_ptr<Entity_UserData>& instanceSlot() {
    static std::unique_ptr<Entity_UserData> instance;
    return instance;
}

// --- Writing ---

void appendNumber(std::string& out, int64_t value) {
    // A 64-bit number needs at most 20 characters with its sign, so to_chars cannot run out of
    // room. It writes no terminator, which is why the append is bounded by result.ptr.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendField(std::string& out, const char* keyWithColon, int32_t value) {
    out += keyWithColon;
    appendNumber(out, value);
}

// The key text must already end with the opening bracket; the closing one is added here. The
// values 1, 0, 0, 2 come out as 1,0,0,2 between them.
void appendFourArray(std::string& out, const char* keyWithBracket,
                     const std::array<int32_t, 4>& values) {
    out += keyWithBracket;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        appendNumber(out, values[i]);
    }
    out += ']';
}

void appendAccessoryText(std::string& out, const Entity_Accessories& accessory) {
    out += "{\"aid\":";
    appendNumber(out, accessory.aid);
    out += ", \"at\":";
    appendNumber(out, accessory.at);
    out += '}';
}

void appendSlot(std::string& out, const char* separatorAndKey,
                const std::optional<Entity_Accessories>& slot) {
    out += separatorAndKey;
    // An empty slot is written as null, which readSlot turns back into an empty slot because it is
    // not an object.
    if (slot)
        appendAccessoryText(out, *slot);
    else
        out += "null";
}

void appendCharacter(std::string& out, const Entity_MarbleCharacter& character) {
    out += "{\"cid\":";
    appendNumber(out, character.cid);
    out += ",\"cn\":";
    // The name is free text, so the JSON helper writes it; the literals around it add no quotes of
    // their own.
    engine::appendJsonString(out, character.cn);
    appendSlot(out, ", \"t\":", character.top);
    appendSlot(out, ", \"e\":", character.eye);
    appendSlot(out, ", \"m\":", character.mouth);
    appendSlot(out, ", \"tex\":", character.texture);
    out += '}';
}

void appendPowerUp(std::string& out, const Entity_PowerUp& powerUp) {
    out += "{\"pid\":";
    appendNumber(out, powerUp.pid);
    out += ", \"pc\":";
    appendNumber(out, powerUp.pc);
    out += '}';
}

void appendMiniGame(std::string& out, const Entity_MiniGames& game) {
    out += "{\"mgId\":";
    appendNumber(out, game.mgId);
    out += ", \"mgScore\":";
    appendNumber(out, game.mgScore);
    out += ", \"mgTitle\":";
    engine::appendJsonString(out, game.mgTitle);
    out += ", \"mgDesc\":";
    engine::appendJsonString(out, game.mgDesc);
    out += ", \"mgPriceGem\":";
    appendNumber(out, game.mgPriceGem);
    out += ", \"mgActive\":";
    out += game.mgActive ? "true" : "false";
    out += '}';
}

void appendLevel(std::string& out, const Entity_UserLevel& level) {
    out += "{\"n\":";
    appendNumber(out, level.n);
    out += ", \"s\":";
    appendNumber(out, level.s);
    out += ", \"sc\":";
    appendNumber(out, level.sc);
    out += ", \"st\":";
    appendNumber(out, level.st);
    out += '}';
}

// Writes a comma before each element except the first, so an empty list becomes a bare pair of
// brackets. As in appendFourArray, the key text brings the opening bracket.
template <typename List, typename AppendOne>
void appendList(std::string& out, const char* keyWithBracket, const List& list,
                AppendOne appendOne) {
    out += keyWithBracket;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendOne(out, list[i]);
    }
    out += ']';
}

// --- Reading ---

std::array<int32_t, 4> readFourArray(const rapidjson::Value& object, const char* key) {
    // Starts with four zeros, so a missing or short array leaves zeros at the end. Entries past
    // the fourth are ignored and one that is not a 32-bit integer counts as 0: [3, "x"] reads as
    // 3, 0, 0, 0.
    std::array<int32_t, 4> values{};
    const rapidjson::Value* array = Function::readArray(object, key);
    if (!array) return values;
    for (rapidjson::SizeType i = 0; i < array->Size() && i < values.size(); ++i) {
        const rapidjson::Value& entry = (*array)[i];
        values[i] = entry.IsInt() ? entry.GetInt() : 0;
    }
    return values;
}

Entity_Accessories readAccessory(const rapidjson::Value& object) {
    return {Function::readInt(object, "aid"), Function::readInt(object, "at")};
}

std::optional<Entity_Accessories> readSlot(const rapidjson::Value& character, const char* key) {
    // FindMember needs a JSON object, so callers check the type first: forEachObject passes
    // objects alone, and loadData tests activeCharacter before reading it.
    auto it = character.FindMember(key);
    if (it == character.MemberEnd() || !it->value.IsObject()) return std::nullopt;
    return readAccessory(it->value);
}

// Makes a new object on each call, so the active character and its twin in the collection come out
// of the JSON as two separate objects; the end of loadData joins them again.
std::shared_ptr<Entity_MarbleCharacter> readCharacter(const rapidjson::Value& object) {
    auto character = std::make_shared<Entity_MarbleCharacter>();
    character->cid = Function::readInt(object, "cid");
    character->cn = Function::readString(object, "cn");
    character->top = readSlot(object, "t");
    character->eye = readSlot(object, "e");
    character->mouth = readSlot(object, "m");
    character->texture = readSlot(object, "tex");
    return character;
}

std::shared_ptr<Entity_MiniGames> readMiniGame(const rapidjson::Value& object) {
    auto game = std::make_shared<Entity_MiniGames>();
    game->mgId = Function::readInt(object, "mgId");
    game->mgScore = Function::readInt(object, "mgScore");
    game->mgTitle = Function::readString(object, "mgTitle");
    game->mgDesc = Function::readString(object, "mgDesc");
    game->mgPriceGem = Function::readInt(object, "mgPriceGem");
    game->mgActive = Function::readBool(object, "mgActive");
    return game;
}

Entity_UserLevel readLevel(const rapidjson::Value& object) {
    Entity_UserLevel level;
    level.n = Function::readInt(object, "n");
    level.s = Function::readInt(object, "s");
    level.sc = Function::readInt(object, "sc");
    level.st = Function::readInt(object, "st");
    return level;
}

// Calls `each` for every object element of the array under `key` (others are skipped).
template <typename Each>
void forEachObject(const rapidjson::Value& object, const char* key, Each each) {
    // A missing array results in no calls, so a list that the caller has cleared beforehand stays
    // empty.
    const rapidjson::Value* array = Function::readArray(object, key);
    if (!array) return;
    for (const rapidjson::Value& element : array->GetArray()) {
        if (element.IsObject()) each(element);
    }
}

// The index counts from 0 while level and stage numbers count from 1. Index 0 gives level 1 of
// stage 1, and index kLevelsPerStage gives the first level of stage 2.
Entity_UserLevel newPlayerLevel(int index) {
    Entity_UserLevel level;
    level.n = index + 1;
    level.st = index / Entity_UserData::kLevelsPerStage + 1;
    return level;
}

std::vector<std::shared_ptr<Entity_MiniGames>> newPlayerMiniGames() {
    std::vector<std::shared_ptr<Entity_MiniGames>> games;
    // The ids follow the list order, 1 at position 0 up to 4 at position 3. buyItem relies on that
    // order because it picks a game by position.
    for (int id = 1; id <= 4; ++id) {
        auto game = std::make_shared<Entity_MiniGames>();
        game->mgId = id;
        game->mgTitle = "Keep Running " + std::to_string(id);
        game->mgPriceGem = id == 1 ? 500 : 3000;
        games.push_back(game);
    }
    return games;
}

// Single-precision sum of a balance and a shop price, as whole gems.
int32_t addPrice(int32_t balance, float price) {
    // A float holds whole numbers exactly up to 16777216, so a larger balance can be rounded:
    // 16777217 plus a price of 0 gives 16777216.
    float sum = static_cast<float>(balance) + price;
    constexpr float kTop = 2147483520.0f;  // largest float below 2^31
    // Converting a float outside the 32-bit range is undefined, so both ends are clamped before
    // the cast. The negated test also catches a sum that is not a number, and then the balance is
    // returned unchanged.
    if (!(sum < kTop)) return sum != sum ? balance : std::numeric_limits<int32_t>::max();
    if (sum <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

}  // namespace

// Builds the record on first use with new-player values and does not read storage; loadData has to
// be called for that. The record stays owned here, so callers must not delete the pointer.
Entity_UserData* Entity_UserData::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) instance = std::make_unique<Entity_UserData>();
    return instance.get();
}

void Entity_UserData::resetForTests() {
    // Destroys the record, so pointers handed out earlier by getInstance are invalid afterwards.
    instanceSlot().reset();
}

Entity_UserData::Entity_UserData() {
    resetToNewPlayer();
}

// Changes memory only and leaves the stored text alone until the next save. loadData also uses it
// as the base that the stored fields are laid over.
void Entity_UserData::resetToNewPlayer() {
    life = kMaxLife;
    lastLifeRegen = lifeTiming = 0;
    lastLifeRegenEpochMs = 0;
    currentGem = 5000;
    lifeTimeGem = fl = 0;
    lifeTimeGemByColor = {};
    lifetimeGemSpent = deathCount = playingTime = startButtonPressedCount = shareCount = 0;
    shootCount = powerUpUsedCount = 0;
    arrowCount = 50;
    levelFinishedCount = {};
    starCount = obstacleDestroyedCount = revivedCount = marbleSavedCount = topSpeed = 0;
    maxSavedCharacter = 36;
    // There must be an active character at all times, because convertAllToJson dereferences it
    // without a check.
    activeCharacter = std::make_shared<Entity_MarbleCharacter>();
    activeCharacter->cn = "Vorpelin";
    dayMilis = bonusCount = 0;
    accessories.clear();
    // The per-type lists repeat what accessories holds, so they are emptied along with it;
    // otherwise accessoriesOfType would still offer items that the record no longer has.
    for (auto& list : accessoriesByType_) list.clear();
    powerUps = {{Entity_PowerUp::Invisible, 1},
                {Entity_PowerUp::ForceEnergy, 1},
                {Entity_PowerUp::Bom, 1},
                {Entity_PowerUp::Shadow, 1}};
    savedMarbleCharacters.clear();
    miniGamesScore = newPlayerMiniGames();
    levels.clear();
    for (int i = 0; i < kLevelCount; ++i) levels.push_back(newPlayerLevel(i));
}

// --- Storage ---

std::string Entity_UserData::convertAllToJson() const {
    // The first key brings the opening brace and the later ones their leading comma, so a new
    // field belongs after the first and needs its own comma. The reserved size is a starting
    // capacity and no limit.
    std::string out;
    out.reserve(6000);
    appendField(out, "{\"life\":", life);
    appendField(out, ",\"lastLifeRegen\":", lastLifeRegen);
    appendField(out, ",\"lifeTiming\":", lifeTiming);
    appendField(out, ",\"currentGem\":", currentGem);
    appendField(out, ",\"lifeTimeGem\":", lifeTimeGem);
    appendField(out, ",\"fl\":", fl);
    appendFourArray(out, ",\"lifeTimeGemByColor\":[", lifeTimeGemByColor);
    appendField(out, ",\"lifetimeGemSpent\":", lifetimeGemSpent);
    appendField(out, ",\"deathCount\":", deathCount);
    appendField(out, ",\"playingTime\":", playingTime);
    appendField(out, ",\"startButtonPressedCount\":", startButtonPressedCount);
    appendField(out, ",\"shareCount\":", shareCount);
    appendField(out, ",\"shootCount\":", shootCount);
    appendField(out, ",\"powerUpUsedCount\":", powerUpUsedCount);
    appendField(out, ",\"arrowCount\":", arrowCount);
    appendFourArray(out, ",\"levelFinishedCount\":[", levelFinishedCount);
    appendField(out, ",\"starCount\":", starCount);
    appendField(out, ",\"obstacleDestroyedCount\":", obstacleDestroyedCount);
    appendField(out, ",\"revivedCount\":", revivedCount);
    appendField(out, ",\"marbleSavedCount\":", marbleSavedCount);
    appendField(out, ",\"topSpeed\":", topSpeed);
    appendField(out, ",\"maxSavedCharacter\":", maxSavedCharacter);
    out += ",\"activeCharacter\":";
    appendCharacter(out, *activeCharacter);
    appendField(out, ",\"dayMilis\":", dayMilis);
    appendField(out, ",\"bonusCount\":", bonusCount);
    appendList(out, ",\"accessories\":[", accessories, appendAccessoryText);
    appendList(out, ",\"powerUps\":[", powerUps, appendPowerUp);
    // The elements are pointers and are dereferenced as they are, so the collection and the
    // mini-game list must not contain null.
    appendList(out, ",\"savedMarbleCharacters\":[", savedMarbleCharacters,
               [](std::string& text, const auto& character) { appendCharacter(text, *character); });
    appendList(out, ",\"miniGamesScore\":[", miniGamesScore,
               [](std::string& text, const auto& game) { appendMiniGame(text, *game); });
    appendList(out, ",\"levels\":[", levels, appendLevel);
    // Written by appendNumber directly because appendField takes a 32-bit value and would cut the
    // epoch time.
    out += ",\"lastLifeRegenEpochMs\":";
    appendNumber(out, lastLifeRegenEpochMs);
    out += '}';
    return out;
}

std::string Entity_UserData::encodedSaveText() const {
    return Base64::encode(convertAllToJson());
}

// Replaces the stored record as a whole; no field is saved by itself. A save therefore also stores
// changes made earlier by methods that do not save, such as fullLife and countForAchievement.
void Entity_UserData::saveData() {
    auto& settings = engine::Director::instance().userDefault();
    settings.setStringForKey(kStoreKey, encodedSaveText());
    settings.flush();
}

void Entity_UserData::loadData() {
    std::string stored = engine::Director::instance().userDefault().getStringForKey(kStoreKey, "");
    // Nothing is stored yet, so the record keeps its present values, which are those of a new
    // player on a fresh instance.
    if (stored.empty()) return;
    std::string json = Base64::decode(stored);
    rapidjson::Document document;
    if (!engine::parseJson(document, json) || !document.IsObject()) {
        engine::logError(
            "userdata: stored player record does not decode to a JSON object; "
            "starting with new-player values");
        // The next save replaces the stored text, so it is kept first.
        engine::Director::instance().userDefault().keepValueAside(kStoreKey);
        // Leaves before the reset below, so unreadable text does not change the record in memory.
        return;
    }
    // Resetting first gives a defined value to whatever is not assigned below: without their keys,
    // dayMilis and bonusCount stay 0 and the active character stays the default one.
    resetToNewPlayer();
    const rapidjson::Value& root = document;
    using Function::readInt;
    // revive tests for exactly kMaxLife to start the clock, and updateLifeRegen returns early
    // above kMaxLife - 1, so a life count outside 0 to kMaxLife is pulled back into range here.
    life = std::clamp(readInt(root, "life"), 0, kMaxLife);
    lastLifeRegen = readInt(root, "lastLifeRegen");
    lifeTiming = readInt(root, "lifeTiming");
    // Beyond a few thousand years the arithmetic of the lives clock could overflow.
    lastLifeRegenEpochMs = Function::readInt64(root, "lastLifeRegenEpochMs");
    if (lastLifeRegenEpochMs < 0 || lastLifeRegenEpochMs > kLatestEpochMs) lastLifeRegenEpochMs = 0;
    currentGem = readInt(root, "currentGem");
    lifeTimeGem = readInt(root, "lifeTimeGem");
    fl = std::max(readInt(root, "fl"), 0);
    lifeTimeGemByColor = readFourArray(root, "lifeTimeGemByColor");
    lifetimeGemSpent = readInt(root, "lifetimeGemSpent");
    deathCount = readInt(root, "deathCount");
    playingTime = readInt(root, "playingTime");
    startButtonPressedCount = readInt(root, "startButtonPressedCount");
    shareCount = readInt(root, "shareCount");
    shootCount = readInt(root, "shootCount");
    powerUpUsedCount = readInt(root, "powerUpUsedCount");
    arrowCount = readInt(root, "arrowCount");
    levelFinishedCount = readFourArray(root, "levelFinishedCount");
    starCount = readInt(root, "starCount");
    obstacleDestroyedCount = readInt(root, "obstacleDestroyedCount");
    revivedCount = readInt(root, "revivedCount");
    marbleSavedCount = readInt(root, "marbleSavedCount");
    topSpeed = readInt(root, "topSpeed");
    maxSavedCharacter = readInt(root, "maxSavedCharacter");
    if (Function::hasMember(root, "dayMilis")) dayMilis = readInt(root, "dayMilis");
    if (Function::hasMember(root, "bonusCount")) bonusCount = readInt(root, "bonusCount");

    auto active = root.FindMember("activeCharacter");
    if (active != root.MemberEnd() && active->value.IsObject())
        activeCharacter = readCharacter(active->value);

    // The per-type lists were already emptied by resetToNewPlayer. appendAccessory fills both
    // kinds of list from the one that is stored.
    accessories.clear();
    forEachObject(root, "accessories",
                  [&](const rapidjson::Value& v) { appendAccessory(readAccessory(v)); });
    // Drops the four starting power-ups, so the stored list alone decides what the player holds. A
    // power-up missing from it counts as 0, and addPowerUp creates its entry when needed.
    powerUps.clear();
    forEachObject(root, "powerUps", [&](const rapidjson::Value& v) {
        powerUps.push_back({readInt(v, "pid"), readInt(v, "pc")});
    });
    savedMarbleCharacters.clear();
    forEachObject(root, "savedMarbleCharacters", [&](const rapidjson::Value& v) {
        savedMarbleCharacters.push_back(readCharacter(v));
    });
    levels.clear();
    // Levels past the game's last are never played; keeping them would only swell every save.
    forEachObject(root, "levels", [&](const rapidjson::Value& v) {
        if (levels.size() < size_t(kLevelCount)) levels.push_back(readLevel(v));
    });
    // A short level list would strand the stage map; the missing levels start unplayed.
    while (levels.size() < size_t(kLevelCount))
        levels.push_back(newPlayerLevel(int(levels.size())));
    miniGamesScore.clear();
    forEachObject(root, "miniGamesScore",
                  [&](const rapidjson::Value& v) { miniGamesScore.push_back(readMiniGame(v)); });
    // Without this a record with no mini-games would leave buyItem no entry to activate.
    if (miniGamesScore.empty()) miniGamesScore = newPlayerMiniGames();

    // Makes the active character the same object as the first saved one with equal accessories, so
    // that a change to one shows in the other. The match ignores cid and cn, and those of the
    // saved character take over. Without a match the active character remains an object of its
    // own.
    for (const auto& saved : savedMarbleCharacters) {
        if (saved->isDressedLike(*activeCharacter)) {
            activeCharacter = saved;
            break;
        }
    }
}

// --- Counters ---

void Entity_UserData::saveAndRefresh() {
    // The record and the achievements it unlocks go to storage in one write.
    engine::FlushBatch oneWrite(&engine::Director::instance().userDefault());
    // Callers change their counters before they come here, so that both the stored record and the
    // achievement check see the new values.
    saveData();
    Entity_AllAchievement::getInstace()->refreshAchievementData();
}

void Entity_UserData::gotGem(int color, int amount) {
    currentGem = Function::saturatingAdd(currentGem, amount);
    lifeTimeGem = Function::saturatingAdd(lifeTimeGem, amount);
    // A color outside 0 to 3 still counts in the balance and the lifetime total but in no color
    // slot: 10 gems of color 4 raise currentGem and lifeTimeGem by 10 and leave the four slots as
    // they are.
    if (color >= 0 && color < int(lifeTimeGemByColor.size())) {
        lifeTimeGemByColor[color] = Function::saturatingAdd(lifeTimeGemByColor[color], amount);
    }
    saveAndRefresh();
}

void Entity_UserData::dead() {
    deathCount = Function::saturatingAdd(deathCount, 1);
    saveAndRefresh();
}

void Entity_UserData::shoot() {
    shootCount = Function::saturatingAdd(shootCount, 1);
    saveAndRefresh();
}

void Entity_UserData::marbleSaved(int count) {
    marbleSavedCount = Function::saturatingAdd(marbleSavedCount, count);
    saveAndRefresh();
}

void Entity_UserData::usePowerUp(int pid) {
    powerUpUsedCount = Function::saturatingAdd(powerUpUsedCount, 1);
    for (Entity_PowerUp& powerUp : powerUps) {
        // Stops at the first entry with this pid, just as getPowerUpCount and addPowerUp do, so
        // the three work on the same entry.
        if (powerUp.pid == pid) {
            powerUp.pc = Function::saturatingAdd(powerUp.pc, -1);
            break;
        }
    }
    saveAndRefresh();
}

void Entity_UserData::addPlayingTime(int milliseconds) {
    // Milliseconds in a signed 32-bit field reach their top after about 24.8 days of play, hence
    // the saturating sum.
    playingTime = Function::saturatingAdd(playingTime, milliseconds);
    saveAndRefresh();
}

void Entity_UserData::startClicked() {
    startButtonPressedCount = Function::saturatingAdd(startButtonPressedCount, 1);
    saveAndRefresh();
}

void Entity_UserData::share() {
    shareCount = Function::saturatingAdd(shareCount, 1);
    saveAndRefresh();
}

void Entity_UserData::destroyObstacle() {
    obstacleDestroyedCount = Function::saturatingAdd(obstacleDestroyedCount, 1);
    saveAndRefresh();
}

void Entity_UserData::setTopSpeed(int speed) {
    // Keeps the highest speed seen. An equal or lower one returns early, which also spares the
    // save and the achievement check.
    if (speed <= topSpeed) return;
    topSpeed = speed;
    saveAndRefresh();
}

// --- Other changes ---

void Entity_UserData::useArrow() {
    // Saves the record but, unlike the counters above, does not re-check the achievements.
    arrowCount = Function::saturatingAdd(arrowCount, -1);
    saveData();
}

void Entity_UserData::addPowerUp(int pid, int count) {
    // Raises an existing entry and adds a new one only when none has this pid, so there is one
    // entry to look up. Both paths save.
    for (Entity_PowerUp& powerUp : powerUps) {
        if (powerUp.pid == pid) {
            powerUp.pc = Function::saturatingAdd(powerUp.pc, count);
            saveData();
            return;
        }
    }
    powerUps.push_back({pid, count});
    saveData();
}

// Does not save, so loadData can call it for each stored item and buyItem can store the item
// together with the price. An accessory whose type has no list stays in accessories and is still
// written to storage, but accessoriesOfType will not find it.
void Entity_UserData::appendAccessory(const Entity_Accessories& accessory) {
    accessories.push_back(accessory);
    if (accessory.at >= 0 && accessory.at < int(accessoriesByType_.size())) {
        accessoriesByType_[accessory.at].push_back(accessory);
    }
}

void Entity_UserData::addAccessories(const Entity_Accessories& accessory) {
    appendAccessory(accessory);
    saveData();
}

const std::vector<Entity_Accessories>& Entity_UserData::accessoriesOfType(int type) const {
    // The result is a reference, so an unknown type needs an empty list that outlives the call.
    // For a known type it refers to the live list, and adding an accessory can invalidate
    // iterators into it.
    static const std::vector<Entity_Accessories> none;
    if (type < 0 || type >= int(accessoriesByType_.size())) return none;
    return accessoriesByType_[type];
}

void Entity_UserData::setActiveCharacter(std::shared_ptr<Entity_MarbleCharacter> character) {
    // A null active character would crash the next save, since convertAllToJson dereferences it.
    if (!character) {
        engine::logError("userdata: refusing to make an empty character the active one");
        return;
    }
    activeCharacter = std::move(character);
    saveData();
}

std::shared_ptr<Entity_MarbleCharacter> Entity_UserData::createNewMarble() {
    auto character = std::make_shared<Entity_MarbleCharacter>();
    // The number is taken before the character is added, so the first one gets 0 and the fourth
    // gets 3.
    character->cid = int(savedMarbleCharacters.size());
    savedMarbleCharacters.push_back(character);
    saveData();
    // Returns the collection's own object, not a copy. What the caller changes on it afterwards
    // reaches storage with the next save. The active character is left as it was.
    return character;
}

int Entity_UserData::getPowerUpCount(int pid) const {
    for (const Entity_PowerUp& powerUp : powerUps) {
        if (powerUp.pid == pid) return powerUp.pc;
    }
    return 0;
}

void Entity_UserData::countForAchievement() {
    // Counts afresh from the level list instead of adding to the old totals, so repeated calls
    // give the same result. It does not save; that is left to the caller.
    levelFinishedCount = {};
    starCount = 0;
    for (const Entity_UserLevel& level : levels) {
        starCount = Function::saturatingAdd(starCount, level.s);
        // The stage check keeps the index within the four slots. A level with 3 stars in stage 2
        // adds 3 to starCount and 1 to levelFinishedCount[1]; one without stars adds nothing to
        // either.
        if (level.s >= 1 && level.st >= 1 && level.st <= 4) ++levelFinishedCount[level.st - 1];
    }
}

// --- Lives, daily bonus, buying ---

bool Entity_UserData::revive() {
    if (life < 1) return false;
    // The clock starts when the first life is taken from a full set. With fewer lives it is
    // already running, and restarting it would throw away the time already waited.
    if (life == kMaxLife) {
        setLifeClockStart(Function::epochMillisecondsNow());
        lifeTiming = kLifeRegenMs;
    }
    --life;
    revivedCount = Function::saturatingAdd(revivedCount, 1);
    saveAndRefresh();
    return true;
}

void Entity_UserData::setLifeClockStart(int64_t epochMs) {
    // Both forms are set together because lifeClockElapsed trusts the full time only while its low
    // 32 bits equal lastLifeRegen.
    lastLifeRegenEpochMs = epochMs;
    lastLifeRegen = wrappedClock(epochMs);
}

// The full start counts only while it agrees with "lastLifeRegen": an older version moves that
// alone. Otherwise the 32-bit clock decides, good for about 24 days.
int64_t Entity_UserData::lifeClockElapsed(int64_t nowEpochMs) const {
    if (lastLifeRegenEpochMs != 0 && wrappedClock(lastLifeRegenEpochMs) == lastLifeRegen) {
        return nowEpochMs - lastLifeRegenEpochMs;
    }
    // Unsigned subtraction gives the right distance across a wrap: from 2147483000 to -2147483000
    // it yields 1296 ms.
    return int32_t(uint32_t(wrappedClock(nowEpochMs)) - uint32_t(lastLifeRegen));
}

void Entity_UserData::updateLifeRegen() {
    // A full set has nothing to regrow, so the clock and the stored record are left alone.
    if (life > kMaxLife - 1) return;
    const int64_t now = Function::epochMillisecondsNow();
    const int64_t elapsed = lifeClockElapsed(now);
    int64_t hours = elapsed / kLifeRegenMs;
    // If the device clock was set back, elapsed is negative; without this limit the sum below
    // would take lives away.
    if (hours < 1) hours = 0;
    // Unchanged when no hour has passed; from here on the full start is kept as well.
    setLifeClockStart(now - elapsed + hours * kLifeRegenMs);
    // The sum is made in 64 bits because a long absence can give a huge number of hours, and only
    // a result that fits under kMaxLife is narrowed. After two and a half intervals with room for
    // two lives, life grows by 2, the clock start moves to half an interval ago and lifeTiming
    // becomes the remaining half.
    if (int64_t(life) + hours <= kMaxLife) {
        life += int32_t(hours);
        lifeTiming = int32_t(kLifeRegenMs - elapsed % kLifeRegenMs);
    } else {
        life = kMaxLife;
        lifeTiming = 0;
    }
    saveData();
}

// Does not save; buyItem does so once the price is taken. The clock start of 0 means that no full
// time is known, and revive sets a real one when the next life is spent.
void Entity_UserData::fullLife() {
    life = kMaxLife;
    lifeTiming = 0;
    setLifeClockStart(0);
}

int Entity_UserData::bonusGem() {
    int32_t day = Function::dayNumberNow();
    // Despite its name, dayMilis holds a day number. The test is for equality, so any other day
    // pays a bonus, and a second call on the same day returns 0 and changes nothing.
    if (day == dayMilis) return 0;
    dayMilis = day;
    // A stored position outside the cycle (only from a tampered save) restarts it.
    bonusCount = bonusCount >= 0 && bonusCount < kBonusCycle ? bonusCount + 1 : 1;
    // The position moves on once per bonus taken, and skipped days do not set it back. Position 0
    // becomes 1 and pays one step, 1 becomes 2 and pays two, and after kBonusCycle it starts again
    // at 1.
    int amount = bonusCount * kBonusStepGems;
    // gotGem also saves, so the day and the position must be set before it. Color 0 is a real
    // slot, so the bonus counts in the first color total as well.
    gotGem(0, amount);
    return amount;
}

void Entity_UserData::buyItem(const Entity_ShopItem& item) {
    if (item.isAccessory() && item.accessory) {
        appendAccessory(*item.accessory);
    } else if (item.type == Entity_ShopItem::PowerUp && item.powerUp) {
        addPowerUp(item.powerUp->pid, 1);
    } else if (item.type == Entity_ShopItem::OtherGoods) {
        if (item.id == 5) {
            if (life <= kMaxLife - 1) fullLife();
        } else if (item.code.starts_with("minigames_") && item.code.size() == 11) {
            // The prefix has 10 characters, which leaves one for the digit: "minigames_3" gives
            // position 2. A character below '1' turns into a huge unsigned number, so the upper
            // bound check rejects it too.
            size_t position = size_t(item.code.back() - '1');
            if (position < 4 && position < miniGamesScore.size())
                miniGamesScore[position]->mgActive = true;
        }
    }
    // The same helper charges and counts: an item for 500 takes a balance of 5000 to 4500 and
    // raises lifetimeGemSpent by 500.
    currentGem = addPrice(currentGem, -item.gemPrice);
    lifetimeGemSpent = addPrice(lifetimeGemSpent, item.gemPrice);
    saveAndRefresh();
}
