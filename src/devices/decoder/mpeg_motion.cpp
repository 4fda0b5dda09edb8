#include "devices/decoder/mpeg_motion.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// One kind of half-pel position per instance, so the inner loop has no branch.
template <bool Average, int W, bool FX, bool FY>
void predictInside(const uint8_t* __restrict s, int ss, int h, uint8_t* __restrict d, int ds) {
#ifdef __SSE2__
  // The rounded average of two rows of bytes is what _mm_avg_epu8 computes; only the four-sample
  // average (both half-pel) is done one sample at a time.
  if constexpr (!(FX && FY)) {
    auto load = [](const uint8_t* p) {
      if constexpr (W == 16)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      else
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    for (int y = 0; y < h; ++y, s += ss, d += ds) {
      __m128i v = load(s);
      if constexpr (FX) v = _mm_avg_epu8(v, load(s + 1));
      if constexpr (FY) v = _mm_avg_epu8(v, load(s + ss));
      if constexpr (Average) v = _mm_avg_epu8(v, load(d));
      if constexpr (W == 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
      else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
    }
    return;
  } else {
    // Four samples summed in 16 bits: each row's pair sums serve the row above and the row below,
    // so every row is read and summed once.
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    constexpr int kHalves = W / 8;
    // Reads stay within the W + 1 samples of each row.
    auto pairs = [&](const uint8_t* p, __m128i* out) {
      if constexpr (kHalves == 2) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        out[0] = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        out[1] = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
      } else {
        __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 1));
        out[0] = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
      }
    };
    __m128i above[2], below[2];
    pairs(s, above);
    for (int y = 0; y < h; ++y, s += ss, d += ds) {
      pairs(s + ss, below);
      __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above[0], below[0]), two), 2);
      if constexpr (kHalves == 2) {
        __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above[1], below[1]), two), 2);
        __m128i v = _mm_packus_epi16(lo, hi);
        if constexpr (Average) v = _mm_avg_epu8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        above[1] = below[1];
      } else {
        __m128i v = _mm_packus_epi16(lo, zero);
        if constexpr (Average) v = _mm_avg_epu8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
      }
      above[0] = below[0];
    }
    return;
  }
#endif
  for (int y = 0; y < h; ++y, s += ss, d += ds) {
    for (int x = 0; x < W; ++x) {
      int v;
      if constexpr (FX && FY)
        v = (s[x] + s[x + 1] + s[x + ss] + s[x + ss + 1] + 2) >> 2;
      else if constexpr (FX)
        v = (s[x] + s[x + 1] + 1) >> 1;
      else if constexpr (FY)
        v = (s[x] + s[x + ss] + 1) >> 1;
      else
        v = s[x];
      d[x] = static_cast<uint8_t>(Average ? (d[x] + v + 1) >> 1 : v);
    }
  }
}

template <bool Average, int W>
void predictInside(const uint8_t* s, int ss, bool fx, bool fy, int h, uint8_t* d, int ds) {
  if (fx && fy)
    predictInside<Average, W, true, true>(s, ss, h, d, ds);
  else if (fx)
    predictInside<Average, W, true, false>(s, ss, h, d, ds);
  else if (fy)
    predictInside<Average, W, false, true>(s, ss, h, d, ds);
  else
    predictInside<Average, W, false, false>(s, ss, h, d, ds);
}

template <bool Average>
void predictInside(const uint8_t* s, int ss, bool fx, bool fy, int w, int h, uint8_t* d, int ds) {
  if (w == 16)
    predictInside<Average, 16>(s, ss, fx, fy, h, d, ds);
  else
    predictInside<Average, 8>(s, ss, fx, fy, h, d, ds);
}

}  // namespace

void mc_predict(const RefPlane& ref, int hx, int hy, int w, int h, uint8_t* dst, int dstStride, bool average) {
  int x0 = hx >> 1, y0 = hy >> 1;
  bool fx = hx & 1, fy = hy & 1;
  if (x0 >= 0 && y0 >= 0 && x0 + w + fx <= ref.width && y0 + h + fy <= ref.height) {
    const uint8_t* s = ref.pixels + y0 * ref.stride + x0;
    if (average)
      predictInside<true>(s, ref.stride, fx, fy, w, h, dst, dstStride);
    else
      predictInside<false>(s, ref.stride, fx, fy, w, h, dst, dstStride);
    return;
  }
  // A vector reaching outside the picture is not allowed in a valid stream; clamp every read so a
  // damaged one still stays inside the reference.
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, ref.width - 1);
    y = std::clamp(y, 0, ref.height - 1);
    return static_cast<int>(ref.pixels[y * ref.stride + x]);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x0 + x, sy = y0 + y;
      int v = (at(sx, sy) + at(sx + fx, sy) + at(sx, sy + fy) + at(sx + fx, sy + fy) + 2) >> 2;
      uint8_t& d = dst[y * dstStride + x];
      d = static_cast<uint8_t>(average ? (d + v + 1) >> 1 : v);
    }
}
