// The table test screen in the headless receiver, driven by the scripted remote, in English and in
// German: the dump's rows, cursor and first row after paging, a multi-tap search and an edit; the
// screenshot shows the cursor on the row the dump names; saving writes the edited name to the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The table's place on the screen and its rows, as the test screen lays them out.
constexpr int kRowX = 200, kFirstRowY = 52 + 32, kRowHeight = 34;

struct Picture {
  Image* image = nullptr;
  explicit Picture(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!bytes.empty()) image = image_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  ~Picture() { image_free(image); }
  // The fill of page row n, taken at the row's left edge (no text there).
  uint32_t rowFill(int row) const {
    return image->surface->pixels[size_t(kFirstRowY + row * kRowHeight + 3) * size_t(image->width) + kRowX - 60] &
           0xFFFFFF;
  }
};

class Tables : public RemoteTest {
 protected:
  void journey(uint16_t language) {
    saveMenuLanguage(root, language);
    std::string output;
    // The toolkit's tables alone: without the application's screens.
    ASSERT_EQ(run("tables.script", &output, 60, "--no-root"), 0) << output;
    EXPECT_TRUE(has(output, "[test-gui] table edited 1501")) << output;
    EXPECT_TRUE(has(output, "[test-gui] table closed, saved 1")) << output;

    const std::string opened = read("opened.json");
    EXPECT_TRUE(has(opened, R"("rows": 2000, "perPage": 11, "cursor": 0, "firstRow": 0, "cursorId": 1)")) << opened;
    const std::string paged = read("paged.json");
    EXPECT_TRUE(has(paged, R"("rows": 2000, "perPage": 11, "cursor": 2, "firstRow": 33, "cursorId": 36)")) << paged;
    EXPECT_TRUE(has(paged, R"("page": ["34 | Bravo 34", "35 | Delta 35", "36 | Echo 36")")) << paged;
    const std::string searched = read("searched.json");
    EXPECT_TRUE(
        has(searched,
            R"("rows": 1, "perPage": 11, "cursor": 0, "firstRow": 0, "cursorId": 1501, "search": "OR", "pending": 0)"))
        << searched;
    const std::string edited = read("edited.json");
    EXPECT_TRUE(has(edited, R"x("pending": 1, "page": ["1501 | Orbit News (edited)"])x")) << edited;

    // The screenshot's cursor row is the dump's: its fill stands out, the other rows alternate.
    Picture paging(work / "paged.png");
    ASSERT_NE(paging.image, nullptr);
    const uint32_t cursorFill = paging.rowFill(2);
    for (int row : {0, 1, 3, 4, 5}) EXPECT_NE(paging.rowFill(row), cursorFill) << row;
    EXPECT_EQ(paging.rowFill(1), paging.rowFill(3));
    EXPECT_EQ(paging.rowFill(0), paging.rowFill(4));
    EXPECT_NE(paging.rowFill(0), paging.rowFill(1));
    Picture editing(work / "edited.png");
    ASSERT_NE(editing.image, nullptr);
    EXPECT_EQ(editing.rowFill(0), cursorFill);
    EXPECT_NE(editing.rowFill(1), cursorFill);  // no second row

    // The saved file holds the new name.
    std::ifstream file(root / "data/TestChannels.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string name = "Orbit News (edited)";
    std::string utf16;
    for (char c : name) utf16 += std::string{c, '\0'};
    EXPECT_TRUE(has(bytes, utf16));
  }
};

TEST_F(Tables, PagingSearchAndEditInEnglish) { journey(0); }
TEST_F(Tables, PagingSearchAndEditInGerman) { journey(1); }

}  // namespace
