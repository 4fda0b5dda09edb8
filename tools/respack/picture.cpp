// Rasterising picture scripts.
#include "picture.h"

#include <ft2build.h>
#include <zlib.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Sixteen samples per pixel, so a pixel's coverage, and with it its alpha, takes one of 17 levels
// from 0 to 16 samples.
constexpr int kSub = 4;  // samples per pixel along each axis
// Colour that finish writes, with alpha 0, into pixels where no sample was painted.
constexpr uint32_t kKeyRgb = 0x123456;

// Supersampled surface of kSub by kSub samples per pixel; each paint overwrites the sample
// outright, so later commands cover earlier ones without blending.
struct Canvas {
  int w = 0, h = 0;              // in samples
  std::vector<uint32_t> colour;  // RGB per sample
  std::vector<uint8_t> covered;  // 1 where something was painted
  void paint(int x, int y, uint32_t rgb) {
    // Out-of-range samples are dropped, which lets shapes and glyphs run past the picture's edges.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    colour[y * w + x] = rgb;
    covered[y * w + x] = 1;
  }
};

// Shape tests take sample centres in pixel units.
using Inside = bool (*)(const double* p, double x, double y);

// Inside when within distance r of the rectangle shrunk by r on each side; clamping x, y onto that
// inner box finds its nearest point. Example: box 0 0 10 10 with r 2 and point 0.5, 0.5 clamps to
// 2, 2, distance about 2.12 > 2, so the corner is cut away; r 0 leaves the plain rectangle.
bool insideRoundRect(double x, double y, double rx, double ry, double rw, double rh, double r) {
  if (rw <= 0 || rh <= 0 || x < rx || y < ry || x > rx + rw || y > ry + rh) return false;
  // The radius is held to half the shorter side and a negative one becomes 0, so the inner box
  // never inverts.
  r = std::clamp(r, 0.0, std::min(rw, rh) / 2);
  double cx = std::clamp(x, rx + r, rx + rw - r), cy = std::clamp(y, ry + r, ry + rh - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Projection parameter t is clamped to 0..1, so points beyond an end measure to that end, which
// gives lines their round caps.
double segmentDistance(double x, double y, double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1, len = dx * dx + dy * dy;
  // A zero-length segment measures to its single point, so a line with equal ends draws a dot of
  // the given width.
  double t = len > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len, 0.0, 1.0) : 0;
  double px = x1 + t * dx - x, py = y1 + t * dy - y;
  return std::sqrt(px * px + py * py);
}

// Even-odd rule over x, y pairs: toggles once for each edge that straddles the sample's y and
// crosses that row to the right of x, so doubly overlapped parts of a self-crossing outline come
// out as holes.
bool insidePolygon(const std::vector<double>& pts, double x, double y) {
  bool in = false;
  size_t n = pts.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
    // The straddle test guarantees yi != yj, so the division never sees zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Only exactly six hex digits pass, so stoul cannot throw here; anything else sets ok false and
// returns 0.
uint32_t parseRgb(const std::string& s, bool& ok) {
  ok = s.size() == 6 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  return ok ? static_cast<uint32_t>(std::stoul(s, nullptr, 16)) : 0;
}

// Splits on spaces and tabs; a '#' only ends the line where a token would start, so one inside a
// word or quotes stays text. Quoted text is one token, spaces included, kept with its leading
// quote as the marker.
std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    if (line[i] == '"') {
      size_t e = line.find('"', i + 1);
      // An unclosed quote runs to the end of the line.
      if (e == std::string::npos) e = line.size();
      out.push_back("\"" + line.substr(i + 1, e - i - 1));  // marked as quoted by the leading quote
      i = e + 1;
      continue;
    }
    size_t e = line.find_first_of(" \t", i);
    if (e == std::string::npos) e = line.size();
    out.push_back(line.substr(i, e - i));
    i = e;
  }
  return out;
}

// PNG chunk layout: big-endian data length, four-byte type, data, then the CRC-32 of type and data
// only, which is why start is taken after the length is written.
void crcChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  auto put32 = [&out](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(v >> s & 0xFF);
  };
  put32(static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

// Each row is prefixed by filter byte 0 and the block is deflated by zlib at level 9, the stream
// IDAT holds; compressBound sizes the buffer for the worst case and resize trims it to the real
// length.
std::vector<uint8_t> png_encodeRgba(const Picture& p) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(p.height) * (p.width * 4 + 1));
  for (int y = 0; y < p.height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), p.rgba.begin() + static_cast<size_t>(y) * p.width * 4,
               p.rgba.begin() + static_cast<size_t>(y + 1) * p.width * 4);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  // IHDR data: width then height as big-endian 32-bit words, followed by the five format bytes.
  for (uint32_t v : {static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(v >> s & 0xFF);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter method, no interlace
  crcChunk(out, "IHDR", ihdr);
  crcChunk(out, "IDAT", packed);
  crcChunk(out, "IEND", {});
  return out;
}

// Keeps the FreeType handles and macros across run calls, and the canvas and fill colour of the
// image being drawn.
struct PictureScript::Impl {
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  // Macro bodies as raw lines, expanded and tokenised only when used.
  std::map<std::string, std::vector<std::string>> macros;

  // Per picture.
  Canvas canvas;
  uint32_t fill = 0xFFFFFF;

  // Tests each sample whose centre may fall in the box bx, by, bw, bh (pixel units), clamped to
  // the canvas. Example: bx 1.2, bw 2 gives samples 4 to 13, centres 1.125 to 3.375; the extra
  // sample past the ceiling keeps an edge lying exactly on a centre.
  void fillShape(double bx, double by, double bw, double bh, const auto& inside) {
    int x0 = std::max(0, static_cast<int>(std::floor(bx * kSub))),
        y0 = std::max(0, static_cast<int>(std::floor(by * kSub)));
    int x1 = std::min(canvas.w, static_cast<int>(std::ceil((bx + bw) * kSub)) + 1);
    int y1 = std::min(canvas.h, static_cast<int>(std::ceil((by + bh) * kSub)) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (inside((x + 0.5) / kSub, (y + 0.5) / kSub)) canvas.paint(x, y, fill);
  }

  // Text centred (by its ink) on cx, cy; size is the pixel size of the font.
  bool text(double cx, double cy, double size, const std::u32string& label, std::string& error) {
    if (!face) {
      error = "no font for text";
      return false;
    }
    // The font is set to kSub times the pixel size, so each glyph bitmap pixel is one canvas
    // sample.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(size * kSub)));
    struct Glyph {
      int x, y, w, h;
      std::vector<uint8_t> bits;
    };
    std::vector<Glyph> glyphs;
    long pen = 0;
    // Ink box of the whole label in samples, relative to the pen origin on the baseline; it starts
    // inverted so the first inked glyph sets it.
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (char32_t c : label) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
        error = "font lacks a glyph";
        return false;
      }
      FT_GlyphSlot g = face->glyph;
      // Pen advance is 26.6 fixed point, so >> 6 gives whole samples; bitmap_top is negated
      // because canvas y grows downward.
      Glyph out{static_cast<int>(pen >> 6) + g->bitmap_left,
                -g->bitmap_top,
                static_cast<int>(g->bitmap.width),
                static_cast<int>(g->bitmap.rows),
                {}};
      for (int r = 0; r < out.h; ++r)
        for (int k = 0; k < out.w; ++k)
          out.bits.push_back(g->bitmap.buffer[r * g->bitmap.pitch + (k >> 3)] >> (7 - (k & 7)) & 1);
      // Glyphs without a bitmap, such as spaces, still advance the pen but don't widen the ink
      // box.
      if (out.w > 0 && out.h > 0) {
        minX = std::min(minX, out.x);
        minY = std::min(minY, out.y);
        maxX = std::max(maxX, out.x + out.w);
        maxY = std::max(maxY, out.y + out.h);
      }
      pen += g->advance.x;
      glyphs.push_back(std::move(out));
    }
    // A label with no ink draws nothing and still succeeds.
    if (maxX < minX) return true;
    // Moves the ink box's midpoint onto cx, cy in samples: cx 10 is sample 40, and ink spanning
    // 2..30 has midpoint 16, so it shifts by 24.
    int ox = static_cast<int>(std::lround(cx * kSub)) - (minX + maxX) / 2;
    int oy = static_cast<int>(std::lround(cy * kSub)) - (minY + maxY) / 2;
    for (const Glyph& g : glyphs)
      for (int r = 0; r < g.h; ++r)
        for (int k = 0; k < g.w; ++k)
          if (g.bits[r * g.w + k]) canvas.paint(ox + g.x + k, oy + g.y + r, fill);
    return true;
  }

  // Each pixel's coverage becomes its alpha and its colour the mean of the samples painted in it, so
  // edges blend over whatever the receiver draws the picture on. Uncovered pixels are the key.
  Picture finish(const std::string& path, int w, int h) {
    Picture p{path, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    constexpr int n = kSub * kSub;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int count = 0;
        uint32_t r = 0, g = 0, b = 0;
        for (int sy = 0; sy < kSub; ++sy)
          for (int sx = 0; sx < kSub; ++sx) {
            size_t at = static_cast<size_t>(y * kSub + sy) * canvas.w + x * kSub + sx;
            if (!canvas.covered[at]) continue;
            ++count;
            r += canvas.colour[at] >> 16 & 0xFF;
            g += canvas.colour[at] >> 8 & 0xFF;
            b += canvas.colour[at] & 0xFF;
          }
        uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
        if (count == 0) {
          px[0] = kKeyRgb >> 16;
          px[1] = kKeyRgb >> 8 & 0xFF;
          px[2] = kKeyRgb & 0xFF;
          px[3] = 0;
          continue;
        }
        // Channel means round to nearest by adding half the count. Alpha scales the 16 samples to
        // 255, rounded: 8 covered give (2040 + 8) / 16 = 128.
        uint32_t half = static_cast<uint32_t>(count) / 2;
        px[0] = static_cast<uint8_t>((r + half) / count);
        px[1] = static_cast<uint8_t>((g + half) / count);
        px[2] = static_cast<uint8_t>((b + half) / count);
        px[3] = static_cast<uint8_t>((count * 255 + n / 2) / n);
      }
    return p;
  }

  // One drawing command; false with `error` set when it is malformed.
  bool command(const std::vector<std::string>& t, std::string& error, int depth);
};

// Arguments are parsed up front into numbers v and one label; a quoted token becomes the label,
// the last one winning.
bool PictureScript::Impl::command(const std::vector<std::string>& t, std::string& error, int depth) {
  const std::string& op = t[0];
  std::vector<double> v;
  std::string label;
  bool hasLabel = false;
  for (size_t i = 1; i < t.size(); ++i) {
    // use and fill take a name or colour rather than numbers, so their tokens are read raw below.
    if (op == "use" || op == "fill") break;
    if (!t[i].empty() && t[i][0] == '"') {
      label = t[i].substr(1);
      hasLabel = true;
      continue;
    }
    char* end = nullptr;
    double d = std::strtod(t[i].c_str(), &end);
    // The whole token must parse, so trailing text such as "3px" is rejected.
    if (end == t[i].c_str() || *end) {
      error = "bad number '" + t[i] + "'";
      return false;
    }
    v.push_back(d);
  }
  // Checks the count of numbers, reporting e.g. "rect takes 4..5 numbers" or "circle takes 3
  // numbers".
  auto need = [&](size_t lo, size_t hi) {
    if (v.size() < lo || v.size() > hi) {
      error = op + " takes " + std::to_string(lo) + (hi > lo ? ".." + std::to_string(hi) : "") + " numbers";
      return false;
    }
    return true;
  };
  if (op == "fill") {
    bool ok = t.size() == 2;
    uint32_t c = ok ? parseRgb(t[1], ok) : 0;
    if (!ok) {
      error = "fill takes one RRGGBB colour";
      return false;
    }
    fill = c;
    return true;
  }
  if (op == "use") {
    // A use at depth above 8 fails with the same message as an unknown name, which stops macros
    // that use themselves.
    auto it = t.size() >= 2 ? macros.find(t[1]) : macros.end();
    if (it == macros.end() || depth > 8) {
      error = "unknown macro";
      return false;
    }
    for (std::string line : it->second) {
      // Arguments after the name replace $1 to $9 in a copy of each body line; a quoted one loses
      // its marking quote, so a value with spaces splits into tokens unless the body quotes $n.
      // The search resumes past each inserted value, so it isn't substituted again.
      for (size_t a = 2; a < t.size() && a < 11; ++a) {
        std::string key = "$" + std::to_string(a - 1), val = t[a][0] == '"' ? t[a].substr(1) : t[a];
        for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + val.size()))
          line.replace(at, key.size(), val);
      }
      auto sub = tokenize(line);
      // Blank body lines are skipped; the first failing line stops the macro and its error reaches
      // the caller.
      if (!sub.empty() && !command(sub, error, depth + 1)) return false;
    }
    return true;
  }
  if (op == "rect") {  // x y w h [radius]
    if (!need(4, 5)) return false;
    double r = v.size() > 4 ? v[4] : 0;
    fillShape(v[0], v[1], v[2], v[3],
              [&](double x, double y) { return insideRoundRect(x, y, v[0], v[1], v[2], v[3], r); });
    return true;
  }
  if (op == "frame") {  // x y w h radius stroke: the outline of a rounded rectangle, inside its bounds
    if (!need(6, 6)) return false;
    // The hole is the rectangle inset by the stroke with its radius reduced by it, so the band
    // keeps its width round the corners; 0 0 20 10 radius 3 stroke 1 leaves a hole 1 1 18 8 radius
    // 2.
    double s = v[5];
    fillShape(v[0], v[1], v[2], v[3], [&](double x, double y) {
      return insideRoundRect(x, y, v[0], v[1], v[2], v[3], v[4]) &&
             !insideRoundRect(x, y, v[0] + s, v[1] + s, v[2] - 2 * s, v[3] - 2 * s, v[4] - s);
    });
    return true;
  }
  if (op == "circle") {  // cx cy r
    if (!need(3, 3)) return false;
    fillShape(v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2],
              [&](double x, double y) { return (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2]; });
    return true;
  }
  if (op == "ring") {  // cx cy r stroke (the stroke lies inside r)
    if (!need(4, 4)) return false;
    fillShape(v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2], [&](double x, double y) {
      double d = std::sqrt((x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]));
      return d <= v[2] && d >= v[2] - v[3];
    });
    return true;
  }
  if (op == "line") {  // x1 y1 x2 y2 width, round caps
    if (!need(5, 5)) return false;
    // The bounding box grows by half the width on every side to hold the caps.
    double r = v[4] / 2;
    fillShape(std::min(v[0], v[2]) - r, std::min(v[1], v[3]) - r, std::fabs(v[2] - v[0]) + 2 * r,
              std::fabs(v[3] - v[1]) + 2 * r,
              [&](double x, double y) { return segmentDistance(x, y, v[0], v[1], v[2], v[3]) <= r; });
    return true;
  }
  if (op == "poly") {  // x1 y1 x2 y2 ... (at least three points)
    // Coordinates come in x, y pairs.
    if (v.size() < 6 || v.size() % 2) {
      error = "poly takes three or more points";
      return false;
    }
    double minX = v[0], minY = v[1], maxX = v[0], maxY = v[1];
    for (size_t i = 0; i < v.size(); i += 2) {
      minX = std::min(minX, v[i]);
      maxX = std::max(maxX, v[i]);
      minY = std::min(minY, v[i + 1]);
      maxY = std::max(maxY, v[i + 1]);
    }
    fillShape(minX, minY, maxX - minX, maxY - minY, [&](double x, double y) { return insidePolygon(v, x, y); });
    return true;
  }
  if (op == "text") {  // cx cy size "label"
    if (!need(3, 3) || !hasLabel) {
      if (!hasLabel) error = "text takes cx cy size \"label\"";
      return false;
    }
    std::u32string u;
    // The lead byte picks the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else
    // four; the mask keeps its payload bits. Example "é" C3 A9: lead gives 0x03, then 0x03 << 6 |
    // 0x29 = 0xE9. Bytes past the end are not read.
    for (size_t i = 0; i < label.size();) {  // UTF-8 labels
      unsigned char c = static_cast<unsigned char>(label[i]);
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
      for (int k = 1; k < n && i + k < label.size(); ++k) cp = cp << 6 | (label[i + k] & 0x3F);
      u.push_back(cp);
      i += n;
    }
    return text(v[0], v[1], v[2], u, error);
  }
  error = "unknown command '" + op + "'";
  return false;
}

// n is the shorter list's length, so extra bands in the longer one go unused. Corners are n by n,
// top and bottom pieces 1 wide and n tall, left and right n wide and 1 tall.
std::vector<Picture> framePieces(const std::string& prefix, const std::vector<uint32_t>& light,
                                 const std::vector<uint32_t>& dark) {
  // Band k of a pixel is its distance from the outer edge; in a corner the nearer side decides whether
  // the light (top, left) or the dark (bottom, right) colours apply, with the top-right and bottom-left
  // corners mitred on their diagonal.
  int n = static_cast<int>(std::min(light.size(), dark.size()));
  struct PieceDef {
    const char* suffix;
    int w, h;
    // (band, light side) of pixel x, y
    std::pair<int, bool> (*band)(int x, int y, int n);
  };
  const PieceDef pieces[] = {
      {"TL.png", n, n,
       [](int x, int y, int) {
         return std::pair{std::min(x, y), true};
       }},
      {"T.png", 1, n,
       [](int, int y, int) {
         return std::pair{y, true};
       }},
      {"TR.png", n, n,
       [](int x, int y, int k) {
         // Light on and above the anti-diagonal: with n 4, x 3, y 0 gives band 0 and 0 <= 0,
         // light; x 3, y 1 gives band 0 and 1 <= 0 fails, dark.
         return std::pair{std::min(k - 1 - x, y), y <= k - 1 - x};
       }},
      {"L.png", n, 1,
       [](int x, int, int) {
         return std::pair{x, true};
       }},
      {"R.png", n, 1,
       [](int x, int, int k) {
         return std::pair{k - 1 - x, false};
       }},
      {"BL.png", n, n,
       [](int x, int y, int k) {
         // The test is strict, so the diagonal itself goes dark: n 4, x 0, y 3 gives band 0 and 0
         // < 0 fails.
         return std::pair{std::min(x, k - 1 - y), x < k - 1 - y};
       }},
      {"B.png", 1, n,
       [](int, int y, int k) {
         return std::pair{k - 1 - y, false};
       }},
      {"BR.png", n, n,
       [](int x, int y, int k) {
         return std::pair{std::min(k - 1 - x, k - 1 - y), false};
       }},
  };
  std::vector<Picture> out;
  for (const PieceDef& d : pieces) {
    Picture p{prefix + d.suffix, d.w, d.h, std::vector<uint8_t>(static_cast<size_t>(d.w) * d.h * 4)};
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < d.w; ++x) {
        auto [k, lit] = d.band(x, y, n);
        uint32_t c = lit ? light[k] : dark[k];
        uint8_t* px = &p.rgba[(static_cast<size_t>(y) * d.w + x) * 4];
        px[0] = c >> 16 & 0xFF;
        px[1] = c >> 8 & 0xFF;
        px[2] = c & 0xFF;
        px[3] = 0xFF;
      }
    out.push_back(std::move(p));
  }
  return out;
}

// If FreeType fails to start, or the font fails to load, face is null, and text commands then fail
// with "no font for text" while shapes still draw.
PictureScript::PictureScript(std::string fontPath) : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->ft) == 0 && FT_New_Face(impl_->ft, fontPath.c_str(), 0, &impl_->face) != 0)
    impl_->face = nullptr;
}

// The face is released before the library that owns it.
PictureScript::~PictureScript() {
  if (impl_->face) FT_Done_Face(impl_->face);
  if (impl_->ft) FT_Done_FreeType(impl_->ft);
  delete impl_;
}

void PictureScript::run(const std::string& source, const std::string& fileName, std::vector<Picture>& out,
                        std::vector<std::string>& errors) {
  Impl& m = *impl_;
  std::istringstream in(source);
  std::string line;
  int lineNo = 0;
  // kTop expects define or image headers; kMacro collects body lines until end; kImage runs
  // commands until end, so blocks never nest.
  enum { kTop, kMacro, kImage } state = kTop;
  std::string name;
  int w = 0, h = 0;
  bool broken = false;
  auto fail = [&](const std::string& msg) { errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + msg); };
  while (std::getline(in, line)) {
    ++lineNo;
    auto t = tokenize(line);
    if (t.empty()) continue;
    if (state == kMacro) {
      // Body lines are stored untouched and go unchecked until some use expands them.
      if (t[0] == "end")
        state = kTop;
      else
        m.macros[name].push_back(line);
      continue;
    }
    if (state == kImage) {
      if (t[0] == "end") {
        state = kTop;
        // An image whose size or any command failed yields no picture.
        if (!broken) out.push_back(m.finish(name, w, h));
        continue;
      }
      std::string error;
      // After the first failing command the rest of the image is skipped, so each broken image
      // reports one error.
      if (!broken && !m.command(t, error, 0)) {
        fail(error);
        broken = true;
      }
      continue;
    }
    if (t[0] == "define" && t.size() == 2) {
      name = t[1];
      // Redefining a name replaces its body; macros from earlier run calls remain.
      m.macros[name].clear();
      state = kMacro;
    } else if (t[0] == "image" && t.size() == 4) {
      name = t[1];
      w = std::atoi(t[2].c_str());
      h = std::atoi(t[3].c_str());
      // The 1024 cap bounds the canvas at 1024 by 1024 by 16 samples.
      broken = w <= 0 || h <= 0 || w > 1024 || h > 1024;
      if (broken) fail("bad image size");
      m.canvas = Canvas{w * kSub, h * kSub, std::vector<uint32_t>(static_cast<size_t>(w) * h * kSub * kSub),
                        std::vector<uint8_t>(static_cast<size_t>(w) * h * kSub * kSub)};
      // A bad size still enters kImage, with an empty canvas, so the body up to end is consumed
      // and skipped.
      if (broken) m.canvas = Canvas{};
      m.fill = 0xFFFFFF;
      state = kImage;
    } else {
      fail("expected define or image");
    }
  }
  // Reported at the last line read; an image still open is dropped.
  if (state != kTop) fail("missing 'end'");
}
