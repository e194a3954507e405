// The room around the dressing: first-visit tutorial, music, the activation switch, sharing
// with its waiting cover and reward, and the ways out.
#include <gtest/gtest.h>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "SaloonFixture.h"
#include "SaloonLayer.h"
#include "TutorialDialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"

namespace saloon_test {
namespace {

using Type = Entity_Accessories::Type;

// Looks at direct children only; a dialog nested deeper would not be counted.
int tutorialsIn(const engine::Node& node) {
    int count = 0;
    for (const auto& child : node.getChildren())
        if (dynamic_cast<const TutorialDialog*>(child.get())) ++count;
    return count;
}

// The fixture starts from a fresh folder, so the key is unset until the first room sets it itself.
// While the dialog is up the room has neither touches nor keys, which is why both are checked as
// off in the first visit and on in the second.
TEST_F(SaloonTest, FirstVisitShowsTheTutorialOnceAndPlaysTheRoomsMusic) {
    auto& settings = engine::Director::instance().userDefault();
    Scene_Saloon& first = open(true);
    EXPECT_TRUE(settings.getBoolForKey("tutorkostum", false));
    EXPECT_EQ(tutorialsIn(first), 1);
    EXPECT_FALSE(first.isTouchEnabled());
    EXPECT_FALSE(first.isKeypadEnabled());
    EXPECT_EQ(Util_SoundManager::getInstance()->getCurrentMusic(), Util_SoundManager::kMusicKostum);

    // The second visit finds the key set.
    Scene_Saloon& second = open(true);
    EXPECT_EQ(tutorialsIn(second), 0);
    EXPECT_TRUE(second.isTouchEnabled());
    EXPECT_TRUE(second.isKeypadEnabled());
}

// The fixture's new marble is not the active character, so the switch starts at 0. Making the
// active character the edited one gives 1 in the next room, which shows that the index is set when
// a room is built.
TEST_F(SaloonTest, ActivationSwitchShowsWhetherTheCharacterIsTheHero) {
    EXPECT_EQ(open().getActivationSwitch()->getActiveIndex(), 0);
    GlobalVariable::getInstance()->editedCharacter =
        Entity_UserData::getInstance()->activeCharacter;
    EXPECT_EQ(open().getActivationSwitch()->getActiveIndex(), 1);
}

// Follows the switch through on, off and on again. Switching on makes the edited object itself the
// active character; switching off puts a different, bare character in its place and appends the
// edited one to the saved list with its eye still on. The last tap must bring back the same
// object, not a copy.
TEST_F(SaloonTest, ActivationOffLeavesAnUndressedVorpelinAndOnRestoresTheCharacter) {
    own(Type::Eye, 1);
    edited->eye = Entity_Accessories{1, Type::Eye};
    Scene_Saloon& saloon = open();
    auto* user = Entity_UserData::getInstance();

    tapToggle(*saloon.getActivationSwitch());
    ASSERT_EQ(saloon.getActivationSwitch()->getActiveIndex(), 1);
    EXPECT_EQ(user->activeCharacter, edited);

    tapToggle(*saloon.getActivationSwitch());
    ASSERT_NE(user->activeCharacter, edited);
    EXPECT_EQ(user->activeCharacter->cn, "vorpelin");
    EXPECT_EQ(user->activeCharacter->cid, 0);
    // The pattern has four numbers separated by dots, with 0 for a slot that wears nothing.
    EXPECT_EQ(user->activeCharacter->getUrlPattern(), "0.0.0.0");
    EXPECT_EQ(user->savedMarbleCharacters.back(), edited);
    EXPECT_EQ(edited->eye, (Entity_Accessories{1, Type::Eye}));

    tapToggle(*saloon.getActivationSwitch());
    EXPECT_EQ(user->activeCharacter, edited);
}

TEST_F(SaloonTest, ShareSendsTheSixTextsWithTheCharactersPictureAndWaits) {
    // Eye 3 and top 7 fill the first and third places of the pattern, with zeros between and
    // after, so the picture address must end in 3.0.7.0.
    edited->eye = Entity_Accessories{3, Type::Eye};
    edited->top = Entity_Accessories{7, Type::Top};
    Scene_Saloon& saloon = open();
    tapOn(*saloon.getShareButton());

    ASSERT_EQ(host.requests().size(), 1u);
    EXPECT_EQ(host.requests()[0].method, "shareToFacebook");
    // The whole argument list is compared at once, so a changed order fails as surely as a changed
    // text.
    const std::vector<bridge::HostArgument> expected{
        std::string("Look how great i am."),
        std::string("Quorbly"),
        std::string("Let's play Quorbly on Android now !"),
        std::string("I can costumize my character with many accessories."),
        std::string("https://quorbly.github.io/"),
        std::string("https://quorbly.github.io/character/3.0.7.0")};
    EXPECT_EQ(host.requests()[0].arguments, expected);
    EXPECT_EQ(app.socialReceiver(), &saloon);

    EXPECT_TRUE(saloon.getLoadingCover()->isVisible());
    EXPECT_FALSE(saloon.isTouchEnabled());
    EXPECT_FALSE(saloon.isKeypadEnabled());
    // The back key is pressed while the reply is still awaited; the room must stay, since it is
    // the one that will receive the reply.
    runner.backKey();
    runner.step();
    EXPECT_FALSE(engine::Director::instance().isEnding());
}

// A reply code of 1 means success. It pays five gems, adds them to the lifetime count at index 0,
// counts the share, lifts the cover and gives touches and keys back.
TEST_F(SaloonTest, SuccessfulShareGivesFiveGemsOnceAndHidesTheButtonForTheVisit) {
    Scene_Saloon& saloon = open();
    auto* user = Entity_UserData::getInstance();
    const int gems = user->currentGem;
    tapOn(*saloon.getShareButton());
    bridge::ScriptedHost::replySocial(1, "ok");

    EXPECT_EQ(user->currentGem, gems + 5);
    EXPECT_EQ(user->lifeTimeGemByColor[0], 5);
    EXPECT_EQ(user->shareCount, 1) << "the share achievements count it";
    EXPECT_FALSE(saloon.getShareButton()->isVisible());
    EXPECT_FALSE(saloon.getLoadingCover()->isVisible());
    EXPECT_TRUE(saloon.isTouchEnabled());
    EXPECT_TRUE(saloon.isKeypadEnabled());
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{"Sharing succeeded"}));

    // The host's slot stays set: a repeated reply must not pay again.
    bridge::ScriptedHost::replySocial(1, "ok");
    EXPECT_EQ(user->currentGem, gems + 5);
    EXPECT_EQ(user->shareCount, 1);
    // The button is hidden but its place can still be tapped; the request count staying at 1
    // proves that the tap sent nothing.
    tapOn(*saloon.getShareButton());
    EXPECT_EQ(host.requests().size(), 1u);

    // Hiding belongs to the room and not to the player, so a newly built room offers sharing
    // again.
    EXPECT_TRUE(open().getShareButton()->isVisible());
}

// A reply code of 0 means failure. The cover goes and input returns, but gems and share count stay
// as they were and the button remains, so the second tap must reach the host as request number
// two.
TEST_F(SaloonTest, FailedShareChangesNothingButTheCover) {
    Scene_Saloon& saloon = open();
    auto* user = Entity_UserData::getInstance();
    const int gems = user->currentGem;
    tapOn(*saloon.getShareButton());
    bridge::ScriptedHost::replySocial(0, "no");

    EXPECT_EQ(user->currentGem, gems);
    EXPECT_EQ(user->shareCount, 0);
    EXPECT_TRUE(saloon.getShareButton()->isVisible());
    EXPECT_FALSE(saloon.getLoadingCover()->isVisible());
    EXPECT_TRUE(saloon.isTouchEnabled());
    EXPECT_TRUE(saloon.isKeypadEnabled());
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{"Sharing failed"}));

    tapOn(*saloon.getShareButton());
    EXPECT_EQ(host.requests().size(), 2u);
}

TEST_F(SaloonTest, ReplyAfterTheRoomIsGoneReachesNobody) {
    Scene_Saloon& saloon = open();
    tapOn(*saloon.getShareButton());
    const int gems = Entity_UserData::getInstance()->currentGem;
    // Both owners have to let go before the room is destroyed: the fixture's pointer and the
    // director's scene. After that `saloon` refers to nothing and must not be used; the app must
    // have forgotten its receiver too, so the late reply pays no gems.
    room.reset();
    engine::Director::instance().clearScenes();
    EXPECT_EQ(app.socialReceiver(), nullptr);
    bridge::ScriptedHost::replySocial(1, "late");
    EXPECT_EQ(Entity_UserData::getInstance()->currentGem, gems);
}

TEST_F(SaloonTest, PictureAddressIsTheServiceFollowedByThePattern) {
    Entity_MarbleCharacter textured;
    textured.texture = Entity_Accessories{15, Type::Texture};
    EXPECT_EQ(Scene_Saloon::pictureAddress(textured),
              "https://quorbly.github.io/character/0.0.0.15");
    // A stored service address replaces the built-in one. The pattern is appended as it is, with
    // no separator added, so the stored value has to end where the pattern should begin, here
    // after "p=".
    engine::Director::instance().userDefault().setStringForKey("endpointPictureService",
                                                               "http://pictures.test/c?p=");
    EXPECT_EQ(Scene_Saloon::pictureAddress(Entity_MarbleCharacter{}),
              "http://pictures.test/c?p=0.0.0.0");
}

// A tap on the button is heard as two clicks, while the back key in the next test leaves in
// silence and the shop button clicks once.
TEST_F(SaloonTest, BackButtonClicksTwiceAndLeaves) {
    Scene_Saloon& saloon = open();
    tapOn(*saloon.getBackButton());
    EXPECT_EQ(clickSounds(), 2);
    EXPECT_TRUE(engine::Director::instance().isEnding());
}

TEST_F(SaloonTest, BackKeyLeavesWithoutAClick) {
    open();
    runner.backKey();
    runner.step();
    EXPECT_EQ(clickSounds(), 0);
    EXPECT_TRUE(engine::Director::instance().isEnding());
}

TEST_F(SaloonTest, ShopButtonOpensTheShop) {
    Scene_Saloon& saloon = open();
    tapOn(*saloon.getShopButton());
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_EQ(Util_SceneController::getInstance()->getCurrentId(),
              Util_SceneController::kShopScene);
}

// With no edited character the room falls back to the active one, so the accessory lands on the
// hero and the switch already reads 1.
TEST_F(SaloonTest, WithoutAChosenCharacterTheActiveHeroIsDressed) {
    GlobalVariable::getInstance()->editedCharacter.reset();
    own(Type::Mouth, 1);
    Scene_Saloon& saloon = open();
    // The owned mouth is reached through the bottom tab, so the tab has to be switched before the
    // first card can be the mouth with id 1.
    tapToggle(*saloon.getTabSwitch(Scene_Saloon::kTabBottom));
    tapOn(*saloon.getCardRow()->getItem(0));
    EXPECT_EQ(Entity_UserData::getInstance()->activeCharacter->mouth,
              (Entity_Accessories{1, Type::Mouth}));
    EXPECT_EQ(saloon.getActivationSwitch()->getActiveIndex(), 1);
}

}  // namespace
}  // namespace saloon_test
