/*
 * Declares a tappable card that is restyled from an achievement record. The tap handling comes
 * from ClickSprite, and getAchievement() tells a click receiver which record the tapped card
 * stands for.
 */
#pragma once
// One achievement card: unlocked ones show their globe, wood frame, icon, name and description;
// locked ones a lock and "Achievement Locked".
#include <memory>
#include <string>

#include "ClickSprite.h"
#include "Entity_Achievement.h"
#include "engine/Label.h"

class AchievementItem : public ClickSprite {
public:
    static std::shared_ptr<AchievementItem> create();

    void setAchievementData(const Entity_Achievement* achievement);
    /// The wood frame of slot k (1 to 5).
    void setWood(int slot);
    // ClickSprite's press pulse returns to the scale it read at its start, so a value set during a
    // pulse is overwritten.
    void setDistance(float scale) { setScale(scale); }

    const Entity_Achievement* getAchievement() const { return achievement_; }
    // This and the getters below lend the pointer; the card keeps ownership.
    engine::Sprite* getLockBox() const { return lockBox_.get(); }
    engine::Sprite* getLock() const { return lock_.get(); }
    engine::Sprite* getGlobe() const { return globe_.get(); }
    engine::Sprite* getWood() const { return wood_.get(); }
    engine::Sprite* getIcon() const { return icon_.get(); }
    engine::LabelTTF* getTitle() const { return title_.get(); }
    engine::LabelTTF* getDescription() const { return description_.get(); }

    static constexpr engine::Color3B kUnlockedInk{236, 218, 194};
    static constexpr engine::Color3B kLockedInk{31, 10, 7};

private:
    void build();
    engine::SpritePtr addPicture(const std::string& frame, int z);

    // Not owned: the record must stay alive for as long as the card refers to it.
    const Entity_Achievement* achievement_ = nullptr;
    engine::SpritePtr lockBox_;
    engine::SpritePtr lock_;
    engine::SpritePtr globe_;
    engine::SpritePtr wood_;
    engine::SpritePtr icon_;
    std::shared_ptr<engine::LabelTTF> title_;
    std::shared_ptr<engine::LabelTTF> description_;
};
