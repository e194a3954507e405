#pragma once
// The loading screen: a five-piece bar and a random tutorial picture while the preload list is
// loaded into the texture cache one file at a time; then its delegate continues.
#include <memory>
#include <string>
#include <vector>

#include "LoadingDelegate.h"
#include "ParentLayer.h"
#include "engine/Sprite.h"

class Scene_Loading : public ParentLayer {
public:
    static constexpr int kBarPieces = 5;

    static std::shared_ptr<Scene_Loading> create();
    /// A scene holding a new loading screen that has started loading `files`.
    static engine::ScenePtr scene(std::weak_ptr<LoadingDelegate> delegate,
                                  std::vector<std::string> files);
    ~Scene_Loading() override;

    /// Keeps the delegate and the files and starts loading from the first file.
    void setDelegate(std::weak_ptr<LoadingDelegate> delegate, std::vector<std::string> files);
    /// Advances to the next file; also the completion of every asynchronous load.
    void loadTextures();

    /// The card says "tap to go on": a tap turns to the next picture while loading goes on.
    void onTouchesEnded(const engine::Touches& touches) override;
    void showNextTutorialPicture();

    int getTutorialNumber() const { return tutorialNumber_; }
    int getLoadIndex() const { return loadIndex_; }
    /// Bar piece 1 to 5.
    bool isBarPieceShown(int piece) const;

private:
    Scene_Loading() = default;
    void init();
    void addTutorialPicture();
    void showTutorialPicture(int number);
    void showBarPiece(int index);

    std::weak_ptr<LoadingDelegate> delegate_;
    std::vector<std::string> files_;
    std::vector<std::shared_ptr<engine::Sprite>> barPieces_;
    std::shared_ptr<engine::Sprite> tutorial_;
    std::string tutorialFile_;
    int tutorialNumber_ = 1;
    int loadIndex_ = -1;
};
