#pragma once
// Opens the game's overlays: toasts, the confirmation dialog and the tutorial pages. Every
// operation that takes a delegate holds it as std::weak_ptr (see DialogDelegate.h); a screen
// passes itself with asReceiver<DialogDelegate>().
#include <memory>
#include <string>
#include <vector>

#include "DialogDelegate.h"
#include "engine/Node.h"

class Dialog_Confirmation;
class TutorialDialog;

class Util_Dialog {
public:
    Util_Dialog() = delete;

    /// Shows a toast over everything in the running scene; screens pass 1 or 2 seconds.
    static void showToast(const std::string& text, float duration);

    /// Adds a confirmation dialog to `owner` and shows it. Null when there is no owner.
    static std::shared_ptr<Dialog_Confirmation> showConfirmationDialog(
        engine::Node* owner, const std::string& message, bool showCheckBox,
        const std::string& checkText, std::weak_ptr<DialogDelegate> delegate);

    // Tutorials, added to `owner` above its content. Each returns the overlay (null without an
    // owner), which removes itself once it has closed.
    static std::shared_ptr<TutorialDialog> showTutorialHowToPlay(
        engine::Node* owner, std::weak_ptr<DialogDelegate> delegate);
    /// Every page, skippable (the main menu's help button).
    static std::shared_ptr<TutorialDialog> showAllTutorial(engine::Node* owner,
                                                           std::weak_ptr<DialogDelegate> delegate);
    static std::shared_ptr<TutorialDialog> showTutorialHowToRevive(
        engine::Node* owner, std::weak_ptr<DialogDelegate> delegate);
    static std::shared_ptr<TutorialDialog> showTutorialStuck(
        engine::Node* owner, std::weak_ptr<DialogDelegate> delegate);
    static std::shared_ptr<TutorialDialog> showKostumDialog(engine::Node* owner,
                                                            std::weak_ptr<DialogDelegate> delegate);
    static std::shared_ptr<TutorialDialog> showShopDialog(engine::Node* owner,
                                                          std::weak_ptr<DialogDelegate> delegate);
    /// Power-up ids 1 Invisible, 2 Shadow, 3 Force Energy, 4 Bom; another id shows no page.
    static std::shared_ptr<TutorialDialog> showTutorialPowerUpDialog(
        engine::Node* owner, int powerUpType, std::weak_ptr<DialogDelegate> delegate);

    /// The pages of a power-up's tutorial; empty for an unknown power-up.
    static std::vector<int> powerUpPages(int powerUpType);

private:
    static std::shared_ptr<TutorialDialog> showTutorial(engine::Node* owner, std::vector<int> pages,
                                                        bool skippable,
                                                        std::weak_ptr<DialogDelegate> delegate);
};
