/*
 * Holds the achievement list, checks it against the counters of the player record and stores it as
 * Base64-encoded JSON under one settings key. The constructor loads the stored list or falls back
 * to the built-in catalogue. refreshAchievementData() marks what has been reached, queues it,
 * saves, and then shows a toast or leaves it waiting while announcements are held.
 * releaseAnnouncements() ends such a hold, and getNextOpenAchievement() empties the queue one by
 * one. The type numbers 1 to 20 tie together the catalogue rows, the description texts and the
 * counters.
 */
#include "Entity_AllAchievement.h"

#include <array>
#include <charconv>

#include "Base64.h"
#include "Entity_UserData.h"
#include "Function.h"
#include "Util_Dialog.h"
#include "engine/Director.h"
#include "engine/JsonDocument.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kStoreKey = "acvdata";
constexpr const char* kUnlockedToast = "new achievement unlocked";
constexpr float kToastSeconds = 2.0f;

// Slot i of both arrays belongs to tier i + 1, so a requirement and its name must be moved
// together.
struct Kind {
    std::array<int, 5> requirements;
    std::array<const char*, 5> names;
};

// A row's position is its type minus 1, and description() and counterOfType() rely on the same
// numbering. Types are also written to the stored list, so reordering rows would pair old stored
// entries with the wrong meaning; new kinds belong at the end, with a case in both switches.
const std::array<Kind, 20> kCatalogueKinds = {{
    {{10, 1000, 50000, 250000, 1000000},
     {"Novice Gem Collector", "Amateur Gem Collector", "Intermediate Gem Collector",
      "Pro Gem Collector", "Expert Gem Collector"}},
    {{50, 2000, 50000, 100000, 500000},
     {"Novice Green Collector", "Amateur Green Collector", "Intermediate Green Collector",
      "Pro Green Collector", "Expert Green Collector"}},
    {{100, 5000, 20000, 200000, 800000},
     {"Novice Blue Collector", "Amateur Blue Collector", "Intermediate Blue Collector",
      "Pro Blue Collector", "Expert Blue Collector"}},
    {{200, 10000, 100000, 500000, 1000000},
     {"Novice Red Collector", "Amateur Red Collector", "Intermediate Red Collector",
      "Pro Red Collector", "Expert Red Collector"}},
    {{500, 15000, 150000, 500000, 1000000},
     {"Novice Gold Collector", "Amateur Gold Collector", "Intermediate Gold Collector",
      "Pro Gold Collector", "Expert Gold Collector"}},
    {{1000, 15000, 150000, 500000, 1000000},
     {"First Buyer", "Amateur Spender", "Spender", "Real Spender", "Royal Spender"}},
    {{10, 100, 250, 500, 1000},
     {"Be Social With Vorpelin!", "Vorpelin Sharer", "Vorpelin Socialite", "Vorpelin Promotor",
      "Social Spammer"}},
    {{1, 1000, 10000, 100000, 1000000},
     {"First Shooter", "Vorpelin Shooter", "Experienced Shooter", "Pro Shooter", "Mad Shooter"}},
    {{10, 100, 500, 1000, 5000},
     {"PowerUp Novice", "PowerUp Amateur", "PowerUp Pro", "PowerUp Specialist", "PowerUp Maniac"}},
    {{12, 24, 36, 48, 60},
     {"Little Helper of Vorpelin Forest", "Big Help For Vorpelin Forest",
      "Respect From Vorpelin Forest", "Honor From Vorpelin Forest", "Vorpelin Forest Savior"}},
    {{12, 24, 36, 48, 60},
     {"The Savior Save Vidir Oruziz!", "Big Help For Vidir Oruziz", "Respect For The Savior",
      "Honor From Vidir Oruziz", "Vidir Oruziz Hero"}},
    {{12, 24, 36, 48, 60},
     {"The Hero in Dedade Vero", "Another Help From The Hero", "Respect For The Hero",
      "Honor From Dedade Vero", "Master of Dedade Vero"}},
    {{12, 24, 36, 48, 60},
     {"The Master Survive!", "Toughful Help From The Master", "Respect For The Master",
      "Honor From Vidor Uvar", "King of Vidor Uvar"}},
    {{180, 240, 360, 480, 540},
     {"Stone Star", "Bronze Star", "Silver Star", "Gold Star", "Platinum Star"}},
    {{15, 100, 250, 500, 1000},
     {"Obs' Tucker", "Obs' Cleaner", "Obs' Breaker", "Obs' Destroyer", "Obs' Crusher"}},
    {{25, 100, 250, 500, 1000}, {"Little Helper", "Helper", "Big Helper", "Hero", "Savior"}},
    {{3600000, 18000000, 90000000, 180000000, 360000000},
     {"Novice Vorpeliners", "Amateur Vorpeliners", "Experienced Vorpeliners", "Pro Vorpeliners",
      "Expert Vorpeliners"}},
    {{13, 65, 247, 533, 1001},
     {"Getting Tired Of Playing?", "More Tired Of Playing?", "Really Tired Of Playing?",
      "Very Tired Of Playing?", "Extremely Tired Of Playing?"}},
    {{19, 77, 333, 555, 1045},
     {"Run From Death", "Refuse The Death", "Deal With The Angble", "Angble Saves You",
      "Trying To Be Immortal?"}},
    {{10, 100, 1000, 2500, 5000},
     {"Press Play Button For Play, Right?", "Already Think To Press Play Button Only",
      "Experienced Play Button Presser", "Are You Very Intend To Play?",
      "Expert Play Button Presser"}},
}};

// Both type and tier count from 1. The text is built once for the catalogue and then stored with
// the achievement, and an unknown type gives an empty text.
std::string description(int type, int tier, int requirement) {
    const std::string n = std::to_string(requirement);
    static const std::array<const char*, 4> stages = {"Vorpelin Forest", "Vidir Oruziz",
                                                      "Dedade Vero", "Vidor Uvar"};
    // These texts repeat the requirements of type 17, which are in milliseconds: tier 3 needs
    // 90000000, and divided by 3600000 that is 25 hours. A changed requirement needs a changed
    // text here.
    static const std::array<const char*, 5> playHours = {"1 hour", "5 hours", "25 hours",
                                                         "50 hours", "100 hours"};
    switch (type) {
        case 1:
            return "Collect " + n + " total gems";
        case 2:
            return "Collect " + n + " green gems";
        case 3:
            return "Collect " + n + " blue gems";
        case 4:
            return "Collect " + n + " red gems";
        case 5:
            return "Collect " + n + " gold gems";
        case 6:
            return "Spend " + n + " total of gems";
        case 7:
            return "Share Vorpelin activities " + n + " times";
        case 8:
            return "Shoot Vorpelin " + n + " times";
        case 9:
            return "Use PowerUp " + n + " times";
        case 10:
        case 11:
        case 12:
        case 13: {
            // Types 10 to 13 map to slots 0 to 3, so type 12 gives "Dedade Vero".
            std::string stage = stages[type - 10];
            if (tier < 5) return "Complete " + n + " levels in " + stage;
            // The first stage's final tier has always been spelt this way.
            return type == 10 ? "Complete All levels in Vorpenin Forest"
                              : "Complete All levels in " + stage;
        }
        case 14:
            return tier < 5 ? "Collect " + n + " stars" : "Collect All stars";
        case 15:
            return "Destroy " + n + " obstacles";
        case 16:
            return "Save " + n + " total marbles";
        case 17:
            return std::string("Play Vorpelin for ") + playHours[tier - 1];
        case 18:
            return "Vorpelin died " + n + " times";
        case 19:
            return "Revive " + n + " times";
        case 20:
            return "Press Play Button " + n + " times";
        default:
            return {};
    }
}

void appendNumber(std::string& out, int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so 16 are enough. to_chars()
    // writes no terminating zero, which is why the end is taken from result.ptr.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// A static inside a function is created on first use, so the slot does not depend on the
// initialisation order of other files. Handing out the pointer by reference lets resetForTests()
// empty it.
std::unique_ptr<Entity_AllAchievement>& instanceSlot() {
    static std::unique_ptr<Entity_AllAchievement> instance;
    return instance;
}

}  // namespace

// The slot is filled only after the constructor has returned. Code that runs during loading must
// not call this function, since it would find the slot empty and start building another instance.
Entity_AllAchievement* Entity_AllAchievement::getInstace() {
    auto& instance = instanceSlot();
    if (!instance) instance = std::make_unique<Entity_AllAchievement>();
    return instance.get();
}

// The next getInstace() loads from the settings again. Pointers obtained earlier are dangling
// after this call.
void Entity_AllAchievement::resetForTests() {
    instanceSlot().reset();
}

// The toast goes through a stored function so that it can be replaced. Callers test toast_ first,
// so an empty function simply means no toast.
Entity_AllAchievement::Entity_AllAchievement()
    : toast_(
          [](const std::string& text, float seconds) { Util_Dialog::showToast(text, seconds); }) {
    loadAchievements();
}

AchievementList Entity_AllAchievement::defaultCatalogue() {
    AchievementList list;
    list.reserve(kCatalogueKinds.size() * kTiers);
    for (int type = 1; type <= int(kCatalogueKinds.size()); ++type) {
        const Kind& kind = kCatalogueKinds[type - 1];
        for (int tier = 1; tier <= kTiers; ++tier) {
            auto achievement = std::make_shared<Entity_Achievement>();
            // Ids run without gaps in list order. With five tiers, type 3 tier 2 gets 5 * 2 + 2 =
            // 12, which is "Amateur Blue Collector" with requirement 5000.
            achievement->id = kTiers * (type - 1) + tier;
            achievement->type = type;
            achievement->requirement = kind.requirements[tier - 1];
            achievement->name = kind.names[tier - 1];
            achievement->description = description(type, tier, achievement->requirement);
            list.push_back(achievement);
        }
    }
    return list;
}

// An empty setting counts as nothing stored and leads straight to the defaults. A list that parses
// is used as it is, without being saved again.
void Entity_AllAchievement::loadAchievements() {
    std::string stored = engine::Director::instance().userDefault().getStringForKey(kStoreKey, "");
    if (!stored.empty()) {
        engine::log("loadUserAchievements");
        if (parseStoredText(Base64::decode(stored))) return;
        engine::logError(
            "acvdata: stored achievements do not decode to a JSON array; "
            "loading the default catalogue");
        // Loading the defaults saves them over the stored text, so it is kept first.
        engine::Director::instance().userDefault().keepValueAside(kStoreKey);
    }
    loadDefaultAchievements();
}

// Every entry starts as not achieved, so the next refreshAchievementData() unlocks again whatever
// the player's counters already satisfy. Saving at once means the next start finds a stored list.
void Entity_AllAchievement::loadDefaultAchievements() {
    engine::log("loadDefaultAchievements");
    all_ = defaultCatalogue();
    newlyUnlocked_.clear();
    saveAchievements();
}

// Returns false without touching any member if the text is not a JSON array, so the caller can
// still choose the defaults. Names, descriptions and requirements come from the stored text, so a
// change to kCatalogueKinds does not alter a list that is already stored.
bool Entity_AllAchievement::parseStoredText(const std::string& json) {
    rapidjson::Document document;
    if (!engine::parseJson(document, json) || !document.IsArray()) return false;
    AchievementList loaded;
    for (const rapidjson::Value& element : document.GetArray()) {
        // An element that is not an object is skipped, and the rest of the list still loads.
        if (!element.IsObject()) continue;
        auto achievement = std::make_shared<Entity_Achievement>();
        achievement->id = Function::readInt(element, "acv_id");
        achievement->name = Function::readString(element, "acv_name");
        achievement->description = Function::readString(element, "acv_desc");
        achievement->type = Function::readInt(element, "acv_type");
        achievement->requirement = Function::readInt(element, "acv_req");
        achievement->achieved = Function::readBool(element, "acv_is_achieved");
        achievement->isNew = Function::readBool(element, "acv_is_new");
        loaded.push_back(achievement);
    }
    all_ = std::move(loaded);
    // The queue points at objects of the replaced list, so it must not outlive it. Entries loaded
    // with isNew set are not queued again.
    newlyUnlocked_.clear();
    return true;
}

// Writes the text by hand; the keys must stay the same as those parseStoredText() reads.
std::string Entity_AllAchievement::convertAllToJson() const {
    std::string out;
    // Reserves about 160 bytes per entry plus the two brackets, so 100 entries get 16002 bytes up
    // front. This only saves reallocations, and longer texts still fit.
    out.reserve(all_.size() * 160 + 2);
    out += '[';
    for (size_t i = 0; i < all_.size(); ++i) {
        const Entity_Achievement& achievement = *all_[i];
        // The comma goes before each entry except the first, so there is no trailing comma and an
        // empty list becomes "[]".
        if (i) out += ',';
        out += "{\"acv_id\":";
        appendNumber(out, achievement.id);
        out += ",\"acv_name\":";
        engine::appendJsonString(out, achievement.name);
        out += ",\"acv_desc\":";
        engine::appendJsonString(out, achievement.description);
        out += ",\"acv_type\":";
        appendNumber(out, achievement.type);
        out += ",\"acv_req\":";
        appendNumber(out, achievement.requirement);
        out += ",\"acv_is_achieved\":";
        out += achievement.achieved ? "true" : "false";
        out += ",\"acv_is_new\":";
        out += achievement.isNew ? "true" : "false";
        out += '}';
    }
    out += ']';
    return out;
}

void Entity_AllAchievement::saveAchievements() const {
    auto& settings = engine::Director::instance().userDefault();
    settings.setStringForKey(kStoreKey, Base64::encode(convertAllToJson()));
    settings.flush();
}

// Maps a type to the counter it is measured by. An empty optional means an unknown type, which is
// different from a counter that is still 0, and the caller never unlocks such an entry.
std::optional<int> Entity_AllAchievement::counterOfType(const Entity_UserData& user, int type) {
    switch (type) {
        case 1:
            return user.lifeTimeGem;
        case 2:
        case 3:
        case 4:
        case 5:
            // Types 2 to 5 map to slots 0 to 3 in the order green, blue, red, gold, as in the
            // catalogue; type 4 reads slot 2.
            return user.lifeTimeGemByColor[type - 2];
        case 6:
            return user.lifetimeGemSpent;
        case 7:
            return user.shareCount;
        case 8:
            return user.shootCount;
        case 9:
            return user.powerUpUsedCount;
        case 10:
        case 11:
        case 12:
        case 13:
            return user.levelFinishedCount[type - 10];
        case 14:
            return user.starCount;
        case 15:
            return user.obstacleDestroyedCount;
        case 16:
            return user.marbleSavedCount;
        case 17:
            // Has to be in milliseconds, the unit of the requirements of type 17.
            return user.playingTime;
        case 18:
            return user.deathCount;
        case 19:
            return user.revivedCount;
        case 20:
            return user.startButtonPressedCount;
        default:
            return std::nullopt;
    }
}

// Returns how many achievements this call unlocked. One jump can pass several tiers: a shootCount
// going from 0 to 1500 unlocks the tiers for 1 and 1000 and returns 2.
int Entity_AllAchievement::refreshAchievementData() {
    Entity_UserData& user = *Entity_UserData::getInstance();
    // Runs before any counter is read, so the comparisons below see its effect on the record.
    user.countForAchievement();
    int unlocked = 0;
    for (const auto& achievement : all_) {
        // An achievement once reached is not looked at again, so it stays achieved even if its
        // counter drops later.
        if (achievement->achieved) continue;
        std::optional<int> counter = counterOfType(user, achievement->type);
        if (!counter || *counter < achievement->requirement) continue;
        achievement->achieved = true;
        achievement->isNew = true;
        // Queue and list share the same object, so a change to its flags through one is seen
        // through the other.
        newlyUnlocked_.push_back(achievement);
        ++unlocked;
    }
    // Saves on every call, even with nothing unlocked, and before the toast, so an announced
    // achievement has already been stored.
    saveAchievements();
    if (unlocked > 0 && holding_) {
        // During a hold only this flag is kept, so several refreshes that unlock something still
        // end in a single toast.
        announcementWaits_ = true;
    } else if (unlocked > 0 && toast_) {
        toast_(kUnlockedToast, kToastSeconds);
    }
    return unlocked;
}

// Ends the hold. With announce false the waiting toast is dropped, but the unlocked achievements
// stay in the queue for getNextOpenAchievement().
void Entity_AllAchievement::releaseAnnouncements(bool announce) {
    holding_ = false;
    // The flag is copied and cleared before the toast function runs, so the same wait cannot be
    // announced twice.
    const bool waited = announcementWaits_;
    announcementWaits_ = false;
    if (waited && announce && toast_) toast_(kUnlockedToast, kToastSeconds);
}

// Hands out each queued achievement once, oldest first, and null when none is left, so a caller
// can loop until null. isNew is left unchanged.
std::shared_ptr<Entity_Achievement> Entity_AllAchievement::getNextOpenAchievement() {
    if (newlyUnlocked_.empty()) return nullptr;
    auto next = newlyUnlocked_.front();
    newlyUnlocked_.pop_front();
    return next;
}
