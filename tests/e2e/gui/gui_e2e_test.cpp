// Two overlapping windows in the headless receiver, driven by the scripted remote: the focus moves
// with the arrows, and closing the top window gives back the focus and the pixels beneath it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

using Remote = RemoteTest;

// The differing pixels of two screenshots of the same size, inside a rectangle; -1 when unreadable.
Image* decode(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return image_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

long differences(const fs::path& a, const fs::path& b, int x0, int y0, int x1, int y1) {
  Image* first = decode(a);
  Image* second = decode(b);
  long count = -1;
  if (first && second && first->width == second->width && first->height == second->height) {
    count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        size_t at = size_t(y) * size_t(first->width) + size_t(x);
        if (first->surface->pixels[at] != second->surface->pixels[at] && count++ < 3)
          ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << first->surface->pixels[at] << " then "
                        << second->surface->pixels[at];
      }
  }
  image_free(first);
  image_free(second);
  return count;
}

TEST_F(Remote, ClosingTheTopWindowRestoresFocusAndPixels) {
  std::string output;
  // The toolkit alone: without the application, whose power-on screen would take the focus.
  ASSERT_EQ(run("two_windows.script", &output, 60, "--no-root"), 0) << output;

  // With both windows: the focus on the upper window's second button, both windows in the tree.
  std::string two = read("two.json");
  EXPECT_NE(two.find("\"text\": \"Lower\""), std::string::npos) << two;
  EXPECT_NE(two.find("\"focus\": true, \"text\": \"Upper-2\""), std::string::npos) << two;
  // After the close: the upper window is gone and the lower one has its remembered focus back.
  std::string one = read("one.json");
  EXPECT_EQ(one.find("Upper"), std::string::npos) << one;
  EXPECT_NE(one.find("\"focus\": true, \"text\": \"Lower-1\""), std::string::npos) << one;

  // The lower window is again what it was alone, focus colour included. (Where only the upper window
  // lay, the desktop is cleared to the video beneath: the script checks that no red is left.)
  EXPECT_EQ(differences(work / "lower_alone.png", work / "lower_again.png", 100, 100, 400, 300), 0);
}

TEST_F(Remote, TheFirstThemedWindowLeavesTheWindowsBeneath) {
  std::string output;
  EXPECT_EQ(run("first_themed_window.script", &output, 60, "--no-root"), 0) << output;
}

}  // namespace
