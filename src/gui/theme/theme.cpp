/*
 * Builds and holds the single ThemeManager. On creation it marks which skins have complete frame
 * sets, picks the configured skin or the default one, and loads that skin's colours from the skin
 * table. It then opens the fonts, decodes every image from the graphics archive and clears the
 * screen. Most accessors go through themeGet, which creates the theme lazily from the
 * configuration, so their first call can trigger that whole start-up. Images are read once, and
 * once a skin is set themeSetSkin cannot change which skin's colours are read.
 */
#include "gui/theme/theme.h"

#include <cstring>

#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "gui/core/widget.h"
#include "gui/theme/image_directory.h"
#include "gui/theme/theme_colour.h"
#include "store/config/config.h"

namespace {

// Set by themeStart and reset by themeShutdown before the object is deleted.
ThemeManager* g_theme = nullptr;

struct FontSpec {
  const char* name;
  int32_t size;
};
// Indexed by ThemeFont. The sizes here are the ones themeFontClass maps back, so 36 gives kFontBig
// and 18 gives kFontSmall.
constexpr FontSpec kFonts[kThemeFonts] = {{"BIG_FONT_PFR", 36}, {"NORMAL_FONT_PFR", 24}, {"SMALL_FONT_PFR", 18}};

// The OSD is cleared with this colour once the theme is built; its alpha of 0 makes it the key.
constexpr uint32_t kStartFill = 0x406080;

// True only when every frame kind and every prompt kind has all its pieces in this skin's folder;
// it returns at the first missing path.
bool hasAllFramePieces(const ImageDirectory& dir, int32_t skin) {
  for (int32_t piece = 0; piece < kFramePieces; piece++) {
    for (int32_t kind = 0; kind < kFrameKinds; kind++)
      if (!dir.has(themeFramePath(skin, kind, piece))) return false;
    for (int32_t kind = 0; kind < kPromptKinds; kind++)
      if (!dir.has(themePromptFramePath(skin, kind, piece))) return false;
  }
  return true;
}

// Loads the image of `pathOf(skin)`; images that have a fall-back try the default skin once more.
template <typename PathOf>
Image* loadImage(const ImageDirectory& dir, int32_t skin, bool fallBack, PathOf pathOf) {
  Image* image = dir.decode(pathOf(skin));
  // The skin > 0 test avoids a second, identical decode when skin 0 itself failed. Example: if
  // skin 2 has no Mute icon (id 9), Default/Icons/Mute.png is decoded instead.
  if (!image && fallBack && skin > 0) image = dir.decode(pathOf(0));
  return image;
}

// Reads t->skin, so it must run after the skin is set. Frames take no fall-back because only skins
// with a full frame set are selectable, while bars, digits and icons may come from the default
// folder.
void loadImages(ThemeManager* t, const ImageDirectory& dir) {
  const int32_t s = t->skin;
  for (int32_t kind = 0; kind < kFrameKinds; kind++)
    for (int32_t p = 0; p < kFramePieces; p++)
      t->frames[kind].pieces[p] = loadImage(dir, s, false, [&](int32_t k) { return themeFramePath(k, kind, p); });
  for (int32_t kind = 0; kind < kPromptKinds; kind++)
    for (int32_t p = 0; p < kFramePieces; p++)
      t->promptFrames[kind].pieces[p] =
          loadImage(dir, s, false, [&](int32_t k) { return themePromptFramePath(k, kind, p); });
  for (int32_t p = 0; p < kBarPieces; p++)
    t->barPieces[p] = loadImage(dir, s, true, [&](int32_t k) { return themeBarPath(k, p); });
  for (int32_t d = 0; d < kDigitImages; d++)
    t->digits[d] = loadImage(dir, s, true, [&](int32_t k) { return themeDigitPath(k, d); });
  for (int32_t id = kFirstIcon; id <= kLastIcon; id++)
    t->icons[id] = loadImage(dir, s, true, [&](int32_t k) { return themeIconPath(k, id); });
}

// Nulling each slot leaves no freed pointer behind for a later read.
void freeImages(Image** slots, int32_t count) {
  for (int32_t i = 0; i < count; i++) {
    image_free(slots[i]);
    slots[i] = nullptr;
  }
}

int setSkin(ThemeManager* t, int32_t index) {
  // Refuses without touching the colours. Because skin starts at -1, the first valid, selectable
  // index is always accepted.
  if (!t || index == t->skin || index < 0 || index >= kSkinCount || !t->selectable[index]) return 0;
  // Only the first accepted index is stored; later calls reload the colours of the stored skin,
  // not of `index`.
  if (t->skin == -1) t->skin = index;
  // A failed load is ignored, so the colours stay as they were, which on the first call are the
  // defaults copied in classInit.
  themeColorLoad(t->skin, t->colours);
  return 1;
}

void clearScreen() {
  GraphicsContext* gc = gc_newScreen();
  if (!gc) return;
  const GcRect screen = gc_getClip(gc);
  gc_fillRect(gc, screen.x, screen.y, screen.width, screen.height, kStartFill);
  gc_flush(gc, screen.x, screen.y, screen.width, screen.height);
  gc_free(gc);
}

}  // namespace

int ThemeManager::classInit(Object* self, void* argument) {
  auto* t = static_cast<ThemeManager*>(self);
  // A null argument means skin 0.
  const int32_t configured = argument ? *static_cast<const int32_t*>(argument) : 0;
  // The defaults go in first, so a skin without a colour record still has a full table.
  std::memcpy(t->colours, kDefaultThemeColours, sizeof(t->colours));
  {
    const ImageDirectory dir(kGraphicsArchive);
    // Frames have no fall-back, so only a skin with every frame piece of its own can be chosen; the
    // default skin is always there to fall back to.
    t->selectable[0] = true;
    for (int32_t skin = 1; skin < kSkinCount; skin++) t->selectable[skin] = hasAllFramePieces(dir, skin);
    // Example: a configured 4 whose folder lacks a frame piece is refused, so skin 0 is used; an
    // index outside 0..8 falls back the same way.
    if (!setSkin(t, configured)) setSkin(t, 0);
    // A font that fails to open stays null, and themeFont retries it on use.
    for (int32_t i = 0; i < kThemeFonts; i++) t->fonts[i] = font_open(kFonts[i].name, kFonts[i].size, nullptr);
    loadImages(t, dir);
  }
  // The image directory's block has ended by here, so only the screen is touched.
  clearScreen();
  return 1;
}

void ThemeManager::classDestroy(Object* self) {
  auto* t = static_cast<ThemeManager*>(self);
  for (Font*& font : t->fonts) {
    font_release(font);
    font = nullptr;
  }
  for (FrameSet& set : t->frames) freeImages(set.pieces, kFramePieces);
  for (FrameSet& set : t->promptFrames) freeImages(set.pieces, kFramePieces);
  freeImages(t->barPieces, kBarPieces);
  freeImages(t->digits, kDigitImages);
  freeImages(t->icons, kIconSlots);
}

ThemeManager* themeStart(int32_t configuredSkin) {
  // A second call keeps the existing theme and ignores configuredSkin. The local's address is
  // passed as classInit's argument.
  if (!g_theme) g_theme = object_create<ThemeManager>(&configuredSkin);
  // Widgets then get the normal font through themeFont, which reopens it if needed.
  if (g_theme) widgetSetContextFontSource([] { return themeFont(kFontNormal); });
  return g_theme;
}

ThemeManager* themeGet() {
  if (g_theme) return g_theme;
  int32_t configured = 0;
  // Without a configuration, skin 0 is used.
  if (RecordRef<Configuration> config = configGet()) configured = config->colourTheme;
  return themeStart(configured);
}

ThemeManager* themePeek() { return g_theme; }

void themeShutdown() {
  ThemeManager* t = g_theme;
  g_theme = nullptr;
  // The font source is removed before the object is deleted, so widgets no longer reach this
  // theme's fonts. A later themeGet builds a fresh theme.
  widgetSetContextFontSource(nullptr);
  object_delete(t);
}

Font* themeFont(int32_t index) {
  ThemeManager* t = themeGet();
  // The index is clamped before it is used as an array index, so -1 and 3 both give the normal
  // font.
  if (index < 0 || index >= kThemeFonts) index = kFontNormal;
  if (!t) return nullptr;
  if (!t->fonts[index]) t->fonts[index] = font_open(kFonts[index].name, kFonts[index].size, nullptr);
  return t->fonts[index];
}

int32_t themeFontClass(const Font* font) {
  const int32_t size = font ? font->requestedSize : 0;
  // Example: a font requested at 24, or at 20, is classed as normal.
  return size == 18 ? kFontSmall : size == 36 ? kFontBig : kFontNormal;
}

const uint32_t* themeColours(int32_t group) {
  ThemeManager* t = themeGet();
  if (!t || group < 0 || group >= kColourGroups) return nullptr;
  // Group g starts at word g * kColoursPerGroup of the flat table.
  return t->colours + group * kColoursPerGroup;
}

uint32_t themeColour(int32_t group, int32_t word) {
  const uint32_t* colours = themeColours(group);
  return colours && word >= 0 && word < kColoursPerGroup ? colours[word] : 0xFF000000;
}

uint32_t themePromptColour(int32_t kind) {
  ThemeManager* t = themeGet();
  if (!t || kind < 0 || kind >= kPromptKinds) return 0xFF000000;
  // The prompt colours follow the last group in the same table, one word per kind.
  return t->colours[kColourGroups * kColoursPerGroup + kind];
}

uint32_t themePromptFallback(int32_t kind) {
  constexpr uint32_t kFills[kPromptKinds] = {0xFFA0200F, 0xFF20A00F, 0xFF0F20A0};
  return kind >= 0 && kind < kPromptKinds ? kFills[kind] : 0xFF000000;
}

const FrameSet* themeFrame(int32_t kind) {
  ThemeManager* t = themeGet();
  return t && kind >= 0 && kind < kFrameKinds ? &t->frames[kind] : nullptr;
}

const FrameSet* themePromptFrame(int32_t kind) {
  ThemeManager* t = themeGet();
  return t && kind >= 0 && kind < kPromptKinds ? &t->promptFrames[kind] : nullptr;
}

Image* const* themeBarPieces() {
  ThemeManager* t = themeGet();
  return t ? t->barPieces : nullptr;
}

Image* const* themeDigitImages() {
  ThemeManager* t = themeGet();
  return t ? t->digits : nullptr;
}

Image* themeIcon(int32_t id) {
  ThemeManager* t = themeGet();
  // Slot 0 is never loaded, so valid ids start at kFirstIcon.
  return t && id >= kFirstIcon && id <= kLastIcon ? t->icons[id] : nullptr;
}

// Reads the global directly and never builds the theme.
int32_t themeSkin() { return g_theme ? g_theme->skin : -1; }

int themeSetSkin(int32_t index) { return setSkin(themeGet(), index); }
