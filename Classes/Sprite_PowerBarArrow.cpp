/*
 * Lights the first pieces of a row and blinks them in a wave. shownCount_ remembers the last
 * request, so repeating the same count does not restart the blinking.
 */
#include "Sprite_PowerBarArrow.h"

#include "engine/Actions.h"

std::shared_ptr<Sprite_PowerBarArrow> Sprite_PowerBarArrow::create() {
    auto arrow = std::make_shared<Sprite_PowerBarArrow>();
    arrow->setAnchorPoint({0, 0});
    for (int i = 0; i < kPieceCount; ++i) {
        auto piece = engine::Sprite::create("marble/arrow.png");
        piece->setPosition(70.0f + 30.0f * float(i), 0);
        arrow->addChild(piece);
        arrow->pieces_[size_t(i)] = piece;
    }
    // shownCount_ starts at 1, so this 0 counts as a change and really hides the pieces.
    arrow->setCountArrowShowed(0);
    return arrow;
}

void Sprite_PowerBarArrow::setCountArrowShowed(int count) {
    if (count == shownCount_) return;
    hideAllPieces();
    for (int i = 0; i < count && i < kPieceCount; ++i) {
        engine::Sprite* piece = pieces_[size_t(i)].get();
        piece->setVisible(true);
        piece->setOpacity(0);
        // Each piece starts 0.05 seconds after the one before, the fifth at 0.2.
        piece->runAction(
            engine::sequence({engine::delayTime(float(i) * 0.05f),
                              engine::callFunc([this, piece] { startBlinking(piece); })}));
    }
    shownCount_ = count;
}

void Sprite_PowerBarArrow::startBlinking(engine::Sprite* piece) {
    piece->runAction(
        engine::repeatForever(engine::sequence({engine::fadeOut(0.3f), engine::fadeIn(0.3f)})));
}

void Sprite_PowerBarArrow::stopAndHideArrow() {
    hideAllPieces();
    // Matches no real count, so the next request is always carried out.
    shownCount_ = -1;
}

void Sprite_PowerBarArrow::hideAllPieces() {
    for (const auto& piece : pieces_) {
        // Also cancels delayed starts, so no hidden piece begins blinking later.
        piece->stopAllActions();
        piece->setVisible(false);
    }
}
