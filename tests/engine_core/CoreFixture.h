#pragma once
// Shared set-up for the engine core tests: a headless director with a virtual clock and a
// running scene, plus a renderer that records what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"

namespace coretest {

inline std::string currentTestFolderName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return "engine_core/" + name;
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : runner_(engine::freshTestFolder(currentTestFolderName())) {}

    engine::Director& director() { return engine::Director::instance(); }

    /// A fresh scene made the running one.
    std::shared_ptr<engine::Scene> runScene() {
        auto scene = engine::Scene::create();
        director().runWithScene(scene);
        return scene;
    }

    engine::HeadlessRunner runner_;
};

/// Engine tests that stage plain nodes in one running scene, made on first use.
class StagedNodeTest : public EngineTest {
protected:
    std::shared_ptr<engine::Node> stagedNode() {
        if (!scene_) scene_ = runScene();
        auto node = engine::Node::create();
        scene_->addChild(node);
        return node;
    }
    std::shared_ptr<engine::Scene> scene_;
};

struct DrawnTriangles {
    std::vector<engine::Vertex> vertices;
    std::vector<int> indices;
};

class RecordingRenderer : public engine::Renderer {
public:
    void drawTriangles(const engine::Texture*, const engine::Vertex* vertices, size_t vertexCount,
                       const int* indices, size_t indexCount, engine::BlendMode) override {
        calls.push_back({{vertices, vertices + vertexCount}, {indices, indices + indexCount}});
    }
    std::vector<DrawnTriangles> calls;
};

/// A node that remembers the final transform, opacity and colour it was drawn with.
class ProbeNode : public engine::Node {
public:
    explicit ProbeNode(std::string name = {}, std::vector<std::string>* drawLog = nullptr)
        : name_(std::move(name)), drawLog_(drawLog) {}

    void draw(engine::Renderer&, const engine::AffineTransform& toWorld, uint8_t opacity,
              engine::Color3B color) override {
        drawnWith = toWorld;
        drawnOpacity = opacity;
        drawnColor = color;
        ++drawCount;
        if (drawLog_) drawLog_->push_back(name_);
    }

    engine::AffineTransform drawnWith;
    uint8_t drawnOpacity = 0;
    engine::Color3B drawnColor;
    int drawCount = 0;

private:
    std::string name_;
    std::vector<std::string>* drawLog_;
};

}  // namespace coretest
