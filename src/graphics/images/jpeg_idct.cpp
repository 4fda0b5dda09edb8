// Fixed-point inverse DCT; the column pass keeps two extra bits of precision for the row pass.
// Blocks whose coefficients add up (in absolute value) to at most kNarrowSum cannot overflow 32-bit
// arithmetic in either pass (bounded by the largest constant of any intermediate term, 25172, and
// of any column output, 11363); larger blocks, which only damaged files hold, use 64-bit arithmetic.
#include "graphics/images/jpeg_idct.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int64_t kNarrowSum = 14000;

constexpr int32_t k0_298631336 = 2446;
constexpr int32_t k0_390180644 = 3196;
constexpr int32_t k0_541196100 = 4433;
constexpr int32_t k0_765366865 = 6270;
constexpr int32_t k0_899976223 = 7373;
constexpr int32_t k1_175875602 = 9633;
constexpr int32_t k1_501321110 = 12299;
constexpr int32_t k1_847759065 = 15137;
constexpr int32_t k1_961570560 = 16069;
constexpr int32_t k2_053119869 = 16819;
constexpr int32_t k2_562915447 = 20995;
constexpr int32_t k3_072711026 = 25172;

template <class Wide>
uint8_t clampSample(Wide v) {
  v += 128;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One 8-point transform over s[0], s[step], ..., s[7 * step]; results before the final shift.
// With Low set, inputs 4..7 are known to be zero and drop out of the arithmetic.
template <class Wide, bool Low>
struct Butterfly {
  Wide t10, t11, t12, t13, t0, t1, t2, t3;
  template <class T>
  Butterfly(const T* s, int step, Wide dcBias) {
    Wide z2 = s[2 * step], z3 = Low ? 0 : s[6 * step];
    Wide z1 = (z2 + z3) * Wide(k0_541196100);
    Wide even2 = z1 - z3 * Wide(k1_847759065);
    Wide even3 = z1 + z2 * Wide(k0_765366865);
    z2 = s[0] + dcBias;
    z3 = Low ? 0 : s[4 * step];
    Wide even0 = (z2 + z3) * Wide(1 << kConstBits);
    Wide even1 = (z2 - z3) * Wide(1 << kConstBits);
    t10 = even0 + even3;
    t13 = even0 - even3;
    t11 = even1 + even2;
    t12 = even1 - even2;

    t0 = Low ? 0 : s[7 * step];
    t1 = Low ? 0 : s[5 * step];
    t2 = s[3 * step];
    t3 = s[1 * step];
    Wide y1 = t0 + t3, y2 = t1 + t2, y3 = t0 + t2, y4 = t1 + t3;
    Wide y5 = (y3 + y4) * Wide(k1_175875602);
    t0 *= Wide(k0_298631336);
    t1 *= Wide(k2_053119869);
    t2 *= Wide(k3_072711026);
    t3 *= Wide(k1_501321110);
    y1 *= -Wide(k0_899976223);
    y2 *= -Wide(k2_562915447);
    y3 = y3 * -Wide(k1_961570560) + y5;
    y4 = y4 * -Wide(k0_390180644) + y5;
    t0 += y1 + y3;
    t1 += y2 + y4;
    t2 += y2 + y3;
    t3 += y1 + y4;
  }
};

// Low: only the top-left 4 x 4 coefficients may be non-zero, so columns 4..7 and, in every row and
// column, inputs 4..7 are zero.
template <class Wide, bool Low>
void transform(const int32_t* in, uint8_t* out, int stride) {
  int32_t work[64];
  constexpr int shift1 = kConstBits - kPass1Bits;
  constexpr Wide round1 = Wide(1) << (shift1 - 1);
  constexpr int columns = Low ? 4 : 8;
  if (Low)
    for (int r = 0; r < 8; ++r) std::memset(work + 8 * r + 4, 0, 4 * sizeof(int32_t));
  for (int col = 0; col < columns; ++col) {
    const int32_t* s = in + col;
    int32_t* w = work + col;
    if ((s[8] | s[16] | s[24] | (Low ? 0 : s[32] | s[40] | s[48] | s[56])) == 0) {
      int32_t dc = static_cast<int32_t>(Wide(s[0]) * (1 << kPass1Bits));
      for (int r = 0; r < 8; ++r) w[8 * r] = dc;
      continue;
    }
    Butterfly<Wide, Low> b(s, 8, 0);
    w[0] = static_cast<int32_t>((b.t10 + b.t3 + round1) >> shift1);
    w[56] = static_cast<int32_t>((b.t10 - b.t3 + round1) >> shift1);
    w[8] = static_cast<int32_t>((b.t11 + b.t2 + round1) >> shift1);
    w[48] = static_cast<int32_t>((b.t11 - b.t2 + round1) >> shift1);
    w[16] = static_cast<int32_t>((b.t12 + b.t1 + round1) >> shift1);
    w[40] = static_cast<int32_t>((b.t12 - b.t1 + round1) >> shift1);
    w[24] = static_cast<int32_t>((b.t13 + b.t0 + round1) >> shift1);
    w[32] = static_cast<int32_t>((b.t13 - b.t0 + round1) >> shift1);
  }
  // The row pass folds the final rounding into the DC term and divides by 8 as well.
  constexpr int shift2 = kConstBits + kPass1Bits + 3;
  constexpr Wide dcRound = Wide(1) << (kPass1Bits + 2);
  for (int row = 0; row < 8; ++row, out += stride) {
    const int32_t* w = work + 8 * row;
    if ((w[1] | w[2] | w[3] | (Low ? 0 : w[4] | w[5] | w[6] | w[7])) == 0) {
      uint8_t v = clampSample((Wide(w[0]) + dcRound) >> (kPass1Bits + 3));
      std::memset(out, v, 8);
      continue;
    }
    Butterfly<Wide, Low> b(w, 1, dcRound);
    out[0] = clampSample((b.t10 + b.t3) >> shift2);
    out[7] = clampSample((b.t10 - b.t3) >> shift2);
    out[1] = clampSample((b.t11 + b.t2) >> shift2);
    out[6] = clampSample((b.t11 - b.t2) >> shift2);
    out[2] = clampSample((b.t12 + b.t1) >> shift2);
    out[5] = clampSample((b.t12 - b.t1) >> shift2);
    out[3] = clampSample((b.t13 + b.t0) >> shift2);
    out[4] = clampSample((b.t13 - b.t0) >> shift2);
  }
}

#if defined(__SSE2__)

// The same transform eight lanes at a time. Every output of the butterfly is a fixed sum of input
// times constant, regrouped here as pmaddwd pairs: (s0, s4), (s2, s6), (s1, s3) and (s5, s7). Integer
// sums do not depend on their grouping, so the samples are those of the scalar form exactly. The
// column pass's results must fit 16 bits: an output is at most 11363 / 2^11 times the absolute sum
// of its inputs, which holds below kSimdSum; the row pass stays within 32 bits since its inputs do.
constexpr int64_t kSimdSum = 5800;

constexpr int32_t kOddFactors[4][4] = {
    // Outputs t0..t3 of the odd part over inputs s1, s3, s5, s7 (the butterfly's t3, t2, t1, t0).
    {k1_175875602 - k0_899976223, k1_175875602 - k1_961570560, k1_175875602,
     k0_298631336 - k0_899976223 - k1_961570560 + k1_175875602},
    {k1_175875602 - k0_390180644, k1_175875602 - k2_562915447,
     k2_053119869 - k2_562915447 - k0_390180644 + k1_175875602, k1_175875602},
    {k1_175875602, k3_072711026 - k2_562915447 - k1_961570560 + k1_175875602, k1_175875602 - k2_562915447,
     k1_175875602 - k1_961570560},
    {k1_501321110 - k0_899976223 - k0_390180644 + k1_175875602, k1_175875602, k1_175875602 - k0_390180644,
     k1_175875602 - k0_899976223},
};

// The factor pairs as pmaddwd operands: (a, b) repeated over the four lane pairs.
struct Pair {
  alignas(16) int16_t lanes[8];
};
constexpr Pair pair(int32_t a, int32_t b) {
  return {{static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(a), static_cast<int16_t>(b),
           static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(a), static_cast<int16_t>(b)}};
}
struct Pairs {
  Pair sum04, difference04, even2, even3;
  Pair odd[4][2];  // for t3, t2, t1, t0 of the odd part (outputs 0..3 in turn): (s1, s3) and (s5, s7)
};
constexpr Pairs makePairs() {
  Pairs p{pair(1 << kConstBits, 1 << kConstBits),
          pair(1 << kConstBits, -(1 << kConstBits)),
          pair(k0_541196100, k0_541196100 - k1_847759065),
          pair(k0_541196100 + k0_765366865, k0_541196100),
          {}};
  for (int n = 0; n < 4; ++n) {
    const int32_t* f = kOddFactors[3 - n];
    p.odd[n][0] = pair(f[0], f[1]);
    p.odd[n][1] = pair(f[2], f[3]);
  }
  return p;
}
constexpr Pairs kPairs = makePairs();

__m128i load(const Pair& p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p.lanes)); }

// One 8-point pass over in[0..7] (eight lanes each) for the lanes `unpack` selects; out[n] holds
// (output n + bias) >> Shift as 32-bit lanes.
template <int Shift, class Unpack>
inline __attribute__((always_inline)) void halfPass(const __m128i* in, int32_t bias, Unpack unpack, __m128i* out) {
  const __m128i p04 = unpack(in[0], in[4]), p26 = unpack(in[2], in[6]);
  const __m128i p13 = unpack(in[1], in[3]), p57 = unpack(in[5], in[7]);
  const __m128i biasV = _mm_set1_epi32(bias);
  __m128i even0 = _mm_add_epi32(_mm_madd_epi16(p04, load(kPairs.sum04)), biasV);
  __m128i even1 = _mm_add_epi32(_mm_madd_epi16(p04, load(kPairs.difference04)), biasV);
  __m128i even2 = _mm_madd_epi16(p26, load(kPairs.even2));
  __m128i even3 = _mm_madd_epi16(p26, load(kPairs.even3));
  __m128i e[4] = {_mm_add_epi32(even0, even3), _mm_add_epi32(even1, even2), _mm_sub_epi32(even1, even2),
                  _mm_sub_epi32(even0, even3)};
#pragma GCC unroll 4
  for (int n = 0; n < 4; ++n) {
    // Output n pairs with the odd part's t(3 - n).
    __m128i odd =
        _mm_add_epi32(_mm_madd_epi16(p13, load(kPairs.odd[n][0])), _mm_madd_epi16(p57, load(kPairs.odd[n][1])));
    out[n] = _mm_srai_epi32(_mm_add_epi32(e[n], odd), Shift);
    out[7 - n] = _mm_srai_epi32(_mm_sub_epi32(e[n], odd), Shift);
  }
}

// Both halves of a pass, packed back to 16-bit lanes.
template <int Shift>
inline __attribute__((always_inline)) void fullPass(const __m128i* in, int32_t bias, __m128i* out) {
  __m128i lo[8], hi[8];
  halfPass<Shift>(
      in, bias, [](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }, lo);
  halfPass<Shift>(
      in, bias, [](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }, hi);
  for (int n = 0; n < 8; ++n) out[n] = _mm_packs_epi32(lo[n], hi[n]);
}

inline __attribute__((always_inline)) void transpose(__m128i* r) {
  __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

void transformSimd(const int32_t* in, uint8_t* out, int stride) {
  __m128i rows[8], work[8];
  for (int r = 0; r < 8; ++r)
    rows[r] = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * r)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * r + 4)));
  // Columns (lanes across the row), then rows on the transposed work; the row pass folds in the
  // final rounding, the division by 8 and the level shift.
  constexpr int shift1 = kConstBits - kPass1Bits, shift2 = kConstBits + kPass1Bits + 3;
  fullPass<shift1>(rows, 1 << (shift1 - 1), work);
  transpose(work);
  fullPass<shift2>(work, (1 << (kPass1Bits + 2 + kConstBits)) + (128 << shift2), rows);
  transpose(rows);
  for (int r = 0; r < 8; r += 2, out += 2 * stride) {
    __m128i bytes = _mm_packus_epi16(rows[r], rows[r + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + stride), _mm_srli_si128(bytes, 8));
  }
}

#endif

}  // namespace

void jpeg_idct8x8(const int32_t* coefficients, int64_t absoluteSum, bool lowOnly, uint8_t* out, int stride) {
#if defined(__SSE2__)
  if (absoluteSum <= kSimdSum) {
    transformSimd(coefficients, out, stride);
    return;
  }
#endif
  if (absoluteSum > kNarrowSum)
    transform<int64_t, false>(coefficients, out, stride);
  else if (lowOnly)
    transform<int32_t, true>(coefficients, out, stride);
  else
    transform<int32_t, false>(coefficients, out, stride);
}

void jpeg_idctDcOnly(int32_t dc, uint8_t* out, int stride) {
  using Wide = int64_t;
  // The column pass scales by 4, the row pass rounds and divides by 32.
  Wide v = (Wide(dc) * (1 << kPass1Bits) + (Wide(1) << (kPass1Bits + 2))) >> (kPass1Bits + 3);
  uint8_t sample = clampSample(v);
  for (int r = 0; r < 8; ++r, out += stride) std::memset(out, sample, 8);
}
