#include "engine/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine::sdl {
namespace {

// The SDL side of an engine texture, kept in Texture::backendData.
struct TextureEntry {
    std::weak_ptr<int> rendererAlive;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    unsigned revision = 0;

    ~TextureEntry() {
        if (!rendererAlive.expired()) SDL_DestroyTexture(texture);
    }
};

constexpr int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

// Quads as sprites and labels send them: corners lower-left, lower-right, upper-right, upper-left.
bool isQuadList(const std::vector<int>& indices, size_t vertexCount) {
    if (vertexCount % 4 != 0 || indices.size() != vertexCount / 4 * 6) return false;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] != int(i / 6 * 4) + kQuadCorners[i % 6]) return false;
    }
    return true;
}

bool close(float a, float b, float tolerance) {
    return std::abs(a - b) <= tolerance;
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

SDL_BlendMode toSdl(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlRenderer::SdlRenderer(RendererHandle renderer) : renderer_(std::move(renderer)) {
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    quadCopies_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlRenderer::setQuadCopies(bool on) {
    flush();
    quadCopies_ = on;
}

SdlRenderer::~SdlRenderer() {
    alive_.reset();
}

void SdlRenderer::beginFrame(const Viewport& viewport, Size designSize) {
    pendingTexture_ = nullptr;
    vertices_.clear();
    indices_.clear();
    submissions_ = 0;
    scale_ = viewport.scale;
    origin_ = viewport.pixels.origin;
    designHeight_ = designSize.height;
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    setClip(viewport.pixels);
}

void SdlRenderer::setClip(const Rect& pixels) {
    SDL_Rect clip{int(std::lround(pixels.origin.x)), int(std::lround(pixels.origin.y)),
                  int(std::lround(pixels.size.width)), int(std::lround(pixels.size.height))};
    SDL_RenderSetClipRect(renderer_.get(), &clip);
}

void SdlRenderer::setBatching(bool on) {
    flush();
    batching_ = on;
}

SDL_FPoint SdlRenderer::toPixels(Vec2 p) const {
    return {origin_.x + p.x * scale_, origin_.y + (designHeight_ - p.y) * scale_};
}

void SdlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, size_t vertexCount,
                                const int* indices, size_t indexCount, BlendMode blend) {
    if (vertexCount == 0 || indexCount < 3) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || size_t(indices[i]) >= vertexCount) {
            logError("drawTriangles: index %d outside %zu vertices", indices[i], vertexCount);
            return;
        }
    }
    if (!vertices_.empty() && (texture != pendingTexture_ || blend != pendingBlend_)) flush();
    pendingTexture_ = texture;
    pendingBlend_ = blend;

    const int base = int(vertices_.size());
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        vertices_.push_back(
            {toPixels(v.position), {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
    const size_t whole = indexCount - indexCount % 3;
    for (size_t i = 0; i < whole; ++i) indices_.push_back(base + indices[i]);
    if (!batching_) flush();
}

void SdlRenderer::flush() {
    if (vertices_.empty()) return;
    SDL_Texture* sdlTexture = pendingTexture_ ? prepareTexture(*pendingTexture_) : nullptr;
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, toSdl(pendingBlend_));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_.get(), toSdl(pendingBlend_));
    }
    if (sdlTexture && quadCopies_ && !pendingTexture_->isSmooth() &&
        isQuadList(indices_, vertices_.size())) {
        std::vector<SDL_Vertex> rest;
        std::vector<int> restIndices;
        for (size_t first = 0; first < vertices_.size(); first += 4) {
            if (tryCopyQuad(sdlTexture, *pendingTexture_, &vertices_[first])) continue;
            for (int corner : kQuadCorners) restIndices.push_back(int(rest.size()) + corner);
            rest.insert(rest.end(), vertices_.begin() + long(first),
                        vertices_.begin() + long(first) + 4);
        }
        vertices_ = std::move(rest);
        indices_ = std::move(restIndices);
    }
    if (!vertices_.empty() && (!pendingTexture_ || sdlTexture)) {
        if (sdlTexture) {
            // Colour comes from the vertices; clear what a copy may have left on the texture.
            SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
            SDL_SetTextureAlphaMod(sdlTexture, 255);
        }
        if (SDL_RenderGeometry(renderer_.get(), sdlTexture, vertices_.data(), int(vertices_.size()),
                               indices_.data(), int(indices_.size())) != 0) {
            logError("SDL_RenderGeometry failed: %s", SDL_GetError());
        }
        ++submissions_;
    }
    vertices_.clear();
    indices_.clear();
    pendingTexture_ = nullptr;
}

// A rectangle (turned any way, not mirrored) showing an upright texture rectangle in one colour
// is drawn as a copy; anything else stays geometry.
bool SdlRenderer::tryCopyQuad(SDL_Texture* texture, const Texture& source,
                              const SDL_Vertex* corners) {
    const SDL_FPoint p0 = corners[0].position;
    const SDL_FPoint p1 = corners[1].position;
    const SDL_FPoint p2 = corners[2].position;
    const SDL_FPoint p3 = corners[3].position;
    const float ax = p1.x - p0.x, ay = p1.y - p0.y;  // along the bottom edge
    const float bx = p3.x - p0.x, by = p3.y - p0.y;  // up the left edge
    const float width = std::hypot(ax, ay);
    const float height = std::hypot(bx, by);
    if (width < 1 || height < 1) return false;
    if (!close(ax * bx + ay * by, 0, 0.01f * width * height)) return false;  // not square-cornered
    if (ax * by - ay * bx >= 0) return false;                                // mirrored
    if (!close(p2.x, p0.x + ax + bx, 0.05f) || !close(p2.y, p0.y + ay + by, 0.05f)) return false;
    for (int k = 1; k < 4; ++k) {
        if (!sameColour(corners[k].color, corners[0].color)) return false;
    }
    const SDL_FPoint lowLeft = corners[0].tex_coord;
    const SDL_FPoint upRight = corners[2].tex_coord;
    if (corners[1].tex_coord.x != upRight.x || corners[1].tex_coord.y != lowLeft.y ||
        corners[3].tex_coord.x != lowLeft.x || corners[3].tex_coord.y != upRight.y ||
        upRight.x <= lowLeft.x || upRight.y >= lowLeft.y) {
        return false;  // stored turned, flipped or stretched across the texture
    }
    const float left = lowLeft.x * float(source.width());
    const float top = upRight.y * float(source.height());
    const float right = upRight.x * float(source.width());
    const float bottom = lowLeft.y * float(source.height());
    const SDL_Rect from{int(std::lround(left)), int(std::lround(top)),
                        int(std::lround(right - left)), int(std::lround(bottom - top))};
    if (!close(float(from.x), left, 0.01f) || !close(float(from.y), top, 0.01f) ||
        !close(float(from.w), right - left, 0.01f) || !close(float(from.h), bottom - top, 0.01f)) {
        return false;  // copies take whole texels only
    }
    const float centreX = p0.x + (ax + bx) / 2;
    const float centreY = p0.y + (ay + by) / 2;
    const SDL_FRect to{centreX - width / 2, centreY - height / 2, width, height};
    const SDL_Color colour = corners[0].color;
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    const double angle = radiansToDegrees(std::atan2(ay, ax));
    if (SDL_RenderCopyExF(renderer_.get(), texture, &from, &to, angle, nullptr, SDL_FLIP_NONE) != 0)
        return false;
    ++submissions_;
    return true;
}

SDL_Texture* SdlRenderer::prepareTexture(const Texture& texture) {
    auto* entry = static_cast<TextureEntry*>(texture.backendData.get());
    if (!entry || entry->renderer != renderer_.get() || entry->rendererAlive.expired()) {
        SDL_Texture* created =
            SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              texture.width(), texture.height());
        if (!created) {
            logError("cannot create a %dx%d texture for '%s': %s", texture.width(),
                     texture.height(), texture.key().c_str(), SDL_GetError());
            return nullptr;
        }
        auto fresh = std::make_shared<TextureEntry>();
        fresh->rendererAlive = alive_;
        fresh->renderer = renderer_.get();
        fresh->texture = created;
        fresh->revision = texture.revision() + 1;  // forces the upload below
        entry = fresh.get();
        // The cache slot is renderer state, not part of the picture.
        const_cast<Texture&>(texture).backendData = std::move(fresh);
    }
    if (entry->revision != texture.revision()) {
        SDL_UpdateTexture(entry->texture, nullptr, texture.pixels().data(), texture.width() * 4);
        SDL_SetTextureScaleMode(entry->texture,
                                texture.isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        entry->revision = texture.revision();
    }
    return entry->texture;
}

SurfaceHandle SdlRenderer::renderDesignFrame(Node* scene, Size designSize) {
    flush();
    const int width = int(designSize.width);
    const int height = int(designSize.height);
    TextureHandle target(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_TARGET, width, height));
    if (!target) {
        logError("cannot create a %dx%d frame to capture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_.get());
    const float previousScale = scale_;
    const Vec2 previousOrigin = origin_;
    const float previousHeight = designHeight_;
    SDL_Rect previousClip;
    SDL_RenderGetClipRect(renderer_.get(), &previousClip);
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_.get());

    SDL_SetRenderTarget(renderer_.get(), target.get());
    Viewport oneToOne;
    oneToOne.pixels = Rect(0, 0, designSize.width, designSize.height);
    const unsigned submissions = submissions_;
    beginFrame(oneToOne, designSize);
    if (scene) scene->visit(*this, AffineTransform::identity(), 255, colors::white);
    flush();
    submissions_ = submissions;

    SurfaceHandle image(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (image && SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                      image->pixels, image->pitch) != 0) {
        logError("cannot read the captured frame: %s", SDL_GetError());
        image.reset();
    }

    SDL_SetRenderTarget(renderer_.get(), previousTarget);
    scale_ = previousScale;
    origin_ = previousOrigin;
    designHeight_ = previousHeight;
    SDL_RenderSetClipRect(renderer_.get(), hadClip ? &previousClip : nullptr);
    return image;
}

bool savePng(SDL_Surface& image, const std::filesystem::path& file) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (IMG_SavePNG(&image, file.c_str()) != 0) {
        logError("cannot write screenshot %s: %s", file.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine::sdl
