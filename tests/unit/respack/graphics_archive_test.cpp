// The images of "data/graphics.zip": every name the theme loads is there, every skin has complete
// frame sets, frame pieces fit together, icon edges blend over every row colour without a halo, and
// the reviewed pictures (the contact sheet, icons on the row colours, a window mock-up per skin) still
// come out the same when drawn by the receiver's own drawing code.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "colour_table.h"
#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/files/zip.h"
#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "host/png_writer.h"
#include "host/root.h"
#include "support/golden.h"

namespace {

// The icon file names by id (1..166); ids 43, 115 and 116 carry names of this edition.
const char* const kIcons[] = {"Icons/DELETED",
                              "Icons/Locked",
                              "Icons/Skipped",
                              "Icons/PrevPage",
                              "Icons/NextPage",
                              "Icons/Internal",
                              "Icons/External",
                              "Icons/Volume",
                              "Icons/Mute",
                              "Icons/Check",
                              "Icons/Header_SKIPPED",
                              "Icons/Header_DELETED",
                              "Icons/Header_LOCKED",
                              "Icons/Lens",
                              "Icons/ConflictTimer",
                              "Icons/RecordInfoIcon",
                              "Icons/Timer",
                              "Icons/spain",
                              "Icons/france",
                              "Icons/germany",
                              "Icons/italy",
                              "Icons/portugal",
                              "Icons/turkey",
                              "Icons/uae",
                              "Icons/uk",
                              "Icons/sweden",
                              "Icons/czech",
                              "Icons/slovakia",
                              "Icons/clock",
                              "Icons/clock_small",
                              "Icons/installation",
                              "Icons/installation_small",
                              "Icons/lock",
                              "Icons/lock_small",
                              "Icons/movie",
                              "Icons/movie_small",
                              "Icons/settings",
                              "Icons/settings_small",
                              "Icons/tools",
                              "Icons/tools_small",
                              "Icons/tv",
                              "Icons/tv_small",
                              "Icons/edition_logo",
                              "Icons/austria",
                              "Icons/switzerland",
                              "Icons/remote1",
                              "Icons/remote2",
                              "Icons/remote3",
                              "Icons/menu_cas",
                              "Icons/menu_cas_small",
                              "InfoIcons/Info_FTA",
                              "InfoIcons/Info_CAS",
                              "InfoIcons/Info_FAV1",
                              "InfoIcons/Info_FAV2",
                              "InfoIcons/Info_FAV3",
                              "InfoIcons/Info_FAV4",
                              "InfoIcons/Info_FAV5",
                              "InfoIcons/Info_FAV6",
                              "InfoIcons/Info_FAV7",
                              "InfoIcons/Info_FAV8",
                              "InfoIcons/Info_REC",
                              "InfoIcons/Info_AC3",
                              "InfoIcons/Info_Dual",
                              "InfoIcons/Info_VPS",
                              "InfoIcons/Info_MHP",
                              "ButtonIcons/Button_UP",
                              "ButtonIcons/Button_DOWN",
                              "ButtonIcons/Button_LEFT",
                              "ButtonIcons/Button_RIGHT",
                              "ButtonIcons/Button_EXIT",
                              "ButtonIcons/Button_OK",
                              "ButtonIcons/Button_RED",
                              "ButtonIcons/Button_GREEN",
                              "ButtonIcons/Button_BLUE",
                              "ButtonIcons/Button_YELLOW",
                              "ButtonIcons/Button_0",
                              "ButtonIcons/Button_1",
                              "ButtonIcons/Button_2",
                              "ButtonIcons/Button_3",
                              "ButtonIcons/Button_4",
                              "ButtonIcons/Button_5",
                              "ButtonIcons/Button_6",
                              "ButtonIcons/Button_7",
                              "ButtonIcons/Button_8",
                              "ButtonIcons/Button_9",
                              "ButtonIcons/Button_SAT",
                              "ButtonIcons/Button_TVRADIO",
                              "ButtonIcons/Button_LIST",
                              "ButtonIcons/Button_TTX",
                              "ButtonIcons/Button_SUBT",
                              "ButtonIcons/Button_FAV",
                              "ButtonIcons/Button_EPG",
                              "ButtonIcons/Button_Sleep",
                              "ButtonIcons/Button_INFO",
                              "ButtonIcons/Button_PGUP",
                              "ButtonIcons/Button_PGDN",
                              "ButtonIcons/Button_PVR",
                              "ButtonIcons/Button_REC",
                              "ButtonIcons/Button_PLAY",
                              "ButtonIcons/Button_FF",
                              "ButtonIcons/Button_REW",
                              "ButtonIcons/Button_PREVTRACK",
                              "ButtonIcons/Button_NEXTTRACK",
                              "ButtonIcons/Button_ADD",
                              "ButtonIcons/Button_SUBSTRACT",
                              "ButtonIcons/Button_MULTIPLY",
                              "ButtonIcons/Button_DIVIDE",
                              "ButtonIcons/Button_BACK",
                              "ButtonIcons/Button_CHUP",
                              "ButtonIcons/Button_CHDW",
                              "ButtonIcons/Button_FAVUP",
                              "ButtonIcons/Button_FAVDW",
                              "ButtonIcons/Button_VOLUP",
                              "ButtonIcons/Button_VOLDW",
                              "ButtonIcons/Button_Extra_On",
                              "ButtonIcons/Button_Extra_Off",
                              "ButtonIcons/Button_Options",
                              "ButtonIcons/Button_Cursor",
                              "ButtonIcons/Button_UpDown",
                              "ButtonIcons/Button_F_Forward",
                              "ButtonIcons/Button_F_Play",
                              "ButtonIcons/Button_F_Rewind",
                              "ButtonIcons/Button_Green_Thumb_Down",
                              "ButtonIcons/Button_Green_Thumb_Up",
                              "ButtonIcons/Button_White_Thumb_Down",
                              "ButtonIcons/Button_White_Thumb_Up",
                              "ButtonIcons/Button_White_Thumb_UpDown",
                              "PVRIcons/Recording",
                              "PVRIcons/Playing",
                              "PVRIcons/Stopped",
                              "PVRIcons/Pause",
                              "PVRIcons/TimeShift",
                              "PVRIcons/Rewind2X",
                              "PVRIcons/Rewind4X",
                              "PVRIcons/Rewind8X",
                              "PVRIcons/Rewind5m",
                              "PVRIcons/Forward2X",
                              "PVRIcons/Forward4X",
                              "PVRIcons/Forward8X",
                              "PVRIcons/Forward5m",
                              "PVRIcons/PrevTrack",
                              "PVRIcons/NextTrack",
                              "PVRIcons/SetTrack",
                              "PVRIcons/Replay",
                              "PVRIcons/Goto",
                              "HDDIcons/icon_type",
                              "HDDIcons/icon_bmp",
                              "HDDIcons/icon_folder",
                              "HDDIcons/icon_gif",
                              "HDDIcons/icon_image",
                              "HDDIcons/icon_jpg",
                              "HDDIcons/icon_movie",
                              "HDDIcons/icon_mp3",
                              "HDDIcons/icon_music",
                              "HDDIcons/icon_photo",
                              "HDDIcons/icon_png",
                              "TVIcons/Subt_on",
                              "TVIcons/Subt_off",
                              "TVIcons/Streaming_on",
                              "TVIcons/Streaming_off",
                              "IPIcons/IPRecording",
                              "IPIcons/IPPlaying",
                              "IPIcons/IPStopped",
                              "IPIcons/IPPause",
                              "IPIcons/IPRewind",
                              "IPIcons/IPForward"};
// Ties the table to ids 1 to 166, so the icon with id n is kIcons[n - 1]; adding or dropping a
// name without changing the id range fails the build here.
static_assert(sizeof(kIcons) / sizeof(kIcons[0]) == 166);

// Each entry is a path prefix: a piece suffix from kPieces is appended as it stands, so the three
// prompt sets end in an underscore and give names such as "PromptBorder/PromptBorderRed_TL". The
// order also matters to the contact sheet, whose inner fills are listed per index.
const char* const kFrameSets[] = {"AppBorder/AppBorder",           "PopUpBorder/PopUpBorder",
                                  "SmallBorder/SmallBorder",       "BigBorder/BigBorder",
                                  "PromptBorder/PromptBorderRed_", "PromptBorder/PromptBorderGreen_",
                                  "PromptBorder/PromptBorderBlue_"};
// The eight pieces of a frame: four corners and four edges, with no centre piece, since a framed
// box fills its inside with a colour.
const char* const kPieces[] = {"TL", "T", "TR", "L", "R", "BL", "B", "BR"};
// Suffixes after "Default/PBar/PBar": three border pieces and three fill pieces, all of one height
// and with the two middle pieces one pixel wide, as the second test checks.
const char* const kBar[] = {"BorderL", "BorderC", "BorderR", "L", "C", "R"};
// Ten digit images and the two end caps of the channel digit bar; the contact sheet draws the
// first ten by index 0 to 9 and the caps by name.
const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "right", "left"};

// Each folder ends in a slash so that it can be put straight in front of a theme path; index s
// here is drawn with the skin record skins()[s], so the colour file is expected to list at most
// nine skins, in this order.
const char* const kSkinFolders[] = {"Default/", "Skin1/", "Skin2/", "Skin3/", "Skin4/",
                                    "Skin5/",   "Skin6/", "Skin7/", "Skin8/"};

// Colour words of a skin record: group g, word w; the prompt colours follow group 8.
uint32_t word(const SkinColours& c, int group, int index) { return c[group * kColoursPerGroup + index]; }

// The decoded members of the archive by name, read once for the suite.
std::map<std::string, Image*>& images() {
  // A function-local static, so the map exists before the suite setup fills it. It holds the only
  // pointers to the decoded images, which TearDownTestSuite frees.
  static std::map<std::string, Image*> map;
  return map;
}
// An image by its theme path under a skin folder; null when the archive lacks it.
Image* get(const std::string& path, const char* folder = "Default/") {
  // Archive names are folder + path + ".png"; passing an empty folder lets a caller look up a name
  // that already carries its folder, as the presence test does.
  auto it = images().find(folder + path + ".png");
  return it == images().end() ? nullptr : it->second;
}

// Decodes the whole archive, the skin colour records and the system fonts once for all tests of
// the suite; every test reads them through images(), get() and skins() and never changes them.
class Graphics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Relative data paths such as "data/graphics.zip" below are resolved under this root, so it
    // has to be set before any archive is opened.
    host_setRoot(ORB_BINARY_DIR "/root");
    int32_t size = 0;
    uint8_t* inner = zip_loadNested("data/graphics.zip", &size);
    ASSERT_NE(inner, nullptr);
    ZipCursor c = zip_cursor(inner, size);
    while (ZipMember* m = zip_nextMember(&c)) {
      // Each member must be stored deflated; the loop still tries to inflate and decode a member
      // that is not, so one bad member shows as several failures.
      EXPECT_EQ(m->method, kZipMethodDeflated) << m->name;
      uint8_t* data = zip_inflateMember(m);
      // A member that fails to inflate is reported as not decoding, without a separate message.
      Image* image = data ? image_decode(data, m->uncompressedSize) : nullptr;
      EXPECT_NE(image, nullptr) << m->name << " does not decode";
      // A name met a second time is reported; the map then holds the later image under that name.
      EXPECT_EQ(images().count(m->name), 0u) << m->name << " twice";
      if (image) images()[m->name] = image;
      // The inflated bytes are released after decoding, with the member's uncompressed size
      // narrowed to the int32_t the free call takes.
      if (data) zip_freeData(data, static_cast<int32_t>(m->uncompressedSize));
      zip_freeMember(m);
    }
    zip_freeData(inner, size);
    int32_t colourSize = 0;
    // The colour records come from a second archive; they decode into skins(), whose record order
    // the skin folders follow.
    uint8_t* colours = zip_findNestedMember("data/resources.zip", "skin/Colors.dat", &colourSize);
    ASSERT_NE(colours, nullptr);
    // A failed decode stops the setup here, so none of the tests runs with an empty skin list.
    ASSERT_TRUE(colours_decode(colours, size_t(colourSize), skins()));
    zip_freeData(colours, colourSize);
    // The text drawn in the mock-ups needs these fonts: without them Picture::text draws nothing,
    // and the pictures would differ from the reviewed ones without any other message.
    ASSERT_EQ(font_loadSystemFonts(), 3) << "data/fonts.zip of the receiver root";
  }
  static void TearDownTestSuite() {
    for (auto& kv : images()) image_free(kv.second);
    images().clear();
    font_closeAll();
  }
  // The decoded skin records, one SkinColours per skin; index 0 is the one the Default-skin
  // pictures use.
  static std::vector<SkinColours>& skins() {
    static std::vector<SkinColours> list;
    return list;
  }
};

// Builds the full list of expected names and checks that the archive holds exactly these, each
// with at least one fully opaque pixel.
TEST_F(Graphics, EveryThemeImageIsPresentAndEverySkinHasCompleteFrames) {
  std::vector<std::string> names;
  for (const char* folder : kSkinFolders)
    for (const char* set : kFrameSets)
      for (const char* piece : kPieces) names.push_back(std::string(folder) + set + piece);
  for (const char* piece : kBar) names.push_back(std::string("Default/PBar/PBar") + piece);
  for (const char* d : kDigits) names.push_back(std::string("Default/DigitBar/Channel_") + d);
  for (const char* icon : kIcons) names.push_back(std::string("Default/") + icon);
  // Equal counts together with every listed name being found mean that the archive has no extra
  // members: 9 folders × 7 sets × 8 pieces = 504 frame pieces, plus 6 bar pieces, 12 digit images
  // and 166 icons, gives 688.
  EXPECT_EQ(images().size(), names.size());
  for (const std::string& n : names) {
    // The names already start with their folder, so the folder argument is empty.
    Image* image = get(n, "");
    ASSERT_NE(image, nullptr) << n << " missing";
    int opaque = 0;
    // Pixels are 32-bit words with alpha in the top byte; only an alpha of 0xFF counts, so an
    // image that is wholly translucent also counts as empty.
    for (int i = 0; i < image->width * image->height; ++i) opaque += image->surface->pixels[i] >> 24 == 0xFF;
    EXPECT_GT(opaque, 0) << n << " is empty";
  }
}

// For every skin and every frame set, all eight pieces must exist; their sizes must let the edges
// be repeated pixel by pixel between the corners, and the pixels next to an edge must match it.
TEST_F(Graphics, FramePiecesFitTogetherAndCoverCompletely) {
  for (const char* folder : kSkinFolders)
    for (const char* set : kFrameSets) {
      std::map<std::string, Image*> p;
      for (const char* piece : kPieces) p[piece] = get(std::string(set) + piece, folder);
      for (auto& kv : p) ASSERT_NE(kv.second, nullptr) << folder << set << kv.first;
      // Edges are stamped once per pixel; corners span the thickness of the edges they join.
      EXPECT_EQ(p["T"]->width, 1) << folder << set;
      // One pixel wide, the top and bottom edges are stamped once per column of the box's width; a
      // wider edge would overlap itself in Picture::framedBox.
      EXPECT_EQ(p["B"]->width, 1) << folder << set;
      // The side edges are one pixel high for the same reason, stamped once per row.
      EXPECT_EQ(p["L"]->height, 1) << folder << set;
      EXPECT_EQ(p["R"]->height, 1) << folder << set;
      // A corner's width matches the side it sits above and its height matches the edge it sits
      // beside, so the stamped edges start right where the corners end.
      EXPECT_EQ(p["TL"]->width, p["L"]->width) << folder << set;
      EXPECT_EQ(p["TL"]->height, p["T"]->height) << folder << set;
      EXPECT_EQ(p["TR"]->width, p["R"]->width) << folder << set;
      EXPECT_EQ(p["BL"]->height, p["B"]->height) << folder << set;
      EXPECT_EQ(p["BR"]->width, p["R"]->width) << folder << set;
      EXPECT_EQ(p["BR"]->height, p["B"]->height) << folder << set;
      // Opaque, so a window covers what lies beneath it completely; and seamless: each corner's
      // column (row) next to an edge repeats that edge's pixels.
      for (auto& kv : p)
        for (int i = 0; i < kv.second->width * kv.second->height; ++i)
          ASSERT_EQ(kv.second->surface->pixels[i] >> 24, 0xFFu) << folder << set << kv.first << ": frames are opaque";
      // n is the thickness of the top edge. The index arithmetic below reads the corners as n by n
      // pixels in row order, and each edge, being one pixel across, as a run of n pixels.
      int n = p["T"]->height;
      // Row k of the top edge must equal the last column of the top-left corner and the first
      // column of the top-right one; row n - 1 of the top-left corner, the first rows of the
      // bottom corners and the first column of the bottom-right corner are compared with the
      // matching edge. Index n - 1 is not compared.
      for (int k = 0; k + 1 < n; ++k) {
        EXPECT_EQ(p["TL"]->surface->pixels[k * n + n - 1], p["T"]->surface->pixels[k]) << folder << set;
        EXPECT_EQ(p["TR"]->surface->pixels[k * n], p["T"]->surface->pixels[k]) << folder << set;
        EXPECT_EQ(p["TL"]->surface->pixels[(n - 1) * n + k], p["L"]->surface->pixels[k]) << folder << set;
        EXPECT_EQ(p["BL"]->surface->pixels[k], p["L"]->surface->pixels[k]) << folder << set;
        EXPECT_EQ(p["BR"]->surface->pixels[k], p["R"]->surface->pixels[k]) << folder << set;
        EXPECT_EQ(p["BR"]->surface->pixels[k * n], p["B"]->surface->pixels[k]) << folder << set;
      }
    }
  // The progress bar pieces are checked against the left border piece: every piece must have its
  // height, and the two middle pieces, repeated along the bar, must be one pixel wide.
  Image* left = get("PBar/PBarBorderL");
  ASSERT_NE(left, nullptr);
  for (const char* piece : kBar) EXPECT_EQ(get(std::string("PBar/PBar") + piece)->height, left->height) << piece;
  EXPECT_EQ(get("PBar/PBarBorderC")->width, 1);
  EXPECT_EQ(get("PBar/PBarC")->width, 1);
}

// The colours an icon may land on: the table rows, the cursor row, the help bar, menus and windows.
std::vector<uint32_t> rowColours(const SkinColours& c) {
  // In order: table rows, the second row fill, the cursor row, the help bar, menus and the window
  // fill; the last one has to stay last, since the icons-on-rows test drops it with pop_back.
  return {word(c, 8, 1), word(c, 8, 2), word(c, 8, 4), word(c, 1, 4), word(c, 6, 1), word(c, 0, 1)};
}

// Soft edges must blend into the row beneath: every partly covered pixel ends up between the icon's
// colour and the row's, channel by channel, on every row colour of every skin (a pre-blended edge
// would show a dark or light halo on all but one of them).
TEST_F(Graphics, IconEdgesBlendIntoEveryRowColourWithoutHalo) {
  // Counts partly transparent pixels over all icons, skins and row colours; only whether it is
  // above zero is checked, so a pixel is counted once per colour it is drawn on.
  int soft = 0;
  for (const char* icon : kIcons) {
    Image* image = get(icon);
    ASSERT_NE(image, nullptr) << icon;
    // One off-screen context of the icon's size, reused for every colour; it is refilled before
    // each drawing so nothing of the previous colour stays.
    GraphicsContext* gc = gc_newOffscreen(image->width, image->height);
    for (const SkinColours& skin : skins())
      for (uint32_t row : rowColours(skin)) {
        gc_fillRect(gc, 0, 0, image->width, image->height, row);
        gc_drawImage(gc, image, 0, 0);
        for (int i = 0; i < image->width * image->height; ++i) {
          uint32_t s = image->surface->pixels[i], d = gc->surface->pixels[i];
          // The alpha of the source pixel decides the case: fully transparent pixels must leave
          // the row colour untouched, bit for bit.
          uint32_t a = s >> 24;
          if (a == 0) {
            ASSERT_EQ(d, row) << icon << " pixel " << i << ": transparent pixels leave the row as it is";
            continue;
          }
          soft += a < 0xFF;
          // Shifts 0, 8 and 16 pick the three colour channels; alpha is not compared. For a
          // channel of 0xFF in the icon on 0x20 in the row, the drawn channel must lie between
          // 0x20 and 0xFF.
          for (int shift = 0; shift <= 16; shift += 8) {
            uint32_t sc = s >> shift & 0xFF, rc = row >> shift & 0xFF, dc = d >> shift & 0xFF;
            ASSERT_GE(dc, std::min(sc, rc)) << icon << " pixel " << i << " on " << std::hex << row;
            ASSERT_LE(dc, std::max(sc, rc)) << icon << " pixel " << i << " on " << std::hex << row;
          }
        }
      }
    // The surface is freed before the context it belongs to, as in the Picture destructor.
    fb_freeSurface(gc->surface);
    gc_free(gc);
  }
  EXPECT_GT(soft, 0) << "no icon has a soft edge";
}

// An off-screen picture drawn with the receiver's drawing code.
class Picture {
 public:
  // Owns the off-screen context for its whole life and frees both the surface and the context when
  // it is destroyed.
  Picture(int width, int height) : gc_(gc_newOffscreen(width, height)) {}
  ~Picture() {
    fb_freeSurface(gc_->surface);
    gc_free(gc_);
  }
  // Gives the raw context to code that draws on it directly.
  GraphicsContext* gc() { return gc_; }
  void fill(int x, int y, int w, int h, uint32_t c) { gc_fillRect(gc_, x, y, w, h, c); }
  void put(const Image* image, int x, int y) {
    // A missing image (null from get) is skipped, so a picture can still be drawn when a name is
    // missing; the presence test reports the name itself.
    if (image) gc_drawImage(gc_, image, x, y);
  }
  // Text of the given size, its line centred on the rectangle's height; halign 0 left, 2 centre, 3 right.
  void text(const char* utf8, int size, int x, int y, int w, int h, int halign, uint32_t colour) {
    // Without a system font of this size nothing is drawn, so a missing font shows only as a
    // changed picture.
    Font* font = font_systemFont(size);
    if (!font) return;
    gc_setFont(gc_, font);
    // Too wide: the longest prefix that fits with "...", as the looks shorten a text.
    std::string shown = utf8;
    // While the text is too wide, a byte is dropped and then any UTF-8 continuation bytes
    // (10xxxxxx) before it, so a multi-byte character goes whole; the width is measured with "..."
    // added, which is appended once it fits, and that ends the loop.
    int tw = font_textWidth(font, utf8);
    while (tw > w && !shown.empty()) {
      shown.pop_back();
      while (!shown.empty() && (shown.back() & 0xC0) == 0x80) shown.pop_back();
      tw = font_textWidth(font, (shown + "...").c_str());
      if (tw <= w) shown += "...";
    }
    // If even "..." does not fit, the text empties and nothing is drawn.
    if (shown.empty()) return;
    // With x = 10, w = 100 and a text 40 wide: left 10 for halign 0, 40 for 2 and 70 for 3; any
    // other value gives left alignment.
    int left = halign == 2 ? x + (w - tw) / 2 : halign == 3 ? x + w - tw : x;
    // The line box is centred on the rectangle, and the baseline offset is added because the draw
    // call is given the baseline, not the top of the line.
    int top = y + (h - font_lineHeight(font)) / 2;
    gc_drawText(gc_, shown.c_str(), left, top + font_baselineOffset(font), colour);
  }
  // The nine-part frame and its fill, as the looks draw a framed box.
  void framedBox(const std::string& set, const char* folder, int x, int y, int w, int h, uint32_t inner) {
    // Pieces come from the given skin folder; a missing piece stops the whole box, so half a frame
    // is never drawn.
    auto piece = [&](const char* name) { return get(set + name, folder); };
    Image *tl = piece("TL"), *t = piece("T"), *tr = piece("TR"), *l = piece("L"), *r = piece("R"), *bl = piece("BL"),
          *b = piece("B"), *br = piece("BR");
    if (!tl || !t || !tr || !l || !r || !bl || !b || !br) return;
    // The inside is filled first, so the opaque frame pieces drawn after it cover the borders of
    // the fill.
    fill(x + l->width, y + t->height, w - l->width - r->width, h - t->height - b->height, inner);
    put(tl, x, y);
    put(tr, x + w - tr->width, y);
    // The edge count leaves out both side widths, while the start offset uses the corner width;
    // both agree because each corner is as wide as its side, as the frame test checks. With sides
    // 4 wide and w = 95, 87 columns are stamped.
    for (int i = 0; i < w - r->width - l->width; ++i) {
      put(t, x + tl->width + i, y);
      put(b, x + bl->width + i, y + h - b->height);
    }
    // Side edges are stamped once per row between the top and bottom corners, using the corner
    // height, which equals the edge height.
    for (int i = 0; i < h - b->height - t->height; ++i) {
      put(l, x, y + tl->height + i);
      put(r, x + w - r->width, y + tr->height + i);
    }
    put(bl, x, y + h - bl->height);
    put(br, x + w - br->width, y + h - br->height);
  }

  // Written next to the build; compared with the reviewed copy in the sources.
  testing::AssertionResult matchesReviewed(const char* name) {
    // The picture is always written next to the build first, so there is something to look at
    // whether or not the comparison passes.
    const GraphicsFB* s = gc_->surface;
    std::string produced = std::string(ORB_BINARY_DIR) + "/respack_" + name;
    if (!png_writeRgb(produced, s->pixels, s->width, s->height))
      return testing::AssertionFailure() << "cannot write " << produced;
    std::string golden = std::string(ORB_SOURCE_DIR) + "/tests/fixtures/respack/" + name;
    std::ifstream file(golden, std::ios::binary);
    // A reviewed file that is absent reads as no bytes, which is reported with where to copy the
    // new picture from.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image* reviewed = bytes.empty() ? nullptr : image_decode(bytes.data(), bytes.size());
    if (!reviewed)
      return testing::AssertionFailure() << "no reviewed picture; look at " << produced << " and copy it to " << golden;
    // The sizes must match before the pixel comparison, which assumes both pictures have the same
    // width and height.
    testing::AssertionResult same = reviewed->width != s->width || reviewed->height != s->height
                                        ? testing::AssertionFailure() << "the size changed"
                                        : samePicture(reviewed->surface->pixels, s->pixels, s->width, s->height);
    image_free(reviewed);
    // Any failure gets the paths of both pictures, so the new one can be checked by eye and copied
    // over the reviewed one.
    if (!same) same << "; look at " << produced << " and, when it is right, copy it to " << golden;
    return same;
  }

 private:
  GraphicsContext* gc_;
};

// Lays the icons out in rows from (x, y) within the width; returns the bottom.
int iconRows(Picture& p, int x, int y, int width) {
  // Lays images left to right with 6-pixel gaps; an image that would cross x + width starts a new
  // row, placed 6 pixels below the tallest image of the row before.
  int ix = x, iy = y, rowH = 0;
  for (const char* icon : kIcons) {
    Image* image = get(icon, "Default/");
    if (!image) continue;
    // With x = 8 and width 704 the right bound is 712; an image wider than the whole width still
    // goes at the row's start and crosses it.
    if (ix + image->width > x + width) {
      ix = x;
      iy += rowH + 6;
      rowH = 0;
    }
    p.put(image, ix, iy);
    ix += image->width + 6;
    rowH = std::max(rowH, image->height);
  }
  // The bottom of the last row, which callers check against the picture or band height.
  return iy + rowH;
}

// Every graphic on the window fill: the frame sets of every skin (one row per skin), a progress bar,
// the digit bar, then every icon.
TEST_F(Graphics, ContactSheetMatchesTheReviewedOne) {
  // The first skin record is the Default skin, whose window fill is the background behind
  // everything on the sheet.
  const SkinColours& c = skins()[0];
  Picture sheet(720, 760);
  sheet.fill(0, 0, 720, 760, word(c, 0, 1));
  // One row per skin at a pitch of 30 pixels from y = 8; the seven boxes of a row are 95 wide at a
  // pitch of 101, so the last one ends at 8 + 606 + 95 = 709, inside 720.
  for (size_t s = 0; s < skins().size(); ++s) {
    const SkinColours& k = skins()[s];
    // One inner fill per frame set, in the order of kFrameSets: the first four from colour groups
    // and the three prompt sets from record words 54 to 56.
    const uint32_t inner[] = {word(k, 0, 1), word(k, 3, 1), word(k, 2, 1), word(k, 1, 4), k[54], k[55], k[56]};
    for (int f = 0; f < 7; ++f)
      sheet.framedBox(kFrameSets[f], kSkinFolders[s], 8 + f * 101, 8 + int(s) * 30, 95, 26, inner[f]);
  }
  // Leaves room for the nine rows of kSkinFolders: 8 + 270 + 8 = 286.
  int top = 8 + 9 * 30 + 8;
  // Progress bar at 60 %, as the bar look lays it out.
  int bx = 8, bw = 300, value = bx + 4 + (bw - 8) * 60 / 100;
  sheet.put(get("PBar/PBarBorderL"), bx, top + 4);
  // The borders are 4 pixels from each end, so the centre border piece covers x = 12 to 303 and
  // the right border is drawn at 304.
  for (int x = bx + 4; x < bx + bw - 4; ++x) sheet.put(get("PBar/PBarBorderC"), x, top + 4);
  sheet.put(get("PBar/PBarBorderR"), bx + bw - 4, top + 4);
  sheet.put(get("PBar/PBarL"), bx, top + 4);
  for (int x = bx + 4; x < value; ++x) sheet.put(get("PBar/PBarC"), x, top + 4);
  sheet.put(get("PBar/PBarR"), value, top + 4);
  int x = 330;
  // The left cap at 330, then digits 24 apart from 342, so the right cap lands at 342 + 240 = 582.
  sheet.put(get("DigitBar/Channel_left"), x, top);
  x += 12;
  for (int d = 0; d < 10; ++d, x += 24) sheet.put(get(std::string("DigitBar/Channel_") + kDigits[d]), x, top);
  sheet.put(get("DigitBar/Channel_right"), x, top);
  // Icons start 48 pixels below the bars and must end inside the 760-pixel sheet, or the sheet
  // would be cut.
  int bottom = iconRows(sheet, 8, top + 48, 704);
  ASSERT_LE(bottom, 760);
  EXPECT_TRUE(sheet.matchesReviewed("contact_sheet.png"));
}

// Every icon on each colour it may be drawn on (Default skin): table rows, the cursor row, the help
// bar, menus; a halo or a hard edge shows at once.
TEST_F(Graphics, IconsOnEveryRowColourMatchTheReviewedSheet) {
  // Uses the Default skin's colours; dropping the last entry removes the window fill, which the
  // contact sheet already shows.
  std::vector<uint32_t> rows = rowColours(skins()[0]);
  rows.pop_back();  // the window fill is the contact sheet's
  const int band = 380;
  // One 380-pixel band per row colour, so five colours give a picture 1900 pixels high.
  Picture sheet(720, band * int(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    sheet.fill(0, int(r) * band, 720, band, rows[r]);
    // Each band's icons must end inside that band, or they would spill over the next colour.
    ASSERT_LE(iconRows(sheet, 8, int(r) * band + 6, 704), int(r + 1) * band);
  }
  EXPECT_TRUE(sheet.matchesReviewed("icons_on_rows.png"));
}

// A channel list as the receiver lays it out, in one skin: framed window with a title, a table whose
// rows take both row fills and the cursor fill, with icons and text in every row, and the help bar.
void drawWindow(Picture& p, const SkinColours& c, const char* folder, int x, int y, int w, int h, int rowH,
                int rowCount) {
  // The outer window takes the window fill; the font is 24 for rows of 30 or more and 18
  // otherwise, so the full and small mock-ups use different sizes.
  p.framedBox("AppBorder/AppBorder", folder, x, y, w, h, word(c, 0, 1));
  int font = rowH >= 30 ? 24 : 18;
  p.framedBox("SmallBorder/SmallBorder", folder, x + 8, y + 8, w - 16, rowH + 4, word(c, 2, 1));
  p.text("Channel list", font, x + 16, y + 10, w - 32, rowH, 0, word(c, 2, 0));
  const struct {
    const char* number;
    const char* name;
    bool scrambled, locked, skipped;
    // Example: 0x24 sets bits 2 and 5, so that channel shows the badges of groups 3 and 6.
    int favourites;  // bit n - 1: favourite group n
  } channels[] = {
      {"1", "Alpha TV HD", false, false, false, 0x01},
      {"2", "Nordkanal", false, false, false, 0x03},
      {"3", "Kultur 3", false, false, true, 0x00},
      {"4", "Sport Plus", true, true, false, 0x80},
      {"5", "Uno Italia", false, false, false, 0x11},
      {"6", "City News", true, false, false, 0x00},
      {"7", "Cine Clásico Internacional", false, true, false, 0x24},
      {"8", "Info 24", false, false, false, 0x02},
  };
  // Row index 2 is drawn as the cursor row with its own fill and ink.
  const int cursor = 2;
  // The table starts below the title bar: 8 pixels of margin, the title row of rowH + 4 and 4 more
  // pixels.
  int tableY = y + 16 + rowH + 4, tableX = x + 8, tableW = w - 16;
  // Columns from the right: skipped, deleted, locked (30 each), then on a wide window the favourite
  // groups (116) and the scrambled mark (30); the name takes the rest after the number.
  bool wide = w >= 400;
  int numW = wide ? 64 : 36;
  // For the full window (x = 64, w = 592): tableX = 72, tableW = 576, locked = 558, favourites =
  // 442, scrambled = 412, and nameRight = 412. In the 232-wide window nameRight is 12 + 216 - 30 =
  // 198.
  int locked = tableX + tableW - 90, favourites = locked - 116, scrambled = favourites - 30;
  int nameRight = wide ? scrambled : tableX + tableW - 30;
  auto centred = [&](const char* icon, int columnX, int rowY) {
    Image* image = get(icon, "Default/");
    if (image) p.put(image, columnX + (30 - image->width) / 2, rowY + (rowH - image->height) / 2);
  };
  // The header row uses the second row fill; its icons sit in 30-pixel columns, locked, deleted
  // and skipped from left to right, on the wide window.
  p.fill(tableX, tableY, tableW, rowH, word(c, 8, 2));
  p.text("No.", font, tableX + 4, tableY, numW - 4, rowH, 0, word(c, 8, 0));
  p.text("Name", font, tableX + numW + 6, tableY, nameRight - tableX - numW - 6, rowH, 0, word(c, 8, 0));
  if (wide) {
    centred("Icons/Header_LOCKED", locked, tableY);
    centred("Icons/Header_DELETED", locked + 30, tableY);
    centred("Icons/Header_SKIPPED", locked + 60, tableY);
  } else {
    // The narrow window has only one icon column, right of the name, so only the lock header
    // shows.
    centred("Icons/Header_LOCKED", nameRight, tableY);
  }
  // At most eight rows, the number of sample channels, whatever rowCount asks for.
  for (int r = 0; r < rowCount && r < 8; ++r) {
    int ry = tableY + (r + 1) * rowH;
    bool atCursor = r == cursor;
    // Rows other than the cursor alternate: even indices take word 1, odd ones word 2 of group 8.
    uint32_t fill = atCursor ? word(c, 8, 4) : word(c, 8, r % 2 ? 2 : 1);
    uint32_t ink = atCursor ? word(c, 8, 3) : word(c, 8, 0);
    p.fill(tableX, ry, tableW, rowH, fill);
    // One-pixel separators in group 8, word 5, after the number column and at the end of the name
    // column.
    p.fill(tableX + numW, ry, 1, rowH, word(c, 8, 5));
    p.fill(nameRight, ry, 1, rowH, word(c, 8, 5));
    // Numbers are right-aligned (halign 3) in the number column.
    p.text(channels[r].number, font, tableX + 4, ry, numW - 10, rowH, 3, ink);
    p.text(channels[r].name, font, tableX + numW + 6, ry, nameRight - tableX - numW - 10, rowH, 0, ink);
    if (wide && channels[r].scrambled) centred("InfoIcons/Info_CAS", scrambled, ry);
    for (int n = 1; wide && n <= 8; ++n)
      if (channels[r].favourites >> (n - 1) & 1) {
        // Badges are 14 pixels apart from favourites + 2, so eight groups take 112 of the 116
        // pixels of the column.
        Image* badge = get("InfoIcons/Info_FAV" + std::to_string(n), "Default/");
        if (badge) p.put(badge, favourites + 2 + 14 * (n - 1), ry + (rowH - badge->height) / 2);
      }
    // A lock goes in the locked column on a wide window, or the single column after the name on a
    // narrow one.
    if (channels[r].locked) centred("Icons/Locked", wide ? locked : nameRight, ry);
    if (wide && channels[r].skipped) centred("Icons/Skipped", locked + 60, ry);
  }
  // The help bar is rowH + 14 high and ends 8 pixels above the window's bottom.
  int helpH = rowH + 14, helpY = y + h - helpH - 8;
  p.framedBox("BigBorder/BigBorder", folder, x + 8, helpY, w - 16, helpH, word(c, 1, 4));
  const struct {
    const char* button;
    const char* label;
  } help[] = {{"ButtonIcons/Button_OK", "Watch"},
              {"ButtonIcons/Button_TVRADIO", "TV/Radio"},
              {"ButtonIcons/Button_FAV", "Group"}};
  // The wide window shows three items; the narrow one shows two, and its second slot takes the
  // third item, so "TV/Radio" is left out. For w = 592 each step is 556 / 3 = 185 pixels.
  int items = wide ? 3 : 2, step = (w - 36) / items;
  for (int i = 0; i < items; ++i) {
    const auto& item = help[i == 1 && !wide ? 2 : i];
    Image* button = get(item.button, "Default/");
    if (!button) continue;
    int hx = x + 14 + i * step;
    p.put(button, hx, helpY + (helpH - button->height) / 2);
    // Labels are always drawn in size 18, in the help bar's ink, and shortened to the step left
    // after the button.
    p.text(item.label, 18, hx + button->width + 6, helpY, step - button->width - 6, helpH, 0, word(c, 1, 3));
  }
}

// The channel list of the Default skin at full size over a picture, and a smaller one in every
// skin: frames, fills, icons and text together, as a viewer sees them.
TEST_F(Graphics, WindowMockUpsMatchTheReviewedOnes) {
  Picture screen(720, 576);
  // A dim picture as the video plane would show it.
  for (int y = 0; y < 576; ++y) {
    // A vertical gradient from 40 at the top to 40 + 575 × 60 / 576 = 99 at the bottom, with green
    // 20 and blue 30 above red, always opaque.
    uint32_t v = 40 + y * 60 / 576;
    screen.fill(0, y, 720, 1, 0xFF000000u | v << 16 | (v + 20) << 8 | (v + 30));
  }
  // The full-size Default channel list: 592 by 448 at (64, 64), rows 30 high, eight rows.
  drawWindow(screen, skins()[0], "Default/", 64, 64, 592, 448, 30, 8);
  EXPECT_TRUE(screen.matchesReviewed("window_mockup.png"));

  // Three rows of up to three small windows, 240 apart across and 250 down, each 232 by 242 with
  // rows 22 high and six rows.
  Picture all(720, 3 * 250);
  all.fill(0, 0, 720, 750, 0xFF303840);
  for (size_t s = 0; s < skins().size(); ++s)
    drawWindow(all, skins()[s], kSkinFolders[s], int(s % 3) * 240 + 4, int(s / 3) * 250 + 4, 232, 242, 22, 6);
  EXPECT_TRUE(all.matchesReviewed("window_mockup_skins.png"));
}

}  // namespace
