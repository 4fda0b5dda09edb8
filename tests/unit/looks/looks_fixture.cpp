/*
 * Builds the shared fixture for the theme tests. LooksTest points the host root at the build's
 * receiver root for each test, then shuts the looks and theme down afterwards. TestPack gathers
 * named members in memory and writes them as an archive nested inside a one-member outer archive.
 * PackRoot seeds a temporary root with the build's font archive. Canvas wraps an off-screen
 * graphics context and reads its pixels back. Tests build a PackRoot, fill TestPacks and write
 * them into it before they start the theme.
 */
#include "unit/looks/looks_fixture.h"

#include <algorithm>
#include <filesystem>

#include "graphics/files/zip.h"
#include "graphics/fonts/font.h"
#include "graphics/screen/fb.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "host/png_writer.h"
#include "support/headless_screen.h"

// The headless screen is opened once for the whole suite; each test's SetUp and TearDown only move
// the root and reset the theme.
void LooksTest::SetUpTestSuite() { openHeadlessScreen(); }

void LooksTest::SetUp() {
  // The built root holds the real fonts and image pack, and clearing the OSD plane keeps pixels
  // from an earlier test out of checks on the screen.
  host_setRoot(builtRoot());
  clearOsdPlane();
}

// The looks are shut down before the theme, and the root goes back to "." so that later tests do
// not read from this one.
void LooksTest::TearDown() {
  looksShutdown();
  themeShutdown();
  host_setRoot(".");
}

void TestPack::addImage(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
  // One pixel per width × height, widened to size_t before multiplying; a 6 × 8 image gives 48
  // pixels, all of one colour.
  std::vector<uint32_t> pixels(size_t(width) * height, colour);
  add(name, png_encodeRgb(pixels.data(), width, height));
}

void TestPack::addFrames(const std::string& folder, uint32_t colour, int32_t thickness) {
  const std::string skin = folder.substr(0, folder.size() - 1);
  // For each piece, whether its width and height take the thickness. A 0 makes that side one
  // pixel, so with thickness 2 the entry {0, 1} gives a 1 × 2 image.
  const int32_t sizes[kFramePieces][2] = {{1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}};
  for (int32_t p = 0; p < kFramePieces; p++) {
    const int32_t w = sizes[p][0] ? thickness : 1, h = sizes[p][1] ? thickness : 1;
    // The paths of skin 0 with the folder swapped, so any folder name can be given.
    auto inFolder = [&](std::string path) { return folder + path.substr(std::string("Default/").size()); };
    // Each piece is written once for every frame kind and every prompt kind, all in the one
    // colour.
    for (int32_t kind = 0; kind < kFrameKinds; kind++) addImage(inFolder(themeFramePath(0, kind, p)), w, h, colour);
    for (int32_t kind = 0; kind < kPromptKinds; kind++)
      addImage(inFolder(themePromptFramePath(0, kind, p)), w, h, colour);
  }
}

void TestPack::addColours(const std::map<uint32_t, std::array<uint32_t, kThemeColours>>& skins) {
  // The table opens with 16 zero bytes, and every value after them is stored low byte first.
  std::vector<uint8_t> table(16, 0);
  auto u16 = [&](uint32_t v) { table.insert(table.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  for (const auto& [id, colours] : skins) {
    // Each record is two fixed 16-bit words, the 32-bit skin id, then kThemeColours 32-bit
    // colours; std::map keeps the records in ascending id order.
    u16(78), u16(236), u32(id);
    for (uint32_t c : colours) u32(c);
  }
  add("skin/Colors.dat", std::move(table));
}

void TestPack::write(const TempRoot& root, const std::string& receiverPath) const {
  std::vector<ZipWriteMember> inner;
  // Members point into members_ and its name strings, so the map must stay unchanged until the
  // archive below is built.
  for (const auto& [name, bytes] : members_) inner.push_back({name.c_str(), bytes.data(), int32_t(bytes.size()), 0});
  int32_t innerSize = 0;
  // The inner archive is built in memory and then stored as the single member "inner.zip" of the
  // file on disk, which is the nesting the receiver reads.
  uint8_t* innerBytes = zip_buildArchive(inner.data(), int32_t(inner.size()), &innerSize);
  ASSERT_NE(innerBytes, nullptr);
  const ZipWriteMember outer{"inner.zip", innerBytes, innerSize, 0};
  // The parent directory of the host path is created first, as needed for "data/resources.zip"
  // under a fresh root.
  std::filesystem::create_directories(std::filesystem::path(root.host(receiverPath)).parent_path());
  EXPECT_EQ(zip_writeArchive(receiverPath.c_str(), &outer, 1), 1);
  // Freed only after the outer archive is written, because the outer member points into these
  // bytes.
  zip_freeData(innerBytes, innerSize);
}

PackRoot::PackRoot() {
  std::filesystem::create_directories(root() / "data");
  // Only the font archive is copied, so fonts stay available while images and colours come from
  // what each test writes.
  std::filesystem::copy_file(builtRoot() + "/" + kFontArchive, root() / kFontArchive);
}

std::array<uint32_t, kThemeColours> uniformColours(uint32_t colour) {
  std::array<uint32_t, kThemeColours> colours;
  colours.fill(colour);
  return colours;
}

Canvas::Canvas(int32_t w, int32_t h) : gc(gc_newOffscreen(w, h)), width(w), height(h) {}
Canvas::~Canvas() {
  // The surface pointer is read before gc_free, since the context is gone afterwards; a null
  // context passes a null surface on.
  GraphicsFB* surface = gc ? gc->surface : nullptr;
  gc_free(gc);
  fb_freeSurface(surface);
}
// Row-major index y × surface width + x, with no bounds check, so callers keep x and y inside the
// canvas.
uint32_t Canvas::at(int32_t x, int32_t y) const { return gc->surface->pixels[size_t(y) * gc->surface->width + x]; }

int32_t Canvas::inked() const {
  int32_t n = 0;
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++) n += at(x, y) != kColourKey;
  return n;
}

Rect Canvas::inkBox() const {
  // Starts from an inverted box. Ink only at (3, 5) and (7, 9) gives {3, 5, 5, 5}; with no ink at
  // all x1 stays -1 and an empty rect is returned.
  int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++)
      if (at(x, y) != kColourKey)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  return x1 < 0 ? Rect{0, 0, 0, 0} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool Canvas::samePixels(const Canvas& other) const {
  // Sizes are compared first, so std::equal walks width × height pixels only between surfaces of
  // equal size.
  return width == other.width && height == other.height &&
         std::equal(gc->surface->pixels, gc->surface->pixels + size_t(width) * height, other.gc->surface->pixels);
}
