/*
 * Draws the engine's triangles through an SDL renderer and can capture a scene as a picture. After
 * beginFrame has set scale, origin and clip, drawTriangles gathers vertices that share a texture
 * and blend mode until a flush. The flush brings the SDL texture up to date, moves one-to-one
 * quads to whole pixels and submits the batch as geometry; on SDL's software renderer it chooses
 * between copies, fills, sampled pictures and clipped triangles instead. SDL textures are cached
 * in the engine textures and stay tied to both the renderer's lifetime and the picture's revision.
 * Captures run a scene through the same path into an off-screen target, and savePng encodes a
 * surface in memory before writing it.
 */
#include "engine/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine::sdl {
namespace {

// The SDL side of an engine texture, kept in Texture::backendData.
struct TextureEntry {
    // Expires when the renderer that made the texture is destroyed. The raw pointer below cannot
    // show that by itself.
    std::weak_ptr<int> rendererAlive;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The picture revision last uploaded; prepareTexture uploads again when it differs from the
    // engine texture's own.
    unsigned revision = 0;
    // Whether each source rectangle copied so far has only opaque texels, as of `revision`.
    std::map<std::array<int, 4>, bool> opaqueSources;

    // An engine texture may outlive the renderer, and SDL_DestroyRenderer already frees that
    // renderer's textures, so destroying this one afterwards would free it twice.
    ~TextureEntry() {
        if (!rendererAlive.expired()) SDL_DestroyTexture(texture);
    }
};

// Each quad is two triangles that share the diagonal from corner 0 to corner 2.
constexpr int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

// Quads as sprites and labels send them: corners lower-left, lower-right, upper-right, upper-left.
bool isQuadList(const std::vector<int>& indices, size_t vertexCount) {
    // Any other count or order makes the batch plain triangles. With 8 vertices there must be 12
    // indices, and index 7 must be 7 / 6 * 4 + 1 = 5, the second corner of the second quad. Later
    // code relies on this when it finds a quad's indices from its first vertex.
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

bool isWhite(const SDL_Color& colour) {
    return colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
}

// Scans the alpha byte, the fourth of each texel, row by row. An area that reaches outside the
// picture counts as not opaque, which keeps the pointer in range and makes the caller blend.
bool allOpaque(const Texture& texture, const SDL_Rect& area) {
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (area.x < 0 || area.y < 0 || area.x + area.w > texture.width() ||
        area.y + area.h > texture.height()) {
        return false;
    }
    for (int y = area.y; y < area.y + area.h; ++y) {
        const uint8_t* alpha =
            &pixels[(size_t(y) * size_t(texture.width()) + size_t(area.x)) * 4 + 3];
        for (int x = 0; x < area.w; ++x, alpha += 4) {
            if (*alpha != 255) return false;
        }
    }
    return true;
}

SDL_BlendMode toSdl(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The first pixel whose centre lies at or past `edge`.
int coveredFrom(float edge) {
    // Pixel 10 has its centre at 10.5, so an edge at 10.5 gives 10 and one at 10.6 gives 11.
    // Applying the same rule to both ends of a span lets neighbours that share an edge meet
    // without a gap or an overlap.
    return int(std::ceil(edge - 0.5f));
}

}  // namespace

// The size is the difference of the two rounded ends, not a rounded width. Centre 10 and width 5
// run from 7.5 to 12.5, which gives left 7, right 12 and a width of 5.
SDL_Rect QuadCopy::pixels() const {
    const int left = coveredFrom(centre.x - width / 2);
    const int top = coveredFrom(centre.y - height / 2);
    return {left, top, coveredFrom(centre.x + width / 2) - left,
            coveredFrom(centre.y + height / 2) - top};
}

// Expects four corners in the order isQuadList describes. It solves for the linear map from texels
// to pixels, then splits that into scale, turn and flip. Quads that such a copy cannot express,
// because they are slanted, sheared, empty or cut through texels, give no result and the caller
// draws triangles.
std::optional<QuadCopy> asCopy(const SDL_Vertex* corners, int textureWidth, int textureHeight) {
    SDL_FPoint s[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = {corners[k].tex_coord.x * float(textureWidth),
                corners[k].tex_coord.y * float(textureHeight)};
    }
    const float ax = s[1].x - s[0].x, ay = s[1].y - s[0].y;  // texels along the bottom edge
    const float bx = s[3].x - s[0].x, by = s[3].y - s[0].y;  // texels up the left edge
    constexpr float kTexel = 1e-3f;
    // Each edge must follow one texture axis, though either axis will do, so a part stored turned
    // by a quarter still passes. Writing the test as a negation also rejects NaN coordinates,
    // since every comparison with them is false.
    if (!((close(ax, 0, kTexel) || close(ay, 0, kTexel)) &&
          (close(bx, 0, kTexel) || close(by, 0, kTexel)))) {
        return std::nullopt;  // a slanted part of the texture
    }
    const float det = ax * by - bx * ay;
    // The determinant is the signed texel area. Near zero there is no map to solve for, and the
    // divisions below would blow up.
    if (!(std::abs(det) > kTexel)) return std::nullopt;
    const SDL_FPoint p0 = corners[0].position;
    const float px1 = corners[1].position.x - p0.x, py1 = corners[1].position.y - p0.y;
    const float px3 = corners[3].position.x - p0.x, py3 = corners[3].position.y - p0.y;
    // The linear map from texels to pixels; its columns are where the texel axes go.
    const float l00 = (px1 * by - px3 * ay) / det;
    const float l01 = (px3 * ax - px1 * bx) / det;
    const float l10 = (py1 * by - py3 * ay) / det;
    const float l11 = (py3 * ax - py1 * bx) / det;
    const float dx2 = s[2].x - s[0].x, dy2 = s[2].y - s[0].y;
    // The map was solved from corners 0, 1 and 3 alone, so corner 2 serves as the check: it must
    // land within 0.05 pixel of where the map puts it.
    if (!close(corners[2].position.x, p0.x + l00 * dx2 + l01 * dy2, 0.05f) ||
        !close(corners[2].position.y, p0.y + l10 * dx2 + l11 * dy2, 0.05f)) {
        return std::nullopt;  // not a parallelogram
    }
    const float scaleX = std::hypot(l00, l10);
    const float scaleY = std::hypot(l01, l11);
    if (scaleX < 1e-4f || scaleY < 1e-4f) return std::nullopt;
    // The columns' dot product over their lengths is the cosine of the angle between them; above
    // 0.001 the axes are no longer square to each other.
    if (std::abs(l00 * l01 + l10 * l11) > 1e-3f * scaleX * scaleY) return std::nullopt;  // sheared

    QuadCopy copy;
    const float left = std::min({s[0].x, s[1].x, s[2].x, s[3].x});
    const float top = std::min({s[0].y, s[1].y, s[2].y, s[3].y});
    const float right = std::max({s[0].x, s[1].x, s[2].x, s[3].x});
    const float bottom = std::max({s[0].y, s[1].y, s[2].y, s[3].y});
    // Both ends are rounded and then subtracted, so the rectangle ends on the nearest texel edge.
    // The test below accepts a left edge of 16.004 as 16 and refuses 16.5.
    copy.source = {int(std::lround(left)), int(std::lround(top)),
                   int(std::lround(right)) - int(std::lround(left)),
                   int(std::lround(bottom)) - int(std::lround(top))};
    if (!close(float(copy.source.x), left, 0.01f) || !close(float(copy.source.y), top, 0.01f) ||
        !close(float(copy.source.x + copy.source.w), right, 0.01f) ||
        !close(float(copy.source.y + copy.source.h), bottom, 0.01f)) {
        return std::nullopt;  // copies take whole texels only
    }
    // The direction in which the texture's x axis runs on screen, where y points down.
    const float angle = std::atan2(l10, l00);
    // How far the texel y axis runs along the turned picture's own downward axis.
    const bool mirrored = -std::sin(angle) * l01 + std::cos(angle) * l11 < 0;
    copy.degrees = radiansToDegrees(angle);
    copy.flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    // A left-right mirrored quad has l00 = -1 and l11 = 1: the angle comes out as 180 degrees and
    // the y test gives -1, so it looks like a vertical flip turned half round. That equals an
    // unturned horizontal flip, which the upright path can draw.
    if (mirrored && close(float(std::abs(copy.degrees)), 180, 1e-3f)) {
        copy.degrees = 0;
        copy.flip = SDL_FLIP_HORIZONTAL;
    }
    // drawSoftware compares degrees with 0 exactly, so a tiny rounding residue has to be removed
    // here.
    if (close(float(copy.degrees), 0, 1e-3f)) copy.degrees = 0;
    copy.scaleX = scaleX;
    copy.scaleY = scaleY;
    copy.width = scaleX * float(copy.source.w);
    copy.height = scaleY * float(copy.source.h);
    float centreX = 0, centreY = 0;
    for (int k = 0; k < 4; ++k) {
        centreX += corners[k].position.x / 4;
        centreY += corners[k].position.y / 4;
    }
    copy.centre = {centreX, centreY};
    return copy;
}

SdlRenderer::SdlRenderer(RendererHandle renderer) : renderer_(std::move(renderer)) {
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    // The flags are read only if the query succeeds; on failure the renderer is treated as
    // accelerated.
    software_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlRenderer::setQuadCopies(bool on) {
    // Quads already waiting are drawn under the setting they were queued with.
    flush();
    quadCopies_ = on;
}

SdlRenderer::~SdlRenderer() {
    // The destructor body runs before the members are destroyed, so texture entries that go away
    // after this point already see the renderer as gone.
    alive_.reset();
}

// Drops whatever is still queued without drawing it, so a caller that wants those vertices must
// flush first. The whole target is cleared to black before the clip is narrowed to the viewport,
// which leaves the area around it black.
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

// The area is also kept in clip_, because the software path cuts and sizes its own work with it.
// Nothing is flushed here: vertices still waiting would be drawn under the new area. beginFrame
// calls it with the batch already empty.
void SdlRenderer::setClip(const Rect& pixels) {
    clip_ = {int(std::lround(pixels.origin.x)), int(std::lround(pixels.origin.y)),
             int(std::lround(pixels.size.width)), int(std::lround(pixels.size.height))};
    SDL_RenderSetClipRect(renderer_.get(), &clip_);
}

void SdlRenderer::setBatching(bool on) {
    flush();
    batching_ = on;
}

// Design space has y pointing up and pixels have it pointing down. With scale 2, origin (5, 0) and
// a design height of 320, the point (10, 20) becomes (25, 600).
SDL_FPoint SdlRenderer::toPixels(Vec2 p) const {
    return {origin_.x + p.x * scale_, origin_.y + (designHeight_ - p.y) * scale_};
}

void SdlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, size_t vertexCount,
                                const int* indices, size_t indexCount, BlendMode blend) {
    if (vertexCount == 0 || indexCount < 3) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    // One bad index rejects the whole call before anything is queued, since the flush uses the
    // indices to reach into the vertices without checking them again.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || size_t(indices[i]) >= vertexCount) {
            logError("drawTriangles: index %d outside %zu vertices", indices[i], vertexCount);
            return;
        }
    }
    // A batch holds one texture and one blend mode. A change of either sends out the waiting
    // vertices first, which also keeps the drawing order. The texture's pixels are not read until
    // the flush, so it has to stay alive until then.
    if (!vertices_.empty() && (texture != pendingTexture_ || blend != pendingBlend_)) flush();
    pendingTexture_ = texture;
    pendingBlend_ = blend;

    // Indices count from the caller's first vertex and are moved to the batch's: with 8 vertices
    // waiting, index 2 is stored as 10.
    const int base = int(vertices_.size());
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        vertices_.push_back(
            {toPixels(v.position), {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
    // Leftover indices that make no full triangle are dropped; 8 indices keep 6.
    const size_t whole = indexCount - indexCount % 3;
    for (size_t i = 0; i < whole; ++i) indices_.push_back(base + indices[i]);
    if (!batching_) flush();
}

void SdlRenderer::flush() {
    if (vertices_.empty()) return;
    SDL_Texture* sdlTexture = pendingTexture_ ? prepareTexture(*pendingTexture_) : nullptr;
    // If the texture could not be created, the batch is discarded. Going on with a null texture
    // would draw it as plain coloured shapes.
    if (!pendingTexture_ || sdlTexture) {
        const bool quads = isQuadList(indices_, vertices_.size());
        if (quads) snapOneToOneQuads();
        if (software_) {
            drawSoftware(sdlTexture, quads);
        } else {
            submitGeometry(sdlTexture, vertices_, indices_);
        }
    }
    vertices_.clear();
    indices_.clear();
    pendingTexture_ = nullptr;
}

// Quads that show their texels one to one, unturned, move to whole pixels: sharp on every
// back end, and the same pixels whether they are copied or drawn as triangles.
void SdlRenderer::snapOneToOneQuads() {
    if (!pendingTexture_) return;
    for (size_t first = 0; first < vertices_.size(); first += 4) {
        SDL_Vertex* corners = &vertices_[first];
        const std::optional<QuadCopy> copy =
            asCopy(corners, pendingTexture_->width(), pendingTexture_->height());
        if (!copy || !copy->oneToOne()) continue;
        const float left = copy->centre.x - copy->width / 2;
        const float top = copy->centre.y - copy->height / 2;
        // All four corners move by the same offset, so the size stays as it was: a left edge at
        // 10.3 shifts every corner by -0.3.
        const float dx = std::round(left) - left;
        const float dy = std::round(top) - top;
        for (int k = 0; k < 4; ++k) {
            corners[k].position.x += dx;
            corners[k].position.y += dy;
        }
    }
}

void SdlRenderer::submitGeometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                                 const std::vector<int>& indices) {
    if (indices.empty()) return;
    if (texture) {
        // Colour comes from the vertices; clear what a copy may have left on the texture.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, toSdl(pendingBlend_));
    } else {
        // Without a texture, SDL_RenderGeometry blends by the renderer's draw mode, not by a
        // texture's.
        SDL_SetRenderDrawBlendMode(renderer_.get(), toSdl(pendingBlend_));
    }
    if (SDL_RenderGeometry(renderer_.get(), texture, vertices.data(), int(vertices.size()),
                           indices.data(), int(indices.size())) != 0) {
        logError("SDL_RenderGeometry failed: %s", SDL_GetError());
    }
    ++submissions_;
}

// The software renderer copies one-to-one quads and fills upright plain ones; other textured
// triangles are drawn by TriangleSampler and copied, plain ones are cut to the clip area in
// small pieces (see TriangleClipper). Whatever waits is submitted first, keeping the order.
void SdlRenderer::drawSoftware(SDL_Texture* texture, bool quads) {
    pieceVertices_.clear();
    pieceIndices_.clear();
    // Appends the clipped pieces of a run of triangles to the shared lists. Nothing is drawn until
    // submitPieces runs.
    auto cut = [&](size_t firstIndex, size_t count) {
        for (size_t i = firstIndex; i + 3 <= firstIndex + count; i += 3) {
            clipper_.clip(vertices_[size_t(indices_[i])], vertices_[size_t(indices_[i + 1])],
                          vertices_[size_t(indices_[i + 2])], clip_, pieceVertices_, pieceIndices_);
        }
    };
    auto submitPieces = [&] {
        submitGeometry(nullptr, pieceVertices_, pieceIndices_);
        pieceVertices_.clear();
        pieceIndices_.clear();
    };
    if (!quads) {
        for (size_t i = 0; i + 3 <= indices_.size(); i += 3) {
            if (texture) {
                drawSampled(&indices_[i], 3);
            } else {
                cut(i, 3);
            }
        }
        submitPieces();
        return;
    }
    for (size_t first = 0; first < vertices_.size(); first += 4) {
        const SDL_Vertex* corners = &vertices_[first];
        if (!touchesClip(corners)) continue;
        const bool oneColour = sameColour(corners[0].color, corners[1].color) &&
                               sameColour(corners[0].color, corners[2].color) &&
                               sameColour(corners[0].color, corners[3].color);
        // At zero alpha neither normal nor additive blending adds any colour.
        if (oneColour && corners[0].color.a == 0) continue;
        if (!texture) {
            if (oneColour && quadCopies_) {
                if (const std::optional<SDL_Rect> rect = asFillRect(corners)) {
                    // Earlier triangles may still be waiting in the piece lists; filling first
                    // would put this rectangle beneath them.
                    submitPieces();
                    fillRect(*rect, corners[0].color);
                    continue;
                }
            }
            // Six indices belong to every four vertices, so the quad that starts at vertex 8 has
            // its indices from 12 on.
            cut(first / 4 * 6, 6);
            continue;
        }
        // Goes from the cheapest method to the most general: a direct copy, then row sampling for
        // upright quads, then triangles for turned or many-coloured ones. Pieces collect only in
        // batches without a texture, so none can be waiting here.
        if (oneColour && quadCopies_) {
            const std::optional<QuadCopy> copy =
                asCopy(corners, pendingTexture_->width(), pendingTexture_->height());
            // copyQuad passes neither the turn nor the flip to SDL, so whatever oneToOne() accepts
            // has to be unturned and unmirrored.
            if (copy && copy->oneToOne()) {
                copyQuad(texture, *copy, corners[0].color);
                continue;
            }
            if (copy && copy->degrees == 0) {
                drawSampledRectangle(*copy, corners[0].color);
                continue;
            }
        }
        drawSampled(&indices_[first / 4 * 6], 6);
    }
    submitPieces();
}

// Draws triangles of the pending texture into a picture of their bounding box and copies it.
void SdlRenderer::drawSampled(const int* indices, size_t count) {
    float minX = vertices_[size_t(indices[0])].position.x, maxX = minX;
    float minY = vertices_[size_t(indices[0])].position.y, maxY = minY;
    for (size_t i = 1; i < count; ++i) {
        const SDL_FPoint p = vertices_[size_t(indices[i])].position;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The low edges are held at -1e6 and the high ones at 1e6 before conversion, because a float
    // beyond the range of int has no defined result. The high side gets one pixel of margin: 10.2
    // to 20.5 gives left 10 and right 22. The clip then limits the size of the picture.
    const int left = std::max(clip_.x, int(std::floor(std::max(minX, -1e6f))));
    const int top = std::max(clip_.y, int(std::floor(std::max(minY, -1e6f))));
    const int right = std::min(clip_.x + clip_.w, int(std::ceil(std::min(maxX, 1e6f))) + 1);
    const int bottom = std::min(clip_.y + clip_.h, int(std::ceil(std::min(maxY, 1e6f))) + 1);
    if (left >= right || top >= bottom) return;
    const SDL_Rect area{left, top, right - left, bottom - top};
    // The sampler must write the same byte layout that scratchTexture creates, so both follow
    // pixelFormat().
    sampler_.begin(area, pixelFormat() == SDL_PIXELFORMAT_ARGB8888);
    for (size_t i = 0; i + 3 <= count; i += 3) {
        sampler_.draw(vertices_[size_t(indices[i])], vertices_[size_t(indices[i + 1])],
                      vertices_[size_t(indices[i + 2])], *pendingTexture_);
    }
    copySampled();
}

// An upright (maybe mirrored) scaled quad: sampled row by row, without the triangles.
void SdlRenderer::drawSampledRectangle(const QuadCopy& copy, SDL_Color colour) {
    const SDL_FRect rect{copy.centre.x - copy.width / 2, copy.centre.y - copy.height / 2,
                         copy.width, copy.height};
    // Only pixels whose centres are covered count, as in QuadCopy::pixels(), so no margin is
    // needed.
    const int left = std::max(clip_.x, coveredFrom(std::max(rect.x, -1e6f)));
    const int top = std::max(clip_.y, coveredFrom(std::max(rect.y, -1e6f)));
    const int right = std::min(clip_.x + clip_.w, coveredFrom(std::min(rect.x + rect.w, 1e6f)));
    const int bottom = std::min(clip_.y + clip_.h, coveredFrom(std::min(rect.y + rect.h, 1e6f)));
    if (left >= right || top >= bottom) return;
    sampler_.begin({left, top, right - left, bottom - top},
                   pixelFormat() == SDL_PIXELFORMAT_ARGB8888);
    const SDL_Rect& s = copy.source;
    const bool mirrorX = copy.flip == SDL_FLIP_HORIZONTAL;
    const bool mirrorY = copy.flip == SDL_FLIP_VERTICAL;
    // The unclipped rectangle is passed along with the clipped area, so cutting part of the quad
    // away does not change which texel a pixel shows. Mirroring swaps the texel ends: a source at
    // x 16 with width 32 runs from 48 to 16.
    sampler_.drawRectangle(rect, float(mirrorX ? s.x + s.w : s.x), float(mirrorY ? s.y + s.h : s.y),
                           float(mirrorX ? s.x : s.x + s.w), float(mirrorY ? s.y : s.y + s.h),
                           colour, *pendingTexture_);
    copySampled();
}

void SdlRenderer::copySampled() {
    const SDL_Rect& area = sampler_.area();
    SDL_Texture* picture = scratchTexture(area.w, area.h);
    if (!picture) return;
    // The scratch texture may be larger than the area and still hold older pixels, so only this
    // corner is updated and copied.
    const SDL_Rect from{0, 0, area.w, area.h};
    SDL_UpdateTexture(picture, &from, sampler_.pixels(), area.w * 4);
    // An opaque picture under normal blending gives the same result when it simply overwrites. The
    // mode is set on every copy because the scratch texture is shared between draws.
    const bool covers = pendingBlend_ == BlendMode::Normal && sampler_.opaque();
    SDL_SetTextureBlendMode(picture, covers ? SDL_BLENDMODE_NONE : toSdl(pendingBlend_));
    if (SDL_RenderCopy(renderer_.get(), picture, &from, &area) != 0) {
        logError("SDL_RenderCopy failed: %s", SDL_GetError());
    }
    ++submissions_;
}

SDL_Texture* SdlRenderer::scratchTexture(int width, int height) {
    if (scratch_ && scratchWidth_ >= width && scratchHeight_ >= height) return scratch_.get();
    // Each side only grows, so alternating shapes do not force a new texture each time: holding
    // 200x50 and needing 100x80 makes 200x80. If creation fails the handle is empty, the caller
    // skips its copy and the next request tries again.
    scratchWidth_ = std::max(scratchWidth_, width);
    scratchHeight_ = std::max(scratchHeight_, height);
    scratch_.reset(SDL_CreateTexture(renderer_.get(), pixelFormat(), SDL_TEXTUREACCESS_STREAMING,
                                     scratchWidth_, scratchHeight_));
    if (!scratch_) logError("cannot create a drawing texture: %s", SDL_GetError());
    return scratch_.get();
}

// Compares bounding boxes only, so a turned quad may pass without covering a pixel. Merely sharing
// an edge with the clip area does not count.
bool SdlRenderer::touchesClip(const SDL_Vertex* corners) const {
    float minX = corners[0].position.x, maxX = minX;
    float minY = corners[0].position.y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, corners[k].position.x);
        maxX = std::max(maxX, corners[k].position.x);
        minY = std::min(minY, corners[k].position.y);
        maxY = std::max(maxY, corners[k].position.y);
    }
    return maxX > float(clip_.x) && minX < float(clip_.x + clip_.w) && maxY > float(clip_.y) &&
           minY < float(clip_.y + clip_.h);
}

// An upright rectangle: the pixels whose centres it covers, as the triangles would fill them.
std::optional<SDL_Rect> SdlRenderer::asFillRect(const SDL_Vertex* corners) const {
    const SDL_FPoint p0 = corners[0].position, p1 = corners[1].position;
    const SDL_FPoint p2 = corners[2].position, p3 = corners[3].position;
    // The corners are compared exactly, and the bottom edge may run along x or, after a quarter
    // turn, along y. Even a slight tilt goes to the triangle path.
    const bool alongX = p0.y == p1.y && p2.y == p3.y && p0.x == p3.x && p1.x == p2.x;
    const bool alongY = p0.x == p1.x && p2.x == p3.x && p0.y == p3.y && p1.y == p2.y;
    if (!alongX && !alongY) return std::nullopt;
    const int left = coveredFrom(std::min({p0.x, p1.x, p2.x}));
    const int right = coveredFrom(std::max({p0.x, p1.x, p2.x}));
    const int top = coveredFrom(std::min({p0.y, p1.y, p2.y}));
    const int bottom = coveredFrom(std::max({p0.y, p1.y, p2.y}));
    // The result can be empty: edges at 10.6 and 11.4 both round to 11, which gives width 0, and
    // fillRect then draws nothing.
    return SDL_Rect{left, top, right - left, bottom - top};
}

void SdlRenderer::fillRect(const SDL_Rect& rect, SDL_Color colour) {
    if (rect.w <= 0 || rect.h <= 0) return;
    const bool covers = pendingBlend_ == BlendMode::Normal && colour.a == 255;
    SDL_SetRenderDrawBlendMode(renderer_.get(), covers ? SDL_BLENDMODE_NONE : toSdl(pendingBlend_));
    SDL_SetRenderDrawColor(renderer_.get(), colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(renderer_.get(), &rect);
    ++submissions_;
}

// Blending an opaque picture over anything gives the picture: the software blitter then only
// copies rows, several times faster than it blends.
bool SdlRenderer::replacesWhatIsUnder(const QuadCopy& copy, SDL_Color colour) const {
    // Only pure white leaves the texels as they are; a tint with lower alpha would let the
    // background through, so every tinted copy is blended.
    if (pendingBlend_ != BlendMode::Normal || !isWhite(colour) || !pendingTexture_) return false;
    auto* entry = static_cast<TextureEntry*>(pendingTexture_->backendData.get());
    if (!entry) return false;
    const SDL_Rect& s = copy.source;
    // The texel scan runs once per source rectangle. prepareTexture empties this map when it
    // uploads a new revision, so a stored answer never describes older pixels.
    auto [slot, added] = entry->opaqueSources.try_emplace({s.x, s.y, s.w, s.h}, false);
    if (added) slot->second = allOpaque(*pendingTexture_, s);
    return slot->second;
}

void SdlRenderer::copyQuad(SDL_Texture* texture, const QuadCopy& copy, SDL_Color colour) {
    // SDL multiplies the texels by these values, which gives the quad's single vertex colour the
    // same effect it has on triangles.
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    SDL_SetTextureBlendMode(
        texture, replacesWhatIsUnder(copy, colour) ? SDL_BLENDMODE_NONE : toSdl(pendingBlend_));
    const SDL_Rect to = copy.pixels();
    if (to.w > 0 && to.h > 0 && SDL_RenderCopy(renderer_.get(), texture, &copy.source, &to) != 0) {
        logError("SDL_RenderCopy failed: %s", SDL_GetError());
    }
    ++submissions_;
}

// SDL's software blitter blends only its own 32-bit layout quickly; there, textures take it.
Uint32 SdlRenderer::pixelFormat() const {
    // TriangleSampler writes that layout as little-endian bytes.
    return software_ && SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_ARGB8888
                                                        : SDL_PIXELFORMAT_RGBA32;
}

void SdlRenderer::upload(SDL_Texture* target, const Texture& texture) {
    const int pitch = texture.width() * 4;
    // The engine's pixels are R, G, B, A bytes and can go up unchanged in this format. The other
    // one needs a converted copy of the same size, as both take four bytes per texel.
    if (pixelFormat() == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(target, nullptr, texture.pixels().data(), pitch);
        return;
    }
    std::vector<uint8_t> converted(texture.pixels().size());
    SDL_ConvertPixels(texture.width(), texture.height(), SDL_PIXELFORMAT_RGBA32,
                      texture.pixels().data(), pitch, pixelFormat(), converted.data(), pitch);
    SDL_UpdateTexture(target, nullptr, converted.data(), pitch);
}

SDL_Texture* SdlRenderer::prepareTexture(const Texture& texture) {
    auto* entry = static_cast<TextureEntry*>(texture.backendData.get());
    // Comparing the address is not enough: a new renderer can be allocated where a destroyed one
    // was, and only the expired token tells them apart.
    if (!entry || entry->renderer != renderer_.get() || entry->rendererAlive.expired()) {
        SDL_Texture* created =
            SDL_CreateTexture(renderer_.get(), pixelFormat(), SDL_TEXTUREACCESS_STATIC,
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
    // Pixels and smoothing are both applied only here, so a change to either takes effect once the
    // revision moves.
    if (entry->revision != texture.revision()) {
        upload(entry->texture, texture);
        entry->opaqueSources.clear();
        SDL_SetTextureScaleMode(entry->texture,
                                texture.isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        entry->revision = texture.revision();
    }
    return entry->texture;
}

SurfaceHandle SdlRenderer::renderDesignFrame(Node* scene, Size designSize) {
    // Must come first: beginFrame empties the queue, and these vertices belong to the current
    // target at the current scale.
    flush();
    const int width = int(designSize.width);
    const int height = int(designSize.height);
    TextureHandle target(
        SDL_CreateTexture(renderer_.get(), pixelFormat(), SDL_TEXTUREACCESS_TARGET, width, height));
    if (!target) {
        logError("cannot create a %dx%d frame to capture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // Everything that beginFrame overwrites is saved, including both SDL's own clip and clip_, so
    // that a capture can happen in the middle of a frame.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_.get());
    const float previousScale = scale_;
    const Vec2 previousOrigin = origin_;
    const float previousHeight = designHeight_;
    SDL_Rect previousClip;
    SDL_RenderGetClipRect(renderer_.get(), &previousClip);
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_.get());
    const SDL_Rect previousClipArea = clip_;

    SDL_SetRenderTarget(renderer_.get(), target.get());
    Viewport oneToOne;
    oneToOne.pixels = Rect(0, 0, designSize.width, designSize.height);
    // beginFrame zeroes the counter; putting it back keeps the capture's own draws out of the
    // frame's count.
    const unsigned submissions = submissions_;
    beginFrame(oneToOne, designSize);
    if (scene) scene->visit(*this, AffineTransform::identity(), 255, colors::white);
    // The last batch has to reach the capture target before its pixels are read and the target is
    // switched back.
    flush();
    submissions_ = submissions;

    SurfaceHandle image(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    // Reads from the target while it is still bound. A failure only empties the result, so the
    // state below is restored either way.
    if (image && SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                      image->pixels, image->pitch) != 0) {
        logError("cannot read the captured frame: %s", SDL_GetError());
        image.reset();
    }

    SDL_SetRenderTarget(renderer_.get(), previousTarget);
    scale_ = previousScale;
    origin_ = previousOrigin;
    designHeight_ = previousHeight;
    // Comes after the target switch, because changing targets also changes SDL's clip.
    SDL_RenderSetClipRect(renderer_.get(), hadClip ? &previousClip : nullptr);
    clip_ = previousClipArea;
    return image;
}

namespace {

// An SDL stream that appends to a string, so that the PNG is encoded in memory and its bytes
// are written with every step checked.
SDL_RWops* openStringStream(std::string& out) {
    // The stream borrows the string, which must outlive it; closing frees only the stream object.
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &out;
    stream->size = [](SDL_RWops* rw) -> Sint64 {
        return Sint64(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    };
    stream->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        // Only asking where the end is makes sense for an append-only stream.
        if (offset != 0 || whence == RW_SEEK_SET) return SDL_SetError("stream cannot seek");
        return Sint64(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // SDL expects the number of items written, not bytes.
        return count;
    };
    stream->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    return stream;
}

}  // namespace

bool savePng(SDL_Surface& image, const std::filesystem::path& file) {
    std::string png;
    // The final argument 1 makes IMG_SavePNG_RW close the stream, so it is not closed here.
    // Encoding finishes before the file is touched, so a picture that cannot be encoded leaves an
    // existing file as it was.
    SDL_RWops* stream = openStringStream(png);
    if (!stream || IMG_SavePNG_RW(&image, stream, 1) != 0) {
        logError("cannot encode screenshot %s: %s", file.c_str(), IMG_GetError());
        return false;
    }
    std::string problem;
    if (!writeFileInPlace(file, png, problem)) {
        logError("cannot write screenshot %s: %s", file.c_str(), problem.c_str());
        return false;
    }
    return true;
}

}  // namespace engine::sdl
