#pragma once
// Shared set-up of the theme tests: a headless screen, the theme built from this build's receiver
// root (its fonts and image pack), small packs written into a fresh root, and off-screen canvases.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/draw/gc.h"
#include "gui/core/rect.h"
#include "gui/theme/colours.h"
#include "support/built_root.h"
#include "support/temp_root.h"

class LooksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;     // the built root, a cleared OSD, no theme yet
  void TearDown() override;  // looks and theme destroyed, the root back to "."
};

// A graphics pack or resource archive, nested as the receiver reads them.
class TestPack {
 public:
  void add(const std::string& name, std::vector<uint8_t> bytes) { members_[name] = std::move(bytes); }
  // A solid opaque PNG image.
  void addImage(const std::string& name, int32_t width, int32_t height, uint32_t colour);
  // Every frame piece of the skin folder ("Default/", "Skin3/"), pieces of `thickness` pixels.
  void addFrames(const std::string& folder, uint32_t colour, int32_t thickness = 2);
  // "skin/Colors.dat" with one record per skin index.
  void addColours(const std::map<uint32_t, std::array<uint32_t, kThemeColours>>& skins);
  // Writes the nested archive to the receiver path of the current root.
  void write(const TempRoot& root, const std::string& receiverPath) const;

 private:
  std::map<std::string, std::vector<uint8_t>> members_;
};

// A fresh root holding the build's fonts.
struct PackRoot : TempRoot {
  PackRoot();
};

// A colour table whose every word is `colour`.
std::array<uint32_t, kThemeColours> uniformColours(uint32_t colour);

// An off-screen context filled with the key; its surface is freed with it.
struct Canvas {
  Canvas(int32_t width, int32_t height);
  ~Canvas();
  uint32_t at(int32_t x, int32_t y) const;
  // Pixels that are not the key, and their bounding box.
  int32_t inked() const;
  Rect inkBox() const;
  bool samePixels(const Canvas& other) const;
  GraphicsContext* gc;
  int32_t width, height;
};
