#pragma once
// Row kernels of the JPEG decoder's output stage: doubling a chroma row (triangle filter) and
// YCbCr to 32-bit RGB.
#include <cstdint>

// sums[x] = 3 near[x] + far[x] for x < n: the vertical half of the doubled-both-ways filter.
void jpeg_verticalSums(const uint8_t* near, const uint8_t* far, int16_t* sums, int n);

// Doubles a row horizontally: out[2x] = (3 s[x] + s[x-1] + lower) >> shift, out[2x+1] = (3 s[x] +
// s[x+1] + upper) >> shift for x < n. s[-1] and s[n] must be readable (the caller repeats the edges).
void jpeg_doubleRow(const int16_t* s, int n, int shift, int lower, int upper, uint8_t* out);

// YCbCr to opaque 0xAARRGGBB by R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr -
// 128), B = Y + 1.772 (Cb - 128), each rounded down exactly and clamped to 0..255.
void jpeg_yccRow(const uint8_t* luma, const uint8_t* blue, const uint8_t* red, uint32_t* out, int width);
