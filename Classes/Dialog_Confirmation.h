#pragma once
// A modal question with OK and Cancel and an optional check box ("Don't show this message"). The
// panel drops in from above and leaves upwards; the answer is delivered once, after it has left:
// result 1 for OK, 0 for Cancel or the back key, and the check box's index as an integer object
// when the box was shown (null otherwise).
#include <memory>
#include <string>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "DialogDelegate.h"
#include "ParentLayer.h"
#include "ToggleSprite.h"
#include "ToggleSpriteDelegate.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Value.h"

class Dialog_Confirmation : public ParentLayer,
                            public ClickSpriteDelegate,
                            public ToggleSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 0;

    /// The only way to make one: the widgets are wired to the dialog once it is owned.
    static std::shared_ptr<Dialog_Confirmation> create(std::weak_ptr<DialogDelegate> delegate);
    explicit Dialog_Confirmation(ConstructionKey);

    void showDialog(const std::string& message, bool showCheckBox, const std::string& checkText);
    void hideDialog();

    void clickSpriteClicked(ClickSprite* sprite) override;
    /// A flip of the check box needs nothing: its index is read when the dialog closes.
    void toggleSpriteValueChange(ToggleSprite* /*toggle*/, int /*activeIndex*/) override {}
    void keyBackClicked() override;

    bool animating() const { return isAnimating; }
    engine::Sprite* getDialogBackground() const { return dialogBackground.get(); }
    ClickSprite* getOkButton() const { return okButton.get(); }
    ClickSprite* getCancelButton() const { return cancelButton.get(); }
    ToggleSprite* getCheckToggle() const { return checkToggle.get(); }
    engine::LabelBMFont* getMessageLabel() const { return messageLabel.get(); }
    engine::LabelBMFont* getCheckLabel() const { return checkLabel.get(); }

    /// Not owned; see DialogDelegate.h.
    std::weak_ptr<DialogDelegate> delegate;

private:
    void wireWidgets();
    void answer(int answerResult);
    void finishClosing();

    std::shared_ptr<engine::Sprite> dialogBackground;
    std::shared_ptr<ClickSprite> okButton;
    std::shared_ptr<ClickSprite> cancelButton;
    std::shared_ptr<engine::LabelBMFont> messageLabel;
    std::shared_ptr<ToggleSprite> checkToggle;
    std::shared_ptr<engine::LabelBMFont> checkLabel;
    bool isAnimating = false;
    bool checkBoxShown = false;
    int result = kResultCancel;
    std::shared_ptr<engine::Value> checkState;
};
