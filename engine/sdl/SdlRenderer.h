#pragma once
// The desktop renderer. Consecutive triangles that share a texture and blend mode are collected
// into one SDL_RenderGeometry call. Quads that show their texels one to one, unturned, are moved
// to whole pixels on every back end.
//
// SDL 2.26's software renderer samples big textured triangles from the wrong texels, reads past
// the texture for vertices far outside the target, and samples triangles only nearest. There,
// one-to-one quads are copies (SDL_RenderCopy), upright plain quads fills, other textured
// triangles are drawn by TriangleSampler (as OpenGL would) and copied, and other plain triangles
// are cut into small pieces inside the clip area (TriangleClipper).
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/TriangleClipper.h"
#include "engine/sdl/TriangleSampler.h"

namespace engine {
class Node;
}

namespace engine::sdl {

/// A quad seen as SDL would copy it: whole source texels into a rectangle of `width` x `height`
/// pixels around `centre`, then turned `degrees` clockwise and mirrored by `flip`.
struct QuadCopy {
    SDL_Rect source{};
    SDL_FPoint centre{};
    float width = 0;
    float height = 0;
    float scaleX = 1;  ///< pixels per texel
    float scaleY = 1;
    double degrees = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;

    bool upright() const { return degrees == 0 && flip == SDL_FLIP_NONE; }
    bool oneToOne() const {
        return upright() && std::abs(scaleX - 1) < 1e-3f && std::abs(scaleY - 1) < 1e-3f;
    }
    /// The pixels an upright copy covers (those whose centres lie inside it).
    SDL_Rect pixels() const;
};

/// The copy that draws the same picture as a quad (corners lower-left, lower-right, upper-right,
/// upper-left, in pixels), or none when the quad is sheared or shows part texels.
std::optional<QuadCopy> asCopy(const SDL_Vertex* corners, int textureWidth, int textureHeight);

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
    /// Off: the software renderer neither copies nor fills, it samples every quad (for
    /// measuring).
    void setQuadCopies(bool on);
    /// SDL geometry submissions since beginFrame.
    unsigned submissionCount() const { return submissions_; }
    SDL_Renderer* sdlRenderer() const { return renderer_.get(); }

private:
    void flush();
    void snapOneToOneQuads();
    void submitGeometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                        const std::vector<int>& indices);
    void drawSoftware(SDL_Texture* texture, bool quads);
    bool touchesClip(const SDL_Vertex* corners) const;
    std::optional<SDL_Rect> asFillRect(const SDL_Vertex* corners) const;
    void fillRect(const SDL_Rect& rect, SDL_Color colour);
    void drawSampled(const int* indices, size_t count);
    void drawSampledRectangle(const QuadCopy& copy, SDL_Color colour);
    void copySampled();
    SDL_Texture* scratchTexture(int width, int height);
    void copyQuad(SDL_Texture* texture, const QuadCopy& copy, SDL_Color colour);
    bool replacesWhatIsUnder(const QuadCopy& copy, SDL_Color colour) const;
    SDL_Texture* prepareTexture(const Texture& texture);
    Uint32 pixelFormat() const;
    void upload(SDL_Texture* target, const Texture& texture);
    SDL_FPoint toPixels(Vec2 designPoint) const;
    void setClip(const Rect& pixels);

    RendererHandle renderer_;
    // Expires before the SDL renderer goes, so cached SDL textures never outlive it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    float scale_ = 1;
    Vec2 origin_;
    float designHeight_ = 0;

    bool software_ = false;
    SDL_Rect clip_{};
    bool batching_ = true;
    bool quadCopies_ = true;
    const Texture* pendingTexture_ = nullptr;
    BlendMode pendingBlend_ = BlendMode::Normal;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    TriangleClipper clipper_;
    TriangleSampler sampler_;
    // Where sampled pictures go before they are copied; released before the SDL renderer.
    TextureHandle scratch_;
    int scratchWidth_ = 0;
    int scratchHeight_ = 0;
    std::vector<SDL_Vertex> pieceVertices_;
    std::vector<int> pieceIndices_;
    unsigned submissions_ = 0;
};

/// Writes an image as PNG; false and a log line on failure.
bool savePng(SDL_Surface& image, const std::filesystem::path& file);

}  // namespace engine::sdl
