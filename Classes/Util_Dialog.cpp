/*
 * Puts toasts into the running scene and dialogs onto an owner node chosen by the caller. The
 * named tutorial openers differ in their page list and skippable flag, and all end in
 * showTutorial, which creates the overlay, attaches it and then shows it. When the scene or owner
 * is missing, the request is logged and dropped, and the delegate is not called.
 */
#include "Util_Dialog.h"

#include <set>

#include "Dialog_Confirmation.h"
#include "Toast.h"
#include "TutorialDialog.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {
constexpr int kToastZOrder = 1;
constexpr int kTutorialZOrder = 5;

// The numbers become file names in TutorialDialog::pictureFileFor, so 13 shows tutorial_13.png.
// List order is display order, and a page may appear twice, as 14 does in kAllPages.
const std::vector<int> kHowToPlayPages{1, 2, 3, 13, 17};
const std::vector<int> kAllPages{1, 2, 3, 13, 17, 18, 14, 6, 7, 14, 8, 5, 11, 16, 9, 15, 10};
const std::vector<int> kHowToRevivePages{18};
const std::vector<int> kStuckPages{19};
const std::vector<int> kKostumPages{7};
const std::vector<int> kShopPages{6};
}  // namespace

void Util_Dialog::showToast(const std::string& text, float duration) {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) {
        engine::logWarning("toast \"%s\" dropped: no running scene", text.c_str());
        return;
    }
    // Finds the lowest slot not held by a toast that is a direct child of the scene. With slots 0
    // and 2 taken, the new toast gets 1; a toast that has left the scene frees its slot.
    std::set<int> taken;
    for (const auto& child : scene->getChildren())
        if (auto* shown = dynamic_cast<Toast*>(child.get())) taken.insert(shown->getSlot());
    int slot = 0;
    while (taken.count(slot)) ++slot;
    auto toast = Toast::create(text, duration);
    // Set before the toast joins the scene, so the next scan finds the right slot taken.
    toast->setSlot(slot);
    scene->addChild(toast, kToastZOrder);
    toast->showToast();
}

std::shared_ptr<Dialog_Confirmation> Util_Dialog::showConfirmationDialog(
    engine::Node* owner, const std::string& message, bool showCheckBox,
    const std::string& checkText, std::weak_ptr<DialogDelegate> delegate) {
    if (!owner) {
        engine::logError("confirmation \"%s\" dropped: no owner layer", message.c_str());
        return nullptr;
    }
    auto dialog = Dialog_Confirmation::create(std::move(delegate));
    owner->addChild(dialog);
    dialog->showDialog(message, showCheckBox, checkText);
    return dialog;
}

// pages is taken by value, so moving it on leaves the shared page constants intact.
std::shared_ptr<TutorialDialog> Util_Dialog::showTutorial(engine::Node* owner,
                                                          std::vector<int> pages, bool skippable,
                                                          std::weak_ptr<DialogDelegate> delegate) {
    if (!owner) {
        engine::logError("tutorial dropped: no owner layer");
        return nullptr;
    }
    auto dialog = TutorialDialog::create(std::move(delegate));
    // Attach before showing: an empty page list makes the dialog remove itself inside showDialog,
    // and attaching it afterwards would leave a closed overlay on the owner.
    owner->addChild(dialog, kTutorialZOrder);
    dialog->showDialog(std::move(pages), skippable);
    return dialog;
}

// Not skippable, so the player has to tap through all five pages.
std::shared_ptr<TutorialDialog> Util_Dialog::showTutorialHowToPlay(
    engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
    return showTutorial(owner, kHowToPlayPages, false, std::move(delegate));
}

std::shared_ptr<TutorialDialog> Util_Dialog::showAllTutorial(
    engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
    // The one opener that passes true, which shows the skip button and lets the back key close the
    // overlay.
    return showTutorial(owner, kAllPages, true, std::move(delegate));
}

std::shared_ptr<TutorialDialog> Util_Dialog::showTutorialHowToRevive(
    engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
    return showTutorial(owner, kHowToRevivePages, false, std::move(delegate));
}

std::shared_ptr<TutorialDialog> Util_Dialog::showTutorialStuck(
    engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
    return showTutorial(owner, kStuckPages, false, std::move(delegate));
}

std::shared_ptr<TutorialDialog> Util_Dialog::showKostumDialog(
    engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
    return showTutorial(owner, kKostumPages, false, std::move(delegate));
}

std::shared_ptr<TutorialDialog> Util_Dialog::showShopDialog(
    engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
    return showTutorial(owner, kShopPages, false, std::move(delegate));
}

std::vector<int> Util_Dialog::powerUpPages(int powerUpType) {
    switch (powerUpType) {
        case 1:
            return {14, 8};
        case 2:
            return {15, 10};
        case 3:
            return {5, 11};
        case 4:
            return {16, 9};
        default:
            return {};
    }
}

// For an unknown type such as 5 the list is empty: the delegate gets dialogShow and then
// dialogClosed with result 0 before this returns, and the pointer returned is non-null but refers
// to a closed dialog.
std::shared_ptr<TutorialDialog> Util_Dialog::showTutorialPowerUpDialog(
    engine::Node* owner, int powerUpType, std::weak_ptr<DialogDelegate> delegate) {
    return showTutorial(owner, powerUpPages(powerUpType), false, std::move(delegate));
}
