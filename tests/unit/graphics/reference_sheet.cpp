/*
 * Draws one fixed picture onto the headless screen and reads back PNG files of the one kind the
 * writer produces. drawReferenceSheet fills the caller's buffer with a checkerboard and makes it
 * the video plane. With auto flush off, it draws onto the OSD plane: a strip of every shape, five
 * bands that each use a drawing mode, images drawn plain, scaled, rotated and clipped, a copy, a
 * tile and two see-through rectangles. It then turns flush back on and marks the whole plane
 * dirty. readOwnPng inflates the joined IDAT data with zlib and accepts only 8-bit RGB rows whose
 * filter byte is 0.
 */
#include "reference_sheet.h"

#include <zlib.h>

#include <cstdio>
#include <iterator>

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "graphics/screen/fb.h"

namespace {

// A 24 x 16 picture: a colour ramp with a key hole in the middle and a dark corner marker.
struct SheetImage {
  // The ramp puts x * 10 in the first component and y * 15 in the second, so pixel (23, 15) gets
  // 230 and 225. The key hole and the corner marker must be filled after the ramp, or the ramp
  // would cover them.
  SheetImage() {
    gc = gc_newOffscreen(24, 16);
    for (int32_t y = 0; y < 16; y++)
      for (int32_t x = 0; x < 24; x++) gc->surface->pixels[y * 24 + x] = colour_fromRgba(x * 10, y * 15, 200, 255);
    gc_fillRect(gc, 8, 5, 8, 6, kColourKey);
    gc_fillRect(gc, 0, 0, 4, 4, 0xFF000000);
    image.width = 24;
    image.height = 16;
    image.gc = gc;
    image.surface = gc->surface;
  }
  // The surface is reached through gc, so it has to be freed before gc_free.
  ~SheetImage() {
    fb_freeSurface(gc->surface);
    gc_free(gc);
  }
  GraphicsContext* gc;
  Image image{};
};

// Each band calls every primitive once, in a strip about 660 wide and 30 tall, so all five modes
// are tried on the same set of shapes.
void drawShapes(GraphicsContext* gc, int32_t x, int32_t y, uint32_t colour) {
  gc_drawLine(gc, x, y, x + 60, y + 30, colour);
  gc_drawLine(gc, x, y + 30, x + 60, y, colour);
  gc_drawRect(gc, x + 70, y, 40, 30, colour);
  gc_fillRect(gc, x + 120, y, 40, 30, colour);
  gc_drawEllipse(gc, x + 170, y, 50, 30, colour);
  gc_fillEllipse(gc, x + 230, y, 50, 30, colour);
  gc_drawArc(gc, x + 290, y, 40, 40, 30, 240, colour);
  gc_fillArc(gc, x + 340, y, 40, 40, 45, -270, colour);
  gc_drawRoundRect(gc, x + 390, y, 60, 30, 16, 12, colour);
  gc_fillRoundRect(gc, x + 460, y, 60, 30, 16, 12, colour);
  int32_t xs[] = {x + 530, x + 560, x + 590, x + 545, x + 575};
  int32_t ys[] = {y + 30, y, y + 30, y + 10, y + 10};
  gc_fillPolygon(gc, xs, ys, 5, colour);
  int32_t lineXs[] = {x + 600, x + 620, -1, x + 630, x + 660, x + 640};
  int32_t lineYs[] = {y, y + 30, -1, y + 30, y, y + 15};
  gc_drawPolyline(gc, lineXs, lineYs, 6, colour);
}

}  // namespace

void drawReferenceSheet(std::vector<uint32_t>& video) {
  // The checkerboard has 40-pixel squares, and (x / 40 + y / 40) % 2 picks the colour: (45, 10)
  // gives 1 + 0, which is odd, so it gets 0xFF305070. The video plane is left pointing into the
  // caller's vector, so that vector must outlive any later composing.
  video.assign(720 * 576, 0);
  for (int32_t y = 0; y < 576; y++)
    for (int32_t x = 0; x < 720; x++) video[size_t(y) * 720 + x] = ((x / 40 + y / 40) % 2) ? 0xFF305070 : 0xFF6080A0;
  fb_setVideoPlane(video.data());
  // Flush stays off while drawing; the end of the function turns it back on and marks all 720 x
  // 576 pixels dirty.
  fb_setAutoFlush(kPlaneOsd, 0);
  GraphicsContext* gc = gc_newScreen();
  gc_clearRect(gc, 0, 0, 720, 576);
  gc_fillRect(gc, 0, 0, 720, 60, 0xFF202020);
  drawShapes(gc, 10, 15, 0xFFFFD040);

  // One band per mode, each over a half-opaque, half-key background.
  const uint32_t modeColours[] = {0xFFE04040, 0xFF40E040, 0xC04040E0, 0x80FFFFFF, 0xFF00FFFF};
  SheetImage picture;
  // Bands start at 70, 130, 190, 250 and 310 and are 50 tall. The grey backing is filled in normal
  // mode, so only the shapes and the image use the band's mode, opacity and XOR colour. Only the
  // left 360 pixels get the grey; the right half keeps the cleared plane.
  for (uint8_t mode = 0; mode < 5; mode++) {
    int32_t top = 70 + mode * 60;
    gc_setMode(gc, GC_MODE_NORMAL);
    gc_fillRect(gc, 0, top, 360, 50, 0xFF808080);
    gc_setMode(gc, mode);
    gc_setOpacity(gc, 200);
    gc_setXorColour(gc, 0x00FFFFFF);
    drawShapes(gc, 10, top + 10, modeColours[mode]);
    gc_drawImage(gc, &picture.image, 680, top + 10);
  }

  // Images: plain, scaled up and down, turned, and clipped by a narrow context.
  gc_setMode(gc, GC_MODE_NORMAL);
  // The image section starts at 380, below the last band, which ends at 360.
  int32_t top = 380;
  gc_drawImage(gc, &picture.image, 10, top);
  // 24 x 16 goes to 72 x 48, which is three times as large, and then to 12 x 8, which is half
  // size.
  gc_drawImageScaled(gc, &picture.image, 50, top, 72, 48, 0, 0, 24, 16);
  gc_drawImageScaled(gc, &picture.image, 140, top, 12, 8, 0, 0, 24, 16);
  for (int32_t quarter = 0; quarter < 4; quarter++) {
    // Quarters 1 and 3 (90 and 270 degrees) swap to 32 x 48; quarters 0 and 2 stay 48 x 32. They
    // are placed 60 apart from x 170.
    int32_t width = quarter % 2 ? 32 : 48, height = quarter % 2 ? 48 : 32;
    gc_drawImageRotated(gc, &picture.image, 170 + quarter * 60, top, width, height, 0, 0, 24, 16, quarter * 90);
  }
  // The image and the line are placed around the context's own 420, 380 corner and reach beyond
  // its 30 x 30 size, so the picture shows the clipping.
  GraphicsContext* narrow = gc_new(420, top, 30, 30);
  gc_drawImageScaled(narrow, &picture.image, 410, top - 5, 48, 32, 0, 0, 24, 16);
  gc_drawLine(narrow, 400, top + 40, 470, top - 10, 0xFFFFFFFF);
  gc_free(narrow);
  // The first 160 x 30 of the shape strip is copied to 480, 380, and the upscaled image area is
  // tiled across a 700 x 60 strip at 10, 450.
  gc_copyArea(gc, 10, 15, 160, 30, gc, 480, top);
  gc_tileArea(gc, 50, top, 72, 48, gc, 10, 450, 700, 60);
  gc_fillRect(gc, 300, 520, 120, 40, 0x00000000);  // a hole through to the video
  // This colour differs from the hole's colour only in the lowest byte, so the two rectangles side
  // by side show how each is composed.
  gc_fillRect(gc, 440, 520, 120, 40, 0x00000001);
  gc_free(gc);
  fb_setAutoFlush(kPlaneOsd, 1);
  fb_markDirty(fb_osdPlane(), 0, 0, 720, 576);
}

// The chunk walk starts after the 8-byte signature. Each chunk takes 12 + length bytes: length,
// type, data and a 4-byte tail. Any chunk that runs past the end of the file fails the read.
bool readOwnPng(const char* path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(file);
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  std::vector<uint8_t> packed;
  width = height = 0;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    uint32_t length = u32(at);
    if (at + 12 + length > bytes.size()) return false;
    const uint8_t* data = bytes.data() + at + 8;
    std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
    if (type == "IHDR") {
      width = int32_t(u32(at + 8)), height = int32_t(u32(at + 12));
      // Inside IHDR, byte 8 is the bit depth and byte 9 the colour type. Only depth 8 with type 2
      // (RGB) and sizes from 1 to 4096 are accepted.
      if (data[8] != 8 || data[9] != 2 || width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + length;
  }
  // A file with no IHDR leaves width at 0.
  if (width == 0) return false;
  // Each row is one filter byte plus 3 bytes per pixel, so width 3 gives 10 bytes. The inflated
  // data must fill raw exactly.
  size_t rowBytes = size_t(width) * 3 + 1;
  std::vector<uint8_t> raw(rowBytes * size_t(height));
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size())
    return false;
  pixels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* row = raw.data() + rowBytes * size_t(y);
    if (row[0] != 0) return false;
    // Every pixel is made opaque, with the bytes packed from high to low: 01 02 03 becomes
    // 0xFF010203.
    for (int32_t x = 0; x < width; x++)
      pixels[size_t(y) * size_t(width) + size_t(x)] =
          0xFF000000u | uint32_t(row[1 + 3 * x]) << 16 | uint32_t(row[2 + 3 * x]) << 8 | row[3 + 3 * x];
  }
  return true;
}
