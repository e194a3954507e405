#pragma once
// The stage map: the levels as a path of marks, and a hero token on the next level to play. When
// opened to play, the token walks from the last level's mark to the next one, spins, and that
// level starts; otherwise the path is only shown.
#include <memory>

#include "ClickSprite.h"
#include "ClickSpriteDelegate.h"
#include "ParentLayer.h"
#include "engine/Sprite.h"

class Scene_StageMap : public ParentLayer, public ClickSpriteDelegate {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr float kWalkSeconds = 1.0f;
    static constexpr float kSpinSeconds = 1.0f;
    static constexpr float kSpinDegrees = 720.0f;

    static std::shared_ptr<Scene_StageMap> create();
    static engine::ScenePtr scene();
    explicit Scene_StageMap(ConstructionKey);

    void clickSpriteClicked(ClickSprite* sprite) override;
    void keyBackClicked() override;

    /// Walks the token to the next level's mark and spins it; then the level starts.
    void animation();
    /// Makes the level at "fl" the one being played (its number, stage and board) and opens
    /// gameplay.
    void animationFinish();

    engine::SpriteBatchNode* getMapBatch() const { return mapBatch.get(); }
    engine::Sprite* getMapPicture() const { return mapPicture.get(); }
    ClickSprite* getBackButton() const { return backButton.get(); }
    engine::Sprite* getHeroToken() const { return heroToken.get(); }

private:
    void build();
    void buildMarks();
    void placeToken();

    std::shared_ptr<engine::SpriteBatchNode> mapBatch;
    std::shared_ptr<engine::Sprite> mapPicture;
    std::shared_ptr<ClickSprite> backButton;
    std::shared_ptr<engine::Sprite> heroToken;
};
