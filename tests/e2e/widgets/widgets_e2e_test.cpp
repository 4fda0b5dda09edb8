// The form of every basic widget in the headless receiver, in English and in German, in the dark and
// the light skin: the scripted remote types a name by multi-tap, enters a time and a date and steps
// the switch; the dump holds the values, and the form on the screen matches its reviewed picture.
// The pictures follow the image pack and the fonts: after they change, rerun with ORB_UPDATE_GOLDEN=1
// to write them afresh (and review them before keeping them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "host/png_writer.h"
#include "support/golden.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

// Where the script opens the form, and its size.
constexpr int32_t kFormX = 40, kFormY = 40, kFormWidth = 640, kFormHeight = 496;

class WidgetForm : public RemoteTest {
 protected:
  // The form's part of the screenshot against the reviewed picture of that name.
  void expectReviewedPicture(const std::string& name) {
    std::ifstream file(work / "form.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image* screen = image_decode(bytes.data(), bytes.size());
    ASSERT_NE(screen, nullptr);
    std::vector<uint32_t> form(size_t(kFormWidth) * kFormHeight);
    for (int32_t y = 0; y < kFormHeight; y++)
      for (int32_t x = 0; x < kFormWidth; x++)
        form[size_t(y) * kFormWidth + x] = screen->surface->pixels[size_t(kFormY + y) * screen->width + kFormX + x];
    image_free(screen);

    const std::string golden = std::string(ORB_SOURCE_DIR) + "/tests/fixtures/widgets/" + name;
    const std::string written = std::string(ORB_BINARY_DIR) + "/" + name;
    ASSERT_TRUE(png_writeRgb(written, form.data(), kFormWidth, kFormHeight));
    if (const char* update = std::getenv("ORB_UPDATE_GOLDEN"); update && std::string(update) == "1") {
      ASSERT_TRUE(png_writeRgb(golden, form.data(), kFormWidth, kFormHeight));
    }
    std::ifstream reviewed(golden, std::ios::binary);
    ASSERT_TRUE(reviewed) << golden << " is missing: run with ORB_UPDATE_GOLDEN=1 and review it";
    std::vector<uint8_t> expectedBytes((std::istreambuf_iterator<char>(reviewed)), std::istreambuf_iterator<char>());
    Image* expected = image_decode(expectedBytes.data(), expectedBytes.size());
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(expected->width, kFormWidth);
    ASSERT_EQ(expected->height, kFormHeight);
    EXPECT_TRUE(samePicture(expected->surface->pixels, form.data(), kFormWidth, kFormHeight))
        << "compare " << written << " with " << golden;
    image_free(expected);
  }

  void expectShown(const std::string& dump, const std::string& text) {
    EXPECT_NE(dump.find("\"text\": \"" + text + "\""), std::string::npos) << text << " in\n" << dump;
  }
};

TEST_F(WidgetForm, EntriesShowInTheDumpAndOnTheScreenInEnglishAndGermanDarkAndLight) {
  struct Language {
    uint16_t index;
    const char* options;  // the toolkit's widgets alone (without the application's screens), in a skin
    const char* date;
    const char* mode;
    const char* help;
    const char* picture;
  } languages[] = {{0, "--no-root", "24/Dec/2026", "Cancel", "Select Cancel", "form_en.png"},
                   {1, "--no-root", "24/Dez/2026", "Abbrechen", "Auswahl Abbrechen", "form_ge.png"},
                   {0, "--no-root --skin 1", "24/Dec/2026", "Cancel", "Select Cancel", "form_en_light.png"},
                   {1, "--no-root --skin 1", "24/Dez/2026", "Abbrechen", "Auswahl Abbrechen", "form_ge_light.png"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.picture);
    saveMenuLanguage(root, language.index);
    std::string output;
    ASSERT_EQ(run("widget_form.script", &output, 60, language.options), 0) << output;
    const std::string dump = read("form.json");
    expectShown(dump, "BOB");
    expectShown(dump, "****");
    expectShown(dump, "20:15:00");
    expectShown(dump, language.date);
    expectShown(dump, "+019.25\u00BA");
    expectShown(dump, "474000");
    expectShown(dump, language.mode);
    expectShown(dump, "50%");
    expectShown(dump, language.help);
    expectReviewedPicture(language.picture);
  }
}

}  // namespace
