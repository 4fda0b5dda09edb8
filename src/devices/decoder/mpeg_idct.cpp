#include "devices/decoder/mpeg_idct.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// cos(j pi / 16) for j = 0..8.
constexpr double kCos[9] = {1.0,
                            0.98078528040323044913,
                            0.92387953251128675613,
                            0.83146961230254523708,
                            0.70710678118654752440,
                            0.55557023301960222474,
                            0.38268343236508977173,
                            0.19509032201612826785,
                            0.0};

constexpr double cosine(int j) {  // cos(j pi / 16) for any j >= 0
  j %= 32;
  if (j > 16) j = 32 - j;
  return j <= 8 ? kCos[j] : -kCos[16 - j];
}

// m[n][k] = c(k) / 2 * cos((2n + 1) k pi / 16), c(0) = 1 / sqrt(2), as a compile-time table.
struct Basis {
  float m[8][8];
};
constexpr Basis makeBasis() {
  Basis b{};
  for (int n = 0; n < 8; ++n)
    for (int k = 0; k < 8; ++k) b.m[n][k] = static_cast<float>((k == 0 ? kCos[4] : 1.0) / 2 * cosine((2 * n + 1) * k));
  return b;
}
constexpr Basis kBasis = makeBasis();

#if defined(__SSE2__)

// Each factor of the basis in all four lanes, ready to multiply a register from memory.
struct Lanes {
  alignas(16) float v[8][8][4];
};
constexpr Lanes makeLanes() {
  Lanes l{};
  for (int n = 0; n < 8; ++n)
    for (int k = 0; k < 8; ++k)
      for (float& x : l.v[n][k]) x = kBasis.m[n][k];
  return l;
}
constexpr Lanes kLanes = makeLanes();

// The coefficient at (7, 7) times the basis product of both directions: a block holding only the DC
// term and that one (MPEG-2 mismatch control sets it on every block whose sum is even) is the DC
// level plus this pattern.
struct Corner {
  alignas(16) float v[8][8];
};
constexpr Corner makeCorner() {
  Corner c{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) c.v[y][x] = static_cast<float>(double(kBasis.m[y][7]) * kBasis.m[x][7]);
  return c;
}
constexpr Corner kCorner = makeCorner();

// One 1-D pass on eight lines of eight values held as two registers each (in[k][h]: line k,
// lanes 4h..4h+3): out[n][h] = sum over k of m[n][k] in[k][h], with the even/odd split. With Low
// set, lines 4..6 are zero and drop out; the sums keep the full pass's order, so the results are
// the same to the last bit.
template <bool Low>
inline __attribute__((always_inline)) void pass(const __m128 (*in)[2], __m128 (*out)[2]) {
  auto mul = [](int n, int k, __m128 v) { return _mm_mul_ps(_mm_load_ps(kLanes.v[n][k]), v); };
#pragma GCC unroll 8
  for (int h = 0; h < 2; ++h)
#pragma GCC unroll 8
    for (int n = 0; n < 4; ++n) {
      __m128 even = _mm_add_ps(mul(n, 0, in[0][h]), mul(n, 2, in[2][h]));
      __m128 odd = _mm_add_ps(mul(n, 1, in[1][h]), mul(n, 3, in[3][h]));
      if (Low) {
        odd = _mm_add_ps(odd, mul(n, 7, in[7][h]));
      } else {
        even = _mm_add_ps(even, _mm_add_ps(mul(n, 4, in[4][h]), mul(n, 6, in[6][h])));
        odd = _mm_add_ps(odd, _mm_add_ps(mul(n, 5, in[5][h]), mul(n, 7, in[7][h])));
      }
      out[n][h] = _mm_add_ps(even, odd);
      out[7 - n][h] = _mm_sub_ps(even, odd);
    }
}

// Transposes the 8 x 8 matrix held as a[line][half].
inline __attribute__((always_inline)) void transpose(__m128 (*a)[2]) {
  for (int b = 0; b < 2; ++b) _MM_TRANSPOSE4_PS(a[4 * b][b], a[4 * b + 1][b], a[4 * b + 2][b], a[4 * b + 3][b]);
  _MM_TRANSPOSE4_PS(a[0][1], a[1][1], a[2][1], a[3][1]);
  _MM_TRANSPOSE4_PS(a[4][0], a[5][0], a[6][0], a[7][0]);
  for (int i = 0; i < 4; ++i) std::swap(a[i][1], a[4 + i][0]);
}

bool allZero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }

template <bool Low>
void separable(const __m128i* rows, __m128i* rows16) {
  // Vertical pass, lanes across the columns; then the horizontal pass on the transposed result.
  // Columns 4..6 of a Low block are zero as well, so the transposed lines 4..6 are too.
  __m128 a[8][2], b[8][2];
  for (int k = 0; k < 8; ++k) {
    a[k][0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(rows[k], rows[k]), 16));
    a[k][1] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(rows[k], rows[k]), 16));
  }
  pass<Low>(a, b);
  transpose(b);
  pass<Low>(b, a);
  transpose(a);
  for (int y = 0; y < 8; ++y) rows16[y] = _mm_packs_epi32(_mm_cvtps_epi32(a[y][0]), _mm_cvtps_epi32(a[y][1]));
}

#if defined(__x86_64__) || defined(__i386__)
#define ORB_IDCT_WIDE 1

// The same transform eight lanes wide where the processor has them: one register holds a whole line,
// and each lane sees the very operations of the four-lane form in the same order (no fused
// multiply-add), so the results agree to the last bit.
struct WideLanes {
  alignas(32) float v[8][8][8];
};
constexpr WideLanes makeWideLanes() {
  WideLanes l{};
  for (int n = 0; n < 8; ++n)
    for (int k = 0; k < 8; ++k)
      for (float& x : l.v[n][k]) x = kBasis.m[n][k];
  return l;
}
constexpr WideLanes kWideLanes = makeWideLanes();

__attribute__((target("avx2"), always_inline)) inline __m256 wideMul(int n, int k, __m256 v) {
  return _mm256_mul_ps(_mm256_load_ps(kWideLanes.v[n][k]), v);
}

template <bool Low>
__attribute__((target("avx2"), always_inline)) inline void widePass(const __m256* in, __m256* out) {
#pragma GCC unroll 8
  for (int n = 0; n < 4; ++n) {
    __m256 even = _mm256_add_ps(wideMul(n, 0, in[0]), wideMul(n, 2, in[2]));
    __m256 odd = _mm256_add_ps(wideMul(n, 1, in[1]), wideMul(n, 3, in[3]));
    if (Low) {
      odd = _mm256_add_ps(odd, wideMul(n, 7, in[7]));
    } else {
      even = _mm256_add_ps(even, _mm256_add_ps(wideMul(n, 4, in[4]), wideMul(n, 6, in[6])));
      odd = _mm256_add_ps(odd, _mm256_add_ps(wideMul(n, 5, in[5]), wideMul(n, 7, in[7])));
    }
    out[n] = _mm256_add_ps(even, odd);
    out[7 - n] = _mm256_sub_ps(even, odd);
  }
}

__attribute__((target("avx2"), always_inline)) inline void wideTranspose(__m256* r) {
  __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

template <bool Low>
__attribute__((target("avx2"))) void wideSeparable(const __m128i* rows, __m128i* rows16) {
  __m256 a[8], b[8];
  for (int k = 0; k < 8; ++k) a[k] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(rows[k]));
  widePass<Low>(a, b);
  wideTranspose(b);
  widePass<Low>(b, a);
  wideTranspose(a);
  for (int y = 0; y < 8; ++y) {
    __m256i v = _mm256_cvtps_epi32(a[y]);
    rows16[y] = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  }
}

// Asked during static initialisation, so the processor model is read first.
const bool kWideAvailable = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
std::atomic<bool> g_wide{kWideAvailable};
#endif

template <bool Low>
void separableAny(const __m128i* rows, __m128i* rows16) {
#ifdef ORB_IDCT_WIDE
  if (g_wide.load(std::memory_order_relaxed)) return wideSeparable<Low>(rows, rows16);
#endif
  separable<Low>(rows, rows16);
}

// Samples rounded to the nearest integer (ties to even, the conversion's default rounding) and
// saturated to 16 bits, one register per row.
void transform(const int16_t* block, bool dcOnly, __m128i* rows16) {
  if (dcOnly) {
    __m128i v = _mm_cvtps_epi32(_mm_set1_ps(block[0] * 0.125f));
    v = _mm_packs_epi32(v, v);
    for (int y = 0; y < 8; ++y) rows16[y] = v;
    return;
  }
  __m128i r[8];
  for (int k = 0; k < 8; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * k));
  const __m128i lastLane = _mm_set_epi16(-1, 0, 0, 0, 0, 0, 0, 0);
  const __m128i upperLanes = _mm_set_epi16(-1, -1, -1, -1, 0, 0, 0, 0);
  // Everything outside the top-left 4 x 4 but the (7, 7) coefficient.
  __m128i top = _mm_or_si128(_mm_or_si128(r[1], r[2]), r[3]);
  __m128i outside = _mm_or_si128(_mm_or_si128(r[4], r[5]), _mm_or_si128(r[6], _mm_andnot_si128(lastLane, r[7])));
  outside = _mm_or_si128(outside, _mm_and_si128(_mm_or_si128(r[0], top), upperLanes));
  if (!allZero(outside)) {
    separableAny<false>(r, rows16);
    return;
  }
  const __m128i firstLane = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, -1);
  if (!allZero(_mm_or_si128(top, _mm_andnot_si128(firstLane, r[0])))) {
    separableAny<true>(r, rows16);
    return;
  }
  // DC and (7, 7) only.
  __m128 level = _mm_set1_ps(block[0] * 0.125f), corner = _mm_set1_ps(block[63]);
  for (int y = 0; y < 8; ++y) {
    __m128 lo = _mm_add_ps(level, _mm_mul_ps(corner, _mm_load_ps(kCorner.v[y])));
    __m128 hi = _mm_add_ps(level, _mm_mul_ps(corner, _mm_load_ps(kCorner.v[y] + 4)));
    rows16[y] = _mm_packs_epi32(_mm_cvtps_epi32(lo), _mm_cvtps_epi32(hi));
  }
}

}  // namespace

void idct_put(int16_t block[64], bool dcOnly, uint8_t* dst, int stride) {
  __m128i rows[8];
  transform(block, dcOnly, rows);
  for (int y = 0; y < 8; ++y)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + y * stride), _mm_packus_epi16(rows[y], rows[y]));
  std::memset(block, 0, 64 * sizeof(int16_t));
}

void idct_add(int16_t block[64], bool dcOnly, uint8_t* dst, int stride) {
  __m128i rows[8];
  transform(block, dcOnly, rows);
  const __m128i low = _mm_set1_epi16(-256), high = _mm_set1_epi16(255), zero = _mm_setzero_si128();
  for (int y = 0; y < 8; ++y) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + y * stride);
    __m128i prediction = _mm_unpacklo_epi8(_mm_loadl_epi64(p), zero);
    __m128i residual = _mm_min_epi16(_mm_max_epi16(rows[y], low), high);
    _mm_storel_epi64(p, _mm_packus_epi16(_mm_add_epi16(prediction, residual), zero));
  }
  std::memset(block, 0, 64 * sizeof(int16_t));
}

bool idct_useWideLanes(bool on) {
#ifdef ORB_IDCT_WIDE
  if (on && !kWideAvailable) return false;
  g_wide.store(on);
  return true;
#else
  return !on;
#endif
}

#else  // portable form

// The 1-D transform of every row; an empty row, or one with only its first coefficient, is cheap, and
// most rows are like that.
void rowPass(const int16_t* __restrict in, float (*__restrict rows)[8]) {
  const auto& m = kBasis.m;
  for (int r = 0; r < 8; ++r) {
    const int16_t* c = in + r * 8;
    if (!(c[1] | c[2] | c[3] | c[4] | c[5] | c[6] | c[7])) {
      float v = m[0][0] * c[0];
      for (int x = 0; x < 8; ++x) rows[r][x] = v;
      continue;
    }
    for (int n = 0; n < 4; ++n) {
      float even = m[n][0] * c[0] + m[n][2] * c[2] + m[n][4] * c[4] + m[n][6] * c[6];
      float odd = m[n][1] * c[1] + m[n][3] * c[3] + m[n][5] * c[5] + m[n][7] * c[7];
      rows[r][n] = even + odd;
      rows[r][7 - n] = even - odd;
    }
  }
}

void transform(const int16_t* block, bool dcOnly, int32_t* out) {
  const auto& m = kBasis.m;
  float rows[8][8];
  if (dcOnly) {
    for (auto& row : rows)
      for (float& v : row) v = 0;
    for (int x = 0; x < 8; ++x) rows[0][x] = m[0][0] * block[0];
  } else {
    rowPass(block, rows);
  }
  const float magic = 12582912.0f;  // adding and removing 1.5 * 2^23 rounds to nearest, ties to even
  for (int n = 0; n < 4; ++n)
    for (int x = 0; x < 8; ++x) {
      float even = m[n][0] * rows[0][x] + m[n][2] * rows[2][x] + m[n][4] * rows[4][x] + m[n][6] * rows[6][x];
      float odd = m[n][1] * rows[1][x] + m[n][3] * rows[3][x] + m[n][5] * rows[5][x] + m[n][7] * rows[7][x];
      out[n * 8 + x] = static_cast<int32_t>(((even + odd) + magic) - magic);
      out[(7 - n) * 8 + x] = static_cast<int32_t>(((even - odd) + magic) - magic);
    }
}

}  // namespace

void idct_put(int16_t block[64], bool dcOnly, uint8_t* dst, int stride) {
  int32_t v[64];
  transform(block, dcOnly, v);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) dst[y * stride + x] = static_cast<uint8_t>(std::clamp(v[y * 8 + x], 0, 255));
  std::memset(block, 0, 64 * sizeof(int16_t));
}

void idct_add(int16_t block[64], bool dcOnly, uint8_t* dst, int stride) {
  int32_t v[64];
  transform(block, dcOnly, v);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t& p = dst[y * stride + x];
      p = static_cast<uint8_t>(std::clamp(p + std::clamp(v[y * 8 + x], -256, 255), 0, 255));
    }
  std::memset(block, 0, 64 * sizeof(int16_t));
}

bool idct_useWideLanes(bool on) { return !on; }

#endif
