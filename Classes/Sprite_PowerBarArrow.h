#pragma once
#include <array>
#include <memory>

#include "engine/Sprite.h"

// The aiming arrow: up to five blinking pieces in a row along the node's x axis.
class Sprite_PowerBarArrow : public engine::Node {
public:
    static constexpr int kPieceCount = 5;

    static std::shared_ptr<Sprite_PowerBarArrow> create();

    void setCountArrowShowed(int count);
    void startBlinking(engine::Sprite* piece);
    void stopAndHideArrow();

    int getCountArrowShowed() const { return shownCount_; }
    engine::Sprite* getPiece(int index) const { return pieces_[size_t(index)].get(); }

private:
    void hideAllPieces();

    std::array<engine::SpritePtr, kPieceCount> pieces_;
    int shownCount_ = 1;
};
