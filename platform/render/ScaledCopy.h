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

// The passes a scaled copy can take, plainest first: a channel at a time, then four,
// eight and sixteen pixels at a time with SSE2, AVX2 and AVX-512. A copy takes the
// widest that the build and the processor have, unless capped lower: the tests take
// each in turn, so that every pass is checked whatever a machine would pick.
enum class ScaledCopyPass { kScalar, kSse2, kAvx2, kAvx512 };
// The widest pass this build can take on this processor.
ScaledCopyPass widestScaledCopyPass();
// Copies from now on take at most cap (the widest, until capped); returns the pass they take.
ScaledCopyPass capScaledCopyPass(ScaledCopyPass cap);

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
