#pragma once
// The desktop renderer. Consecutive triangles that share a texture and blend mode are collected
// into one SDL_RenderGeometry call. On the software renderer, plain quads (an upright or turned
// rectangle in one colour) of unsmoothed textures go through SDL_RenderCopyEx instead. Measured
// with 1,000 sprites (bench_render_batch): software geometry 21-23 ms batched, 22-24 ms one call
// each; copies 14-15 ms unsmoothed but 28 ms smoothed; accelerated: geometry batched is fastest.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {
class Node;
}

namespace engine::sdl {

class SdlRenderer final : public Renderer {
public:
    explicit SdlRenderer(RendererHandle renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Clears the whole target to black and maps the design area onto `viewport` (bands stay
    /// black: drawing is clipped to the design area).
    void beginFrame(const Viewport& viewport, Size designSize);
    /// Submits whatever is still collected.
    void endFrame() { flush(); }

    void drawTriangles(const Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const int* indices, size_t indexCount, BlendMode blend) override;

    /// Draws `scene` (null: nothing) at design resolution (one design point = one pixel) into a
    /// fresh image, with the same drawing code as the window. Null (logged) when the renderer
    /// cannot.
    SurfaceHandle renderDesignFrame(Node* scene, Size designSize);

    /// Off: every drawTriangles call is submitted on its own (for measuring).
    void setBatching(bool on);
    /// Plain quads of unsmoothed textures as SDL_RenderCopyEx (default: on for the software
    /// renderer only).
    void setQuadCopies(bool on);
    /// SDL geometry submissions since beginFrame.
    unsigned submissionCount() const { return submissions_; }
    SDL_Renderer* sdlRenderer() const { return renderer_.get(); }

private:
    void flush();
    bool tryCopyQuad(SDL_Texture* texture, const Texture& source, const SDL_Vertex* corners);
    SDL_Texture* prepareTexture(const Texture& texture);
    SDL_FPoint toPixels(Vec2 designPoint) const;
    void setClip(const Rect& pixels);

    RendererHandle renderer_;
    // Expires before the SDL renderer goes, so cached SDL textures never outlive it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    float scale_ = 1;
    Vec2 origin_;
    float designHeight_ = 0;

    bool batching_ = true;
    bool quadCopies_ = false;
    const Texture* pendingTexture_ = nullptr;
    BlendMode pendingBlend_ = BlendMode::Normal;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    unsigned submissions_ = 0;
};

/// Writes an image as PNG; false and a log line on failure.
bool savePng(SDL_Surface& image, const std::filesystem::path& file);

}  // namespace engine::sdl
