/*
 * Ties each SDL, mixer and font type to the library call that frees it, through unique_ptr aliases
 * that share one deleter template.
 */
#pragma once
// Owning handles for SDL objects, so every SDL resource is released exactly once.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>

namespace engine::sdl {

// The freeing function is a template argument, so the deleter stores nothing and two handle types
// cannot be mixed up.
template <auto Destroy>
struct SdlDeleter {
    template <typename T>
    void operator()(T* object) const {
        if (object) Destroy(object);
    }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter<SDL_DestroyWindow>>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_DestroyRenderer>>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_DestroyTexture>>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_FreeSurface>>;
using FontHandle = std::unique_ptr<TTF_Font, SdlDeleter<TTF_CloseFont>>;
using MusicHandle = std::unique_ptr<Mix_Music, SdlDeleter<Mix_FreeMusic>>;
using ChunkHandle = std::unique_ptr<Mix_Chunk, SdlDeleter<Mix_FreeChunk>>;

}  // namespace engine::sdl
