#include "platform/render/ScaledCopy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

bool software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The pixels the software renderer draws into: the window's own, when it draws on
// the window (not into a texture) and they are 32-bit without alpha.
SDL_Surface* windowPixels(SDL_Renderer* renderer) {
    if (SDL_GetRenderTarget(renderer)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(surface)) return nullptr;
    return surface;
}

// Where SDL's linear stretch samples the source for each of to destination pixels
// made from `from` source pixels: the pixel before the destination pixel's centre and
// the weight of the one after it, out of 128 (in 1/65536 of a pixel, as it counts).
struct Tap {
    int at = 0;
    std::uint32_t weight = 0;
    std::uint64_t weights = 0;  // the weight four times over, 16 bits each, for a pixel's four channels
};
void taps(int from, int to, int first, int count, std::vector<struct Tap>& out) {
    const std::int64_t step = (std::int64_t{from} << 16) / to;
    std::int64_t pos = (step + 1) / 2 - 32768 + step * first;
    out.resize(static_cast<std::size_t>(count));
    for (Tap& t : out) {
        if (pos < 0) {
            t = Tap{0, 0, 0};
        } else if ((pos >> 16) > from - 2) {
            t = from >= 2 ? Tap{from - 2, 128, 0} : Tap{0, 0, 0};
        } else {
            t = Tap{static_cast<int>(pos >> 16), static_cast<std::uint32_t>((pos >> 9) & 127), 0};
        }
        t.weights = t.weight * 0x0001000100010001ull;
        pos += step;
    }
}

// 0..255 to 0..256, so that a full weight multiplies exactly.
std::uint32_t widened(std::uint32_t v) { return v + (v >> 7); }

// One source row blended toward the next by weight (out of 128), a channel at a time.
void blendRowsPlain(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t x = (a[i] >> (8 * c)) & 0xff, y = (b[i] >> (8 * c)) & 0xff;
            p |= ((x * (128 - weight) + y * weight) >> 7) << (8 * c);
        }
        out[i] = p;
    }
}

// The same four pixels at a time, where the build has SSE2.
void blendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(128 - weight));
    for (; i + 4 <= n; i += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        auto half = [&](__m128i x, __m128i y) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), 7);
        };
        const __m128i lo = half(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    blendRowsPlain(a + i, b + i, weight, out + i, n - i);
}

// One destination pixel: row taken at tap t (the pixel there and the next, weighted),
// tinted and faded by mod (0..256 per channel, in the pixels' B, G, R, A order) and
// blended over d by its alpha.
std::uint32_t over(const std::uint32_t* row, Tap t, const std::uint32_t mod[4], std::uint32_t d) {
    std::uint32_t s = 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t x = (row[t.at] >> (8 * c)) & 0xff, y = (row[t.at + 1] >> (8 * c)) & 0xff;
        s |= ((((x * (128 - t.weight) + y * t.weight) >> 7) * mod[c]) >> 8) << (8 * c);
    }
    const std::uint32_t a = widened(s >> 24);
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t x = (s >> (8 * c)) & 0xff, y = (d >> (8 * c)) & 0xff;
        out |= ((x * a + y * (256 - a)) >> 8) << (8 * c);
    }
    return out;
}

// A row of destination pixels [0, n) from the blended source row, over dst, one at a time.
void overRowPlain(const std::uint32_t* row, const Tap* taps, const std::uint32_t mod[4], std::uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = over(row, taps[i], mod, dst[i]);
}

// The same two pixels at a time, where the build has SSE2.
void overRow(const std::uint32_t* row, const Tap* taps, const std::uint32_t mod[4], std::uint32_t* dst, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i m = _mm_setr_epi16(static_cast<short>(mod[0]), static_cast<short>(mod[1]), static_cast<short>(mod[2]),
                                     static_cast<short>(mod[3]), static_cast<short>(mod[0]), static_cast<short>(mod[1]),
                                     static_cast<short>(mod[2]), static_cast<short>(mod[3]));
    for (; i + 2 <= n; i += 2) {
        // Clear where both samples are (the corners of a glow): nothing to draw.
        const Tap& ta = taps[i];
        const Tap& tb = taps[i + 1];
        if (((row[ta.at] | row[ta.at + 1] | row[tb.at] | row[tb.at + 1]) >> 24) == 0) continue;
        // Both pixels' taps side by side: p the pixels before, q the ones after.
        const __m128i pq = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + ta.at)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tb.at)));
        const __m128i p = _mm_unpacklo_epi8(pq, zero), q = _mm_unpackhi_epi8(pq, zero);
        const __m128i w = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&ta.weights)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&tb.weights)));
        __m128i s = _mm_add_epi16(p, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(q, p), w), 7));
        s = _mm_srli_epi16(_mm_mullo_epi16(s, m), 8);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
        a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
        const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i)), zero);
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a)));
        v = _mm_srli_epi16(v, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(v, v));
    }
#endif
    overRowPlain(row, taps + i, mod, dst + i, n - i);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same two passes four and eight pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) void blendRowsWide(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight,
                                                   std::uint32_t* out, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(128 - weight));
    for (; i + 8 <= n; i += 8) {
        const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pa, zero), wa),
                                                              _mm256_mullo_epi16(_mm256_unpacklo_epi8(pb, zero), wb)),
                                             7);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pa, zero), wa),
                                                              _mm256_mullo_epi16(_mm256_unpackhi_epi8(pb, zero), wb)),
                                             7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    blendRows(a + i, b + i, weight, out + i, n - i);
}

// Four pixels the way overRow does them, their taps fetched one by one.
__attribute__((target("avx2"))) __m256i fourGathered(const std::uint32_t* row, const Tap* taps) {
    auto pair = [&](const Tap& x, const Tap& y) {
        return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x.at)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + y.at)));
    };
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pq = _mm256_set_m128i(pair(taps[2], taps[3]), pair(taps[0], taps[1]));
    const __m256i p = _mm256_unpacklo_epi8(pq, zero), q = _mm256_unpackhi_epi8(pq, zero);
    const __m256i w =
        _mm256_set_m128i(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&taps[2].weights)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&taps[3].weights))),
                         _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&taps[0].weights)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&taps[1].weights))));
    return _mm256_add_epi16(p, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(q, p), w), 7));
}

// Four pixels from their taps' two pixels p and q (8 bits a channel) and the taps' weights.
__attribute__((target("avx2"))) __m256i fourSampled(__m128i p, __m128i q, const std::uint64_t* weights) {
    const __m256i p4 = _mm256_cvtepu8_epi16(p), q4 = _mm256_cvtepu8_epi16(q);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
    return _mm256_add_epi16(p4, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(q4, p4), w), 7));
}

// Four sampled pixels (16-bit channels) tinted, faded and blended over dst.
__attribute__((target("avx2"))) __m256i fourOver(__m256i s, __m256i m, const std::uint32_t* dst) {
    const __m256i full = _mm256_set1_epi16(256);
    s = _mm256_srli_epi16(_mm256_mullo_epi16(s, m), 8);
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
    a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)));
    return _mm256_srli_epi16(v, 8);
}

// The pixels' 16-bit channels back to 8 bits, four pixels from each of lo and hi, in order.
__attribute__((target("avx2"))) __m256i packed(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8);
}

// overRow eight pixels at a time. Where the eight taps lie within eight source pixels
// (a copy grown, or shrunk little), both pixels of every tap come from two loads of
// the row and a shuffle each; elsewhere they are fetched one by one. at holds the
// taps' positions and weights again, one array each, and row is readable 8 pixels
// past the last tap.
__attribute__((target("avx2"))) void overRowWide(const std::uint32_t* row, const Tap* taps, const std::int32_t* at,
                                                 const std::uint64_t* weights, const std::uint32_t mod[4],
                                                 std::uint32_t* dst, int n) {
    int i = 0;
    const __m256i m = _mm256_setr_epi16(
        static_cast<short>(mod[0]), static_cast<short>(mod[1]), static_cast<short>(mod[2]), static_cast<short>(mod[3]),
        static_cast<short>(mod[0]), static_cast<short>(mod[1]), static_cast<short>(mod[2]), static_cast<short>(mod[3]),
        static_cast<short>(mod[0]), static_cast<short>(mod[1]), static_cast<short>(mod[2]), static_cast<short>(mod[3]),
        static_cast<short>(mod[0]), static_cast<short>(mod[1]), static_cast<short>(mod[2]), static_cast<short>(mod[3]));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 8 <= n; i += 8) {
        const int base = at[i];
        if (at[i + 7] - base <= 7) {
            const __m256i which =
                _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i)), _mm256_set1_epi32(base));
            const __m256i p =
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base)), which);
            const __m256i q = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 1)), which);
            // Clear where all the samples are (the corners of a glow): nothing to draw.
            if (_mm256_testz_si256(_mm256_or_si256(p, q), alpha)) continue;
            const __m256i lo =
                fourOver(fourSampled(_mm256_castsi256_si128(p), _mm256_castsi256_si128(q), weights + i), m, dst + i);
            const __m256i hi =
                fourOver(fourSampled(_mm256_extracti128_si256(p, 1), _mm256_extracti128_si256(q, 1), weights + i + 4),
                         m, dst + i + 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), packed(lo, hi));
            continue;
        }
        for (int k = i; k < i + 8; k += 4) {
            const Tap* t = taps + k;
            if (((row[t[0].at] | row[t[0].at + 1] | row[t[1].at] | row[t[1].at + 1] | row[t[2].at] | row[t[2].at + 1] |
                  row[t[3].at] | row[t[3].at + 1]) >>
                 24) == 0)
                continue;
            const __m256i v = fourOver(fourGathered(row, t), m, dst + k);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm256_castsi256_si128(packed(v, v)));
        }
    }
    overRow(row, taps + i, mod, dst + i, n - i);
}

// overRowWide sixteen pixels at a time, where the processor has AVX-512: the same
// steps on twice as many pixels. Row is readable 16 pixels past the last tap.
__attribute__((target("avx512f,avx512bw"))) __m512i eightSampled(__m256i p, __m256i q, const std::uint64_t* weights) {
    const __m512i p8 = _mm512_cvtepu8_epi16(p), q8 = _mm512_cvtepu8_epi16(q);
    const __m512i w = _mm512_loadu_si512(weights);
    return _mm512_add_epi16(p8, _mm512_srai_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(q8, p8), w), 7));
}

__attribute__((target("avx512f,avx512bw"))) __m512i eightOver(__m512i s, __m512i m, const std::uint32_t* dst) {
    const __m512i full = _mm512_set1_epi16(256);
    s = _mm512_srli_epi16(_mm512_mullo_epi16(s, m), 8);
    __m512i a = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xff), 0xff);
    a = _mm512_add_epi16(a, _mm512_srli_epi16(a, 7));
    const __m512i d = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst)));
    const __m512i v = _mm512_add_epi16(_mm512_mullo_epi16(s, a), _mm512_mullo_epi16(d, _mm512_sub_epi16(full, a)));
    return _mm512_srli_epi16(v, 8);
}

__attribute__((target("avx512f,avx512bw"))) void overRowWidest(const std::uint32_t* row, const Tap* taps,
                                                               const std::int32_t* at, const std::uint64_t* weights,
                                                               const std::uint32_t mod[4], std::uint32_t* dst, int n) {
    int i = 0;
    const __m512i m = _mm512_set1_epi64(static_cast<long long>(mod[0] | static_cast<std::uint64_t>(mod[1]) << 16 |
                                                               static_cast<std::uint64_t>(mod[2]) << 32 |
                                                               static_cast<std::uint64_t>(mod[3]) << 48));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (; i + 16 <= n; i += 16) {
        const int base = at[i];
        if (at[i + 15] - base > 15) {
            overRowWide(row, taps + i, at + i, weights + i, mod, dst + i, 16);
            continue;
        }
        const __m512i which = _mm512_sub_epi32(_mm512_loadu_si512(at + i), _mm512_set1_epi32(base));
        const __m512i p = _mm512_permutexvar_epi32(which, _mm512_loadu_si512(row + base));
        const __m512i q = _mm512_permutexvar_epi32(which, _mm512_loadu_si512(row + base + 1));
        if (_mm512_test_epi32_mask(_mm512_or_si512(p, q), alpha) == 0) continue;
        const __m512i lo =
            eightOver(eightSampled(_mm512_castsi512_si256(p), _mm512_castsi512_si256(q), weights + i), m, dst + i);
        const __m512i hi =
            eightOver(eightSampled(_mm512_extracti64x4_epi64(p, 1), _mm512_extracti64x4_epi64(q, 1), weights + i + 8),
                      m, dst + i + 8);
        _mm512_storeu_si512(dst + i, _mm512_permutexvar_epi64(order, _mm512_packus_epi16(lo, hi)));
    }
    overRowWide(row, taps + i, at + i, weights + i, mod, dst + i, n - i);
}

ScaledCopyPass widestPass() {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return ScaledCopyPass::kAvx512;
    if (__builtin_cpu_supports("avx2")) return ScaledCopyPass::kAvx2;
    return ScaledCopyPass::kSse2;
}
#else
ScaledCopyPass widestPass() {
#if defined(__SSE2__)
    return ScaledCopyPass::kSse2;
#else
    return ScaledCopyPass::kScalar;
#endif
}
void blendRowsWide(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int n) {
    blendRows(a, b, weight, out, n);
}
void overRowWide(const std::uint32_t* row, const Tap* taps, const std::int32_t*, const std::uint64_t*,
                 const std::uint32_t mod[4], std::uint32_t* dst, int n) {
    overRow(row, taps, mod, dst, n);
}
void overRowWidest(const std::uint32_t* row, const Tap* taps, const std::int32_t*, const std::uint64_t*,
                   const std::uint32_t mod[4], std::uint32_t* dst, int n) {
    overRow(row, taps, mod, dst, n);
}
#endif

ScaledCopyPass passCap = ScaledCopyPass::kAvx512;

struct Locked {
    SDL_Texture* texture = nullptr;
    const std::uint8_t* pixels = nullptr;
    int pitch = 0;
    explicit Locked(SDL_Texture* t) {
        void* p = nullptr;
        if (SDL_LockTexture(t, nullptr, &p, &pitch) != 0) return;
        texture = t;
        pixels = static_cast<const std::uint8_t*>(p);
    }
    ~Locked() {
        if (texture) SDL_UnlockTexture(texture);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

}  // namespace

bool softwareScaledCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                        SDL_Color mod) {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureBlendMode(texture, &blend) != 0 ||
        blend != SDL_BLENDMODE_BLEND || SDL_GetTextureScaleMode(texture, &scaleMode) != 0 ||
        scaleMode != SDL_ScaleModeLinear || !software(renderer)) {
        return false;
    }
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f) return false;
    // The pixels SDL would cover: the source within the texture, the destination cut
    // to whole pixels toward zero.
    SDL_Rect from{0, 0, tw, th};
    if (src && !SDL_IntersectRect(src, &from, &from)) return true;
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    const int w = std::max(static_cast<int>(dst.w), 1), h = std::max(static_cast<int>(dst.h), 1);
    // An unscaled copy stays SDL's: pixel for pixel what it always was.
    if (w == from.w && h == from.h) return false;
    SDL_Surface* target = windowPixels(renderer);
    if (!target) return false;
    if (mod.a == 0) return true;

    // What is seen of it: within the viewport, its clip and the window.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    SDL_Rect seen{view.x, view.y, view.w, view.h};
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer, &clip);
    if (!SDL_RectEmpty(&clip)) {
        const SDL_Rect c{view.x + clip.x, view.y + clip.y, clip.w, clip.h};
        if (!SDL_IntersectRect(&seen, &c, &seen)) return true;
    }
    const SDL_Rect whole{0, 0, target->w, target->h};
    const SDL_Rect at{view.x + x, view.y + y, w, h};
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&seen, &whole, &seen) || !SDL_IntersectRect(&at, &seen, &shown)) return true;

    Locked pixels(texture);
    if (!pixels.pixels) return false;
    // What is queued so far goes on the window first.
    SDL_RenderFlush(renderer);

    static std::vector<Tap> columns, rows;
    static std::vector<std::int32_t> columnAt;
    static std::vector<std::uint64_t> columnWeights;
    static std::vector<std::uint32_t> row;
    taps(from.w, w, shown.x - at.x, shown.w, columns);
    taps(from.h, h, shown.y - at.y, shown.h, rows);
    // The source columns the shown ones reach, counted from the first.
    const int first = columns.front().at, last = std::min(columns.back().at + 1, from.w - 1);
    columnAt.resize(columns.size());
    columnWeights.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].at -= first;
        columnAt[i] = columns[i].at;
        columnWeights[i] = columns[i].weights;
    }
    const int n = last - first + 1;
    // Room past the last pixel for the wide passes' loads of eight and sixteen pixels.
    row.resize(static_cast<std::size_t>(n) + 17);
    const std::uint32_t m[4] = {widened(mod.b), widened(mod.g), widened(mod.r), widened(mod.a)};
    const ScaledCopyPass pass = std::min(passCap, widestScaledCopyPass());
    for (int j = 0; j < shown.h; ++j) {
        const Tap t = rows[static_cast<std::size_t>(j)];
        const int y0 = from.y + t.at, y1 = from.y + std::min(t.at + 1, from.h - 1);
        const auto* a =
            reinterpret_cast<const std::uint32_t*>(pixels.pixels + static_cast<std::ptrdiff_t>(y0) * pixels.pitch) +
            from.x + first;
        const auto* b =
            reinterpret_cast<const std::uint32_t*>(pixels.pixels + static_cast<std::ptrdiff_t>(y1) * pixels.pitch) +
            from.x + first;
        if (pass >= ScaledCopyPass::kAvx2) {
            blendRowsWide(a, b, t.weight, row.data(), n);
        } else if (pass == ScaledCopyPass::kSse2) {
            blendRows(a, b, t.weight, row.data(), n);
        } else {
            blendRowsPlain(a, b, t.weight, row.data(), n);
        }
        row[static_cast<std::size_t>(n)] = row[static_cast<std::size_t>(n) - 1];  // the last pixel has no next
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                     static_cast<std::ptrdiff_t>(shown.y + j) * target->pitch) +
                    shown.x;
        switch (pass) {
            case ScaledCopyPass::kAvx512:
                overRowWidest(row.data(), columns.data(), columnAt.data(), columnWeights.data(), m, out, shown.w);
                break;
            case ScaledCopyPass::kAvx2:
                overRowWide(row.data(), columns.data(), columnAt.data(), columnWeights.data(), m, out, shown.w);
                break;
            case ScaledCopyPass::kSse2:
                overRow(row.data(), columns.data(), m, out, shown.w);
                break;
            case ScaledCopyPass::kScalar:
                overRowPlain(row.data(), columns.data(), m, out, shown.w);
                break;
        }
    }
    return true;
}

ScaledCopyPass widestScaledCopyPass() {
    static const ScaledCopyPass widest = widestPass();
    return widest;
}

ScaledCopyPass capScaledCopyPass(ScaledCopyPass cap) {
    passCap = cap;
    return std::min(cap, widestScaledCopyPass());
}

bool drawsOnWindowPixels(SDL_Renderer* renderer) { return software(renderer) && windowPixels(renderer); }

SDL_Surface* softwareWindowPixels(SDL_Renderer* renderer) {
    return software(renderer) ? windowPixels(renderer) : nullptr;
}

SDL_Texture* textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Texture* texture = nullptr;
    if (software(renderer) && !SDL_HasColorKey(surface)) {
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
        void* pixels = nullptr;
        int pitch = 0;
        if (texture && (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 ||
                        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                          surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) != 0)) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
        if (texture) SDL_UnlockTexture(texture);
    }
    if (!texture) texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

}  // namespace engine
