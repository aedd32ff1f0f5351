// Scaled copies on the software renderer.
//
// SDL's software renderer draws a scaled, blended copy through its slowest path: a
// copy of the source and a scaled picture, both allocated anew for every call, then
// a per-pixel loop that tints, fades and blends. Effects that grow as they fade are
// drawn that way every frame, so the frames they fill cost twice the others. On a
// window's own pixels the engine does it in one pass instead: each shown pixel is
// sampled linearly from the source as SDL's stretch samples it, tinted, faded and
// blended over what is there. GPU renderers scale for nothing and keep their path,
// and so do copies into a texture (a kept frame's picture) and unscaled copies.
#pragma once

#include <SDL.h>

namespace engine {

// Draws part src of texture (nullptr: all of it) into dst, tinted and faded by mod,
// as SDL_RenderCopyF would. Returns false, having drawn nothing, where it does not
// apply (not the software renderer drawing on a window, not scaled, pixels that
// cannot be read, another blend or scale mode, a renderer scale): the caller copies
// it the usual way.
bool softwareScaledCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                        SDL_Color mod);

// Whether renderer is the software renderer drawing on its window's own pixels,
// which keep what was drawn until drawn over (a present does not undo them).
bool drawsOnWindowPixels(SDL_Renderer* renderer);
// Those pixels (32 bits, no alpha, no lock needed), or nullptr where renderer does not
// draw on them. What the renderer has queued may not be on them yet: SDL_RenderFlush first.
SDL_Surface* softwareWindowPixels(SDL_Renderer* renderer);

// A texture made on renderer from surface, blended. On the software renderer it is
// kept streaming in ARGB, so that softwareScaledCopy can read its pixels (which that
// renderer holds in memory either way, so this costs nothing). Nullptr when SDL
// cannot make it.
SDL_Texture* textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);

}  // namespace engine
