#pragma once
// The theme: the one ThemeManager that every look draws with. It holds the three fonts, the colour
// table of the chosen skin and every image of the graphics archive, all loaded once when it is built
// (during start-up); drawing never touches an archive. A missing image leaves its slot null, and the
// looks then draw their image-free variant.
#include <cstdint>

#include "gui/theme/colours.h"
#include "gui/theme/theme_paths.h"
#include "runtime/object.h"

struct Font;
struct Image;

constexpr const char* kGraphicsArchive = "data/graphics.zip";
constexpr const char* kSkinColoursTable = "skin/Colors";  // in the resource archive

enum ThemeFont : int32_t { kFontBig = 0, kFontNormal = 1, kFontSmall = 2 };
constexpr int32_t kThemeFonts = 3;

struct FrameSet {
  Image* pieces[kFramePieces] = {};  // TL, T, TR, L, R, BL, B, BR
};

class ThemeManager : public Object {
 public:
  ORB_CLASS(ThemeManager, 79, Object)
  // `argument` points to the configured skin index (int32_t).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // closes the fonts and frees every image

  Font* fonts[kThemeFonts] = {};
  uint32_t colours[kThemeColours] = {};
  FrameSet frames[kFrameKinds];
  FrameSet promptFrames[kPromptKinds];
  Image* barPieces[kBarPieces] = {};
  Image* digits[kDigitImages] = {};
  Image* icons[kIconSlots] = {};
  int32_t skin = -1;
  // Skins whose folder holds every frame piece (frames have no fall-back); skin 0 always counts.
  bool selectable[kSkinCount] = {};
};

// The singleton, built on the first call with the skin index of the configuration.
ThemeManager* themeGet();
// Builds the singleton, if there is none yet, with the given configured skin index (start-up and
// tests); returns it.
ThemeManager* themeStart(int32_t configuredSkin);
// The singleton if it exists (never builds it).
ThemeManager* themePeek();
// Destroys the singleton (shut-down, tests).
void themeShutdown();

// The accessors below build the theme on first use (themeGet); the pointers they give are null only
// when it cannot be built.

// 0 BIG (36), 1 NORMAL (24), 2 SMALL (18); any other index NORMAL. A font that is not open is opened.
Font* themeFont(int32_t index);
// The index of a font by its pixel size: 18 -> 2, 36 -> 0, anything else (null too) -> 1.
int32_t themeFontClass(const Font* font);
// The six colours of a group 0..8; null for another group.
const uint32_t* themeColours(int32_t group);
// One word of a group; opaque black for a group or word out of range.
uint32_t themeColour(int32_t group, int32_t word);
uint32_t themePromptColour(int32_t kind);  // opaque black for another kind
// The fixed fills of a prompt without frame images: kind 0 red, 1 green, 2 blue, else black.
uint32_t themePromptFallback(int32_t kind);
// The frame sets (null for a kind out of range); pieces may be null.
const FrameSet* themeFrame(int32_t kind);
const FrameSet* themePromptFrame(int32_t kind);
Image* const* themeBarPieces();    // kBarPieces slots
Image* const* themeDigitImages();  // kDigitImages slots
// The image of icon id 1..166; null for other ids and for icons that could not be loaded.
Image* themeIcon(int32_t id);
// The skin index in use (-1 without a theme).
int32_t themeSkin();

// Chooses the skin: refused (0) for the current index, a negative index, 9 or more, or a skin whose
// folder lacks frame pieces. While no skin is set the index becomes the skin; then the colours of
// the skin in use are read from "skin/Colors" of the resource archive (kept as they were when the
// table or its record is missing). 1 otherwise. The skin of a running system stays the first one
// chosen; the images are never reloaded.
int themeSetSkin(int32_t index);
