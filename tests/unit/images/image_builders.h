/*
 * Builds picture files byte by byte so that tests can control every field. PNG files are put
 * together from chunks that carry their length and CRC. GIF files hold one frame; its LZW stream
 * has only literal codes, with a clear code inserted before the code width would have to grow.
 * JPEGs come from `jpegCompress`, which receives a settings callback and a row-filling callback.
 * Every builder returns a fresh `Bytes` vector, and callers may edit it to produce damaged files.
 */
#pragma once
// Small encoders for hand-made test pictures: PNG chunks, GIF files with literal-only LZW data, and
// JPEGs through the system JPEG library.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/jpeg_encode.h"

using Bytes = std::vector<uint8_t>;

// Writes v most significant byte first, which is the byte order PNG uses for lengths, sizes and
// CRCs.
inline void putBe32(Bytes* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts only the body. The CRC is zlib's crc32 started at 0, taken over the four type
// bytes followed by the body, which is why the two are joined in `typed` first.
inline Bytes pngChunk(const std::string& type, const Bytes& body) {
  Bytes out;
  putBe32(&out, static_cast<uint32_t>(body.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  putBe32(&out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  return out;
}

// The 13-byte IHDR body is width, height, bit depth and colour type, then compression and filter
// method (both 0) and the interlace flag.
inline Bytes pngHeader(uint32_t width, uint32_t height, int depth, int type, int interlace = 0) {
  Bytes body;
  putBe32(&body, width);
  putBe32(&body, height);
  body.insert(body.end(),
              {static_cast<uint8_t>(depth), static_cast<uint8_t>(type), 0, 0, static_cast<uint8_t>(interlace)});
  return pngChunk("IHDR", body);
}

// Filtered rows (each led by its filter byte), deflated into one IDAT.
inline Bytes pngData(const Bytes& rows) {
  // compressBound gives zlib's worst-case output size; compress then lowers `size` to the bytes
  // actually written, and the buffer is cut to that.
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes out(size);
  compress(out.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
  out.resize(size);
  return pngChunk("IDAT", out);
}

// The standard signature has 0x0D as its fifth byte; `lfSignature` puts 0x0A there instead, so
// tests can produce a file whose signature does not match.
inline Bytes pngFile(const std::vector<Bytes>& chunks, bool lfSignature = false) {
  Bytes out = {0x89, 'P', 'N', 'G', static_cast<uint8_t>(lfSignature ? 0x0A : 0x0D), 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// LZW data that codes every pixel as a literal, clearing the table before the code width would grow.
inline Bytes gifLzw(const Bytes& indices, int minCodeSize) {
  // The clear code is 1 << minCodeSize, the end code is one above it, and the first free table
  // code is two above it. The code width stays at minCodeSize + 1 throughout.
  const int clear = 1 << minCodeSize, width = minCodeSize + 1;
  Bytes packed;
  uint32_t buffer = 0;
  int count = 0;
  // Packs codes least significant bit first and pushes each byte as soon as eight bits are ready.
  auto emit = [&](int code) {
    buffer |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      packed.push_back(static_cast<uint8_t>(buffer));
      buffer >>= 8;
      count -= 8;
    }
  };
  emit(clear);
  int next = clear + 2;
  bool first = true;
  for (uint8_t index : indices) {
    // After a clear, the decoder adds a table entry for every code except the first. With
    // minCodeSize 3, the clear code is 8, the width is 4 and `next` starts at 10. Six literals
    // raise `next` to 15, so a new clear goes out before the seventh, while codes still fit in 4
    // bits.
    if (!first && next + 1 == (1 << width)) {
      emit(clear);
      next = clear + 2;
      first = true;
    }
    if (!first) ++next;
    first = false;
    emit(index);
  }
  // The end code follows the last literal, and any bits left over are padded into a final byte.
  emit(clear + 1);
  if (count > 0) packed.push_back(static_cast<uint8_t>(buffer));
  Bytes out = {static_cast<uint8_t>(minCodeSize)};
  // The GIF data sub-blocks each carry at most 255 bytes after a length byte, and a zero-length
  // block ends the stream.
  for (size_t i = 0; i < packed.size(); i += 255) {
    size_t n = std::min<size_t>(255, packed.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

// Each index is written as a literal code, so every index must stay below 1 << minCodeSize. With
// the default of 3, that means 0 to 7.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  Bytes localTable;  // RGB triples; empty for none
  Bytes indices;
  int minCodeSize = 3;
};

inline void putLe16(Bytes* out, int v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// Finds the smallest `bits` for which 2 << bits entries hold the table. Six colours give bits 2,
// an eight-entry table; two colours give 0.
inline uint8_t tableBits(size_t entries) {
  uint8_t bits = 0;
  while ((2u << bits) < entries) ++bits;
  return bits;
}

// A GIF89a file with a global table (padded to a power of two) and, when transparentFlag >= 0, a
// graphic control extension naming `transparentIndex`.
inline Bytes gifFile(int width, int height, const Bytes& globalTable, const GifFrame& frame, int transparentFlag = -1,
                     int transparentIndex = 0) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  putLe16(&out, width);
  putLe16(&out, height);
  auto table = [&](const Bytes& rgb) {
    uint8_t bits = tableBits(rgb.size() / 3);
    Bytes padded = rgb;
    // Missing entries are padded with zero bytes, so the table length matches the size field.
    padded.resize(size_t(2u << bits) * 3);
    return std::make_pair(bits, padded);
  };
  if (globalTable.empty()) {
    // With no global table, the packed byte's table flag is clear, and the background and aspect
    // bytes are 0.
    out.insert(out.end(), {0, 0, 0});
  } else {
    auto [bits, padded] = table(globalTable);
    out.insert(out.end(), {static_cast<uint8_t>(0x80 | bits), 0, 0});
    out.insert(out.end(), padded.begin(), padded.end());
  }
  // This is the graphic control extension. The flag is written unchanged into its packed byte, so
  // 1 sets the transparency bit and 0 leaves it off while still naming the index.
  if (transparentFlag >= 0)
    out.insert(out.end(),
               {0x21, 0xF9, 4, static_cast<uint8_t>(transparentFlag), 0, 0, static_cast<uint8_t>(transparentIndex), 0});
  // Writes the image descriptor. In the packed byte, 0x40 marks interlaced rows, and 0x80 together
  // with the size bits marks a local table.
  out.push_back(0x2C);
  putLe16(&out, frame.left);
  putLe16(&out, frame.top);
  putLe16(&out, frame.width);
  putLe16(&out, frame.height);
  uint8_t packed = frame.interlaced ? 0x40 : 0;
  Bytes local;
  if (!frame.localTable.empty()) {
    auto [bits, padded] = table(frame.localTable);
    packed |= static_cast<uint8_t>(0x80 | bits);
    local = padded;
  }
  out.push_back(packed);
  out.insert(out.end(), local.begin(), local.end());
  Bytes data = gifLzw(frame.indices, frame.minCodeSize);
  out.insert(out.end(), data.begin(), data.end());
  // 0x3B is the trailer that ends the file.
  out.push_back(0x3B);
  return out;
}

// A JPEG of a smooth test pattern through the system library.
struct JpegOptions {
  int width = 40, height = 24, components = 3, quality = 80;
  bool jfif = true, progressive = false;
  int restartRows = 0;
};

// A component count of 1 selects greyscale, and any other count is taken as RGB. Each sample is
// (x·5 + y·3 + c·70) & 0xFF, so neighbouring pixels change smoothly.
inline Bytes jpegFile(const JpegOptions& o) {
  return jpegCompress(
      o.width, o.height, o.components, o.components == 1 ? JCS_GRAYSCALE : JCS_RGB, o.quality,
      [&](jpeg_compress_struct& info) {
        info.write_JFIF_header = o.jfif ? TRUE : FALSE;
        info.restart_in_rows = o.restartRows;
        if (o.progressive) jpeg_simple_progression(&info);
      },
      [&](int y, uint8_t* row) {
        for (int x = 0; x < o.width; ++x)
          for (int c = 0; c < o.components; ++c)
            row[size_t(x) * o.components + c] = static_cast<uint8_t>((x * 5 + y * 3 + c * 70) & 0xFF);
      });
}
