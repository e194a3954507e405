// Dressing the chosen character: wearing, replacing and taking off, the preview, the marks,
// saving, tabs and pages of the owned accessories.
#include <gtest/gtest.h>

#include <algorithm>

#include "Entity_UserData.h"
#include "PagedCardGrid.h"
#include "SaloonFixture.h"
#include "SaloonItem.h"
#include "SaloonLayer.h"
#include "VorpelinHeroWithoutBody.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace saloon_test {
namespace {

using Type = Entity_Accessories::Type;

// Compares the frame object with the one in the cache, not names. A name the cache does not know
// gives false, so a misspelt name cannot match a sprite that has no frame.
bool showsFrame(const engine::Sprite& sprite, const std::string& frame) {
    auto expected = engine::Director::instance().spriteFrameCache().getSpriteFrameByName(frame);
    return expected && sprite.getSpriteFrame() == expected;
}

TEST_F(SaloonTest, TappingWornAccessoryTakesItOffAndAnotherReplacesIt) {
    own(Type::Eye, 3);
    Scene_Saloon& saloon = open();
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabEye));
    ASSERT_EQ(shownIds(), (std::vector<int>{1, 2, 3}));

    // Items count from 0 and accessories from 1, so item 1 is the card of accessory 2.
    tapOn(*saloon.getCardRow()->getItem(1));
    EXPECT_EQ(edited->eye, (Entity_Accessories{2, Type::Eye}));
    EXPECT_EQ(markedIds(), (std::vector<int>{2}));
    EXPECT_TRUE(saloon.getPreview()->getEye()->isVisible());
    EXPECT_TRUE(showsFrame(*saloon.getPreview()->getEye(), "eye_2.png"));

    // Wearing another of the same kind replaces the first directly, and the mark moves along with
    // it.
    tapOn(*saloon.getCardRow()->getItem(2));
    EXPECT_EQ(edited->eye, (Entity_Accessories{3, Type::Eye}));
    EXPECT_EQ(markedIds(), (std::vector<int>{3}));
    EXPECT_TRUE(showsFrame(*saloon.getPreview()->getEye(), "eye_3.png"));

    // The same card again: a tap on what is worn empties the slot, removes the mark and hides the
    // part in the preview.
    tapOn(*saloon.getCardRow()->getItem(2));
    EXPECT_FALSE(edited->eye.has_value());
    EXPECT_TRUE(markedIds().empty());
    EXPECT_FALSE(saloon.getPreview()->getEye()->isVisible());
}

TEST_F(SaloonTest, EachKindGoesToItsOwnSlotAndPreviewPart) {
    own(Type::Top, 2);
    own(Type::Mouth, 2);
    own(Type::Texture, 4);
    Scene_Saloon& saloon = open();
    // The room opens on the tops, so this first tap needs no tab change.
    tapOn(*saloon.getCardRow()->getItem(1));
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabBottom));
    tapOn(*saloon.getCardRow()->getItem(0));
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabTexture));
    tapOn(*saloon.getCardRow()->getItem(3));

    EXPECT_EQ(edited->top, (Entity_Accessories{2, Type::Top}));
    EXPECT_EQ(edited->mouth, (Entity_Accessories{1, Type::Mouth}));
    EXPECT_EQ(edited->texture, (Entity_Accessories{4, Type::Texture}));
    EXPECT_FALSE(edited->eye.has_value());
    // The four numbers are eye, mouth, top and texture, with 0 for an empty slot. The worn ids
    // differ from one another, so a swapped pair would change the string.
    EXPECT_EQ(edited->getUrlPattern(), "0.1.2.4");

    VorpelinHeroWithoutBody& preview = *saloon.getPreview();
    EXPECT_TRUE(showsFrame(*preview.getTop(), "top_2.png"));
    EXPECT_TRUE(showsFrame(*preview.getMouth(), "mouth_1.png"));
    EXPECT_TRUE(preview.getTextureSprite()->isVisible());
    // The pattern runs; whichever frame is up, it is one of texture 4's.
    const auto patternFrames = VorpelinHeroWithoutBody::tattooFrames(4);
    ASSERT_FALSE(patternFrames.empty());
    // The pattern is animated, so the test accepts any of its frames and does not depend on the
    // moment it looks.
    EXPECT_TRUE(std::any_of(patternFrames.begin(), patternFrames.end(), [&](const auto& frame) {
        return showsFrame(*preview.getTextureSprite(), frame);
    }));
    EXPECT_FALSE(preview.getEye()->isVisible());
    // A texture card shows the texture's icon, not its pattern.
    EXPECT_TRUE(showsFrame(*saloon.getCardRow()->getItem(3)->getIcon(), "icon_texture_4.png"));
}

TEST_F(SaloonTest, DressingIsSavedAndShowsInTheCollectionsCharacter) {
    own(Type::Top, 1);
    Scene_Saloon& saloon = open();
    tapOn(*saloon.getCardRow()->getItem(0));

    auto& collection = Entity_UserData::getInstance()->savedMarbleCharacters;
    // Compares pointers: the collection holds the very character being dressed, not a copy of it.
    EXPECT_EQ(collection.back(), edited);
    // Throws the record in memory away and loads it again, so the checks below see what was
    // stored. The collection is fetched anew because the earlier reference belongs to the old
    // record.
    Entity_UserData::resetForTests();
    Entity_UserData::getInstance()->loadData();
    const auto& reloaded = Entity_UserData::getInstance()->savedMarbleCharacters;
    ASSERT_FALSE(reloaded.empty());
    EXPECT_EQ(reloaded.back()->top, (Entity_Accessories{1, Type::Top}));
    EXPECT_EQ(reloaded.back()->cn, "dressed");
}

TEST_F(SaloonTest, CardsMarkWhatTheCharacterAlreadyWearsWhenTheRoomOpens) {
    own(Type::Top, 4);
    // Worn before the room opens, so the mark and preview must come from the character and not
    // from a tap.
    edited->top = Entity_Accessories{3, Type::Top};
    Scene_Saloon& saloon = open();
    EXPECT_EQ(markedIds(), (std::vector<int>{3}));
    EXPECT_TRUE(showsFrame(*saloon.getPreview()->getTop(), "top_3.png"));
}

TEST_F(SaloonTest, TabWithNothingOwnedShowsTheNoteNoCardsNoDotsAndNoMarker) {
    // Only eyes are owned while the room opens on the tops, which gives an empty first tab and a
    // filled one to change to.
    own(Type::Eye, 2);
    Scene_Saloon& saloon = open();
    EXPECT_EQ(saloon.getActiveTab(), Scene_Saloon::kTabTop);
    EXPECT_TRUE(saloon.getCardRow()->getEmptyNote()->isVisible());
    EXPECT_EQ(saloon.getCardRow()->getEmptyNote()->getString(),
              "No item here. Just go to Shop and buy some items.");
    for (int i = 0; i < SaloonLayer::kCardCount; ++i) EXPECT_TRUE(cardHidden(i)) << i;
    EXPECT_EQ(visibleDots(), 0);
    EXPECT_FALSE(saloon.getGrid()->getMarker()->isVisible());

    // A long swipe over nothing turns no page, and the grid takes taps afterwards.
    swipe(-300);
    // A swipe that left the grid busy would block the tap on the tab that follows.
    EXPECT_FALSE(saloon.getGrid()->isBusy());
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabEye));
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(saloon.getCardRow()->getEmptyNote()->isVisible());
    // Two cards fit on one page, and a single page still gets its dot and marker.
    EXPECT_EQ(visibleDots(), 1);
    EXPECT_TRUE(saloon.getGrid()->getMarker()->isVisible());
}

TEST_F(SaloonTest, SevenEyesMakeTwoPagesAndSwipesWrapBetweenThem) {
    own(Type::Eye, 7);
    Scene_Saloon& saloon = open();
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabEye));
    // Six cards fit on a page, so seven make two pages and the second holds just one card.
    EXPECT_EQ(saloon.getGrid()->getPageCount(), 2);
    EXPECT_EQ(visibleDots(), 2);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Too short to turn the page: the row stays on page 0 and its cards are back at full scale.
    // 250 in either direction is enough.
    swipe(-199);
    EXPECT_EQ(saloon.getPage(), 0);
    EXPECT_FLOAT_EQ(saloon.getCardRow()->getItem(0)->getScale(), 1);

    swipe(-250);
    EXPECT_EQ(saloon.getPage(), 1);
    EXPECT_EQ(shownIds(), (std::vector<int>{7}));
    for (int i = 1; i < SaloonLayer::kCardCount; ++i) EXPECT_TRUE(cardHidden(i)) << i;
    EXPECT_EQ(saloon.getGrid()->getMarker()->getPosition(), (engine::Vec2{160, 110}));

    // The same direction again, from the last page, wraps to the first.
    swipe(-250);
    EXPECT_EQ(saloon.getPage(), 0);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // The opposite direction from the first page wraps to the last.
    swipe(250);
    EXPECT_EQ(saloon.getPage(), 1);
}

TEST_F(SaloonTest, DressingOnTheSecondPageKeepsThatPage) {
    own(Type::Eye, 7);
    Scene_Saloon& saloon = open();
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabEye));
    swipe(-250);
    // Item 0 is now accessory 7, since items count within the page shown. Refreshing the marks
    // after dressing must not send the row back to page 0.
    tapOn(*saloon.getCardRow()->getItem(0));
    EXPECT_EQ(edited->eye, (Entity_Accessories{7, Type::Eye}));
    EXPECT_EQ(saloon.getPage(), 1);
    EXPECT_EQ(markedIds(), (std::vector<int>{7}));
}

TEST_F(SaloonTest, TabSwitchesKeepExactlyOneOnAndStartAtTheFirstPage) {
    own(Type::Top, 7);
    own(Type::Eye, 1);
    Scene_Saloon& saloon = open();
    // Collects the tabs whose switch shows its second picture, index 1, so that a tab left on by
    // mistake appears in the list too.
    auto onTabs = [&] {
        std::vector<int> on;
        for (int tab = Scene_Saloon::kTabTop; tab <= Scene_Saloon::kTabTexture; ++tab)
            if (saloon.getTabSwitch(tab)->getActiveIndex() == 1) on.push_back(tab);
        return on;
    };
    EXPECT_EQ(onTabs(), (std::vector<int>{Scene_Saloon::kTabTop}));

    // Tapping the tab that is already active must not toggle it off, which would leave none on.
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabTop));
    EXPECT_EQ(onTabs(), (std::vector<int>{Scene_Saloon::kTabTop}));
    EXPECT_EQ(saloon.getActiveTab(), Scene_Saloon::kTabTop);

    // Leaves the first page, so that finding page 0 after coming back shows a reset and not an
    // unchanged page.
    swipe(-250);
    ASSERT_EQ(saloon.getPage(), 1);
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabTexture));
    EXPECT_EQ(onTabs(), (std::vector<int>{Scene_Saloon::kTabTexture}));
    EXPECT_TRUE(shownIds().empty());

    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabTop));
    EXPECT_EQ(saloon.getPage(), 0);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // One click for each of the three tab taps, including the one on the active tab; the swipe
    // adds none.
    EXPECT_EQ(clickSounds(), 3);
}

TEST_F(SaloonTest, TabSwitchesStandBelowOneAnother) {
    Scene_Saloon& saloon = open();
    // The first tab stands at 450, and each following one is lower by the height of the picture
    // above it. The expected places come from the pictures, so new artwork of another size keeps
    // the test valid.
    float y = 600 - 150;
    for (int tab = Scene_Saloon::kTabTop; tab <= Scene_Saloon::kTabTexture; ++tab) {
        const ToggleSprite& toggle = *saloon.getTabSwitch(tab);
        EXPECT_EQ(toggle.getPosition(), (engine::Vec2{250, y})) << tab;
        const float height = toggle.getActiveSprite()->getContentSize().height;
        // With a height of 0 the next tab would be expected in the same place, and the check for
        // stacking would mean nothing.
        EXPECT_GT(height, 0);
        y -= height;
    }
}

}  // namespace
}  // namespace saloon_test
