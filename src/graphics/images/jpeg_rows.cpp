#include "graphics/images/jpeg_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The colour factors in fixed point, each chosen so that the shifted result is the exact floor of
// the formula for every Cb and Cr (checked for all 65536 pairs by the tests):
//   1.402 Cr            = Cr + (Cr * 26345) >> 16
//   1.772 Cb            = 2 Cb + (Cb * -14942) >> 16
//   -0.34414 Cb - 0.71414 Cr = -Cr + (Cr * 299746 - Cb * 360857 + 16) >> 20
constexpr int kRedFraction = 26345, kBlueFraction = -14942;
constexpr int kGreenRed = 299746, kGreenBlue = 360857, kGreenBias = 16, kGreenShift = 20;

uint8_t clampSample(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

uint32_t yccPixel(int y, int cb, int cr) {
  cb -= 128;
  cr -= 128;
  int r = y + cr + ((cr * kRedFraction) >> 16);
  int g = y - cr + ((cr * kGreenRed - cb * kGreenBlue + kGreenBias) >> kGreenShift);
  int b = y + 2 * cb + ((cb * kBlueFraction) >> 16);
  return 0xFF000000u | uint32_t(clampSample(r)) << 16 | uint32_t(clampSample(g)) << 8 | clampSample(b);
}

// The scalar forms of the three kernels from sample `x` on: the whole row without SSE2, the tail
// after the last group of eight with it.
void sums(const uint8_t* near, const uint8_t* far, int16_t* out, int x, int n) {
  for (; x < n; ++x) out[x] = static_cast<int16_t>(near[x] * 3 + far[x]);
}

void doubled(const int16_t* s, int x, int n, int shift, int lower, int upper, uint8_t* out) {
  for (; x < n; ++x) {
    int v = s[x] * 3;
    out[2 * x] = static_cast<uint8_t>((v + s[x - 1] + lower) >> shift);
    out[2 * x + 1] = static_cast<uint8_t>((v + s[x + 1] + upper) >> shift);
  }
}

void colours(const uint8_t* luma, const uint8_t* blue, const uint8_t* red, uint32_t* out, int x, int width) {
  for (; x < width; ++x) out[x] = yccPixel(luma[x], blue[x], red[x]);
}

}  // namespace

#if defined(__SSE2__)

void jpeg_verticalSums(const uint8_t* near, const uint8_t* far, int16_t* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(near + x)), zero);
    __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(far + x)), zero);
    __m128i v = _mm_add_epi16(_mm_add_epi16(a, _mm_add_epi16(a, a)), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
  }
  sums(near, far, out, x, n);
}

void jpeg_doubleRow(const int16_t* s, int n, int shift, int lower, int upper, uint8_t* out) {
  const __m128i lowerBias = _mm_set1_epi16(static_cast<int16_t>(lower));
  const __m128i upperBias = _mm_set1_epi16(static_cast<int16_t>(upper));
  const __m128i count = _mm_cvtsi32_si128(shift);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    __m128i mid = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x - 1));
    __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 1));
    __m128i triple = _mm_add_epi16(mid, _mm_add_epi16(mid, mid));
    __m128i even = _mm_srl_epi16(_mm_add_epi16(_mm_add_epi16(triple, left), lowerBias), count);
    __m128i odd = _mm_srl_epi16(_mm_add_epi16(_mm_add_epi16(triple, right), upperBias), count);
    __m128i bytes = _mm_packus_epi16(even, odd);  // evens in the low half, odds in the high half
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 8)));
  }
  doubled(s, x, n, shift, lower, upper, out);
}

void jpeg_yccRow(const uint8_t* luma, const uint8_t* blue, const uint8_t* red, uint32_t* out, int width) {
  const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi16(128);
  const __m128i redFraction = _mm_set1_epi16(kRedFraction), blueFraction = _mm_set1_epi16(kBlueFraction);
  // Green's factors split into a high part (times 16) and a low part that fit 16 bits, for
  // pmaddwd on (Cr, Cb) pairs.
  const __m128i greenHigh =
      _mm_set1_epi32(static_cast<int32_t>(uint32_t(uint16_t(-(kGreenBlue >> 4))) << 16 | uint16_t(kGreenRed >> 4)));
  const __m128i greenLow =
      _mm_set1_epi32(static_cast<int32_t>(uint32_t(uint16_t(-(kGreenBlue & 15))) << 16 | uint16_t(kGreenRed & 15)));
  const __m128i greenBias = _mm_set1_epi32(kGreenBias), opaque = _mm_set1_epi8(-1);
  auto green = [&](__m128i pairs) {
    __m128i v = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(pairs, greenHigh), 4), _mm_madd_epi16(pairs, greenLow));
    return _mm_srai_epi32(_mm_add_epi32(v, greenBias), kGreenShift);
  };
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x)), zero);
    __m128i cb =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(blue + x)), zero), offset);
    __m128i cr =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(red + x)), zero), offset);
    __m128i r = _mm_add_epi16(_mm_add_epi16(y, cr), _mm_mulhi_epi16(cr, redFraction));
    __m128i b = _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(cb, cb)), _mm_mulhi_epi16(cb, blueFraction));
    __m128i g = _mm_packs_epi32(green(_mm_unpacklo_epi16(cr, cb)), green(_mm_unpackhi_epi16(cr, cb)));
    g = _mm_add_epi16(_mm_sub_epi16(y, cr), g);
    // Saturating packs clamp to 0..255; memory order per pixel is B, G, R, A.
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    __m128i ra = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(bg, ra));
  }
  colours(luma, blue, red, out, x, width);
}

#else  // portable form

void jpeg_verticalSums(const uint8_t* near, const uint8_t* far, int16_t* out, int n) { sums(near, far, out, 0, n); }

void jpeg_doubleRow(const int16_t* s, int n, int shift, int lower, int upper, uint8_t* out) {
  doubled(s, 0, n, shift, lower, upper, out);
}

void jpeg_yccRow(const uint8_t* luma, const uint8_t* blue, const uint8_t* red, uint32_t* out, int width) {
  colours(luma, blue, red, out, 0, width);
}

#endif
