#include "app/viewing/ttx_window.h"

#include <cstring>

#include "app/osd/osd_manager.h"
#include "app/viewing/ttx_state.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/fonts/font.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/rect.h"

namespace {

constexpr int32_t kPageWidth = kTtxColumns * kTtxCellWidth, kPageHeight = kTtxRows * kTtxCellHeight;
constexpr int32_t kPageX = (kDesktopWidth - kPageWidth) / 2, kPageY = (kDesktopHeight - kPageHeight) / 2;
constexpr int32_t kFontSize = 18;

TeletextWindow* g_window = nullptr;

uint32_t colourOf(uint8_t c) { return colour_fromRgba(c & 1 ? 0xFF : 0, c & 2 ? 0xFF : 0, c & 4 ? 0xFF : 0, 0xFF); }

int32_t stateOf(const TeletextWindow* w) { return w->subtitles ? OSD_STATE_TTX_SUBTITLE : OSD_STATE_TELETEXT; }

// Teletext was stopped beneath the screen (a channel change, standby): nothing stale stays shown, the
// screen goes once its tick has returned, and the teletext state ends (on a receiver that is on).
void endedBeneath(TeletextWindow* w) {
  ticksStop(w);
  if (widgetIsShown(w)) widgetHide(w);
  if (w != g_window) return;
  g_window = nullptr;
  EventPayload p;
  p.word[0] = reinterpret_cast<intptr_t>(w);
  eventPost(nullptr, kEventDestroyWindow, &p);
  OSDManager* m = osdManagerPeek();
  if (!m) return;
  if (auto* ttx = object_as<TTXOSDState>(m->states[OSD_STATE_TELETEXT]); ttx && !w->subtitles) ttxReset(ttx->page);
  if (m->stateId == stateOf(w)) osdLeaveToViewing(m);
}

// Redraws when the shown page changed (or, with flashing cells, the phase).
void refresh(TeletextWindow* w) {
  // Teletext shows only in the teletext state of a receiver that is on; a standby or another way out
  // of the state that left the decoder running stops it here.
  OSDManager* m = osdManagerPeek();
  const bool wanted = !m || (m->stateId == stateOf(w) && osdReceiverOn());
  if (!wanted && teletextRunning()) avControl()->avTeletextStop();
  w->view = teletextView();
  if (!w->view.running) return endedBeneath(w);
  TtxPageData next = w->view.page;
  if (w->subtitles)
    next.control |= kTtxSubtitle;  // only the boxes show, whatever the page says
  else
    ttxComposeHeader(next, w->view.found, w->view.rolling, w->label);
  bool flashing = false;
  for (const auto& row : next.text)
    for (uint8_t c : row) flashing |= (c & 0x7F) == 0x08;
  if (flashing) w->flashOn = !w->flashOn;
  if (!flashing && std::memcmp(&next, &w->shown, sizeof next) == 0) return;
  w->shown = next;
  widgetRedraw(w);
}

int ttxEvents(EventListener* self, const UiEvent* event) {
  if (event->kind == kEventTick) {
    refresh(static_cast<TeletextWindow*>(self));
    return 1;
  }
  // Keys are the teletext state's.
  if (event->kind == kEventKey) return 0;
  return containerHandleEvent(self, event);
}

void drawMosaic(GraphicsContext* gc, const TtxCell& cell, int32_t x, int32_t y, int32_t height, uint32_t ink) {
  // Two columns of three blocks; separated blocks keep a gap at their right and bottom.
  const int32_t widths[2] = {kTtxCellWidth / 2, kTtxCellWidth - kTtxCellWidth / 2};
  const int32_t third = height / 3, heights[3] = {third, height - 2 * third, third};
  const int32_t gap = cell.flags & kTtxCellSeparated ? 2 : 0;
  int32_t top = y;
  for (int r = 0; r < 3; ++r) {
    int32_t left = x;
    for (int c = 0; c < 2; ++c) {
      if (cell.mosaic & (1 << (r * 2 + c))) gc_fillRect(gc, left, top, widths[c] - gap, heights[r] - gap, ink);
      left += widths[c];
    }
    top += heights[r];
  }
}

// A double-height character: drawn at its size off screen and copied with every line doubled.
void drawTall(GraphicsContext* gc, Font* font, const TtxCell& cell, int32_t x, int32_t y, bool lower) {
  GraphicsContext* off = gc_newOffscreen(kTtxCellWidth, kTtxCellHeight);
  if (!off) return;
  gc_setFont(off, font);
  gc_fillRect(off, 0, 0, kTtxCellWidth, kTtxCellHeight, colourOf(cell.background));
  const int32_t advance = font_wideTextWidthN(font, &cell.glyph, 1);
  gc_drawWideTextN(off, &cell.glyph, 1, (kTtxCellWidth - advance) / 2, font_baselineOffset(font),
                   colourOf(cell.foreground));
  const int32_t from = lower ? kTtxCellHeight / 2 : 0;
  for (int32_t line = 0; line < kTtxCellHeight; ++line)
    gc_copyArea(off, 0, from + line / 2, kTtxCellWidth, 1, gc, x, y + line);
  fb_freeSurface(off->surface);
  gc_free(off);
}

void drawBackground(GraphicsContext* gc, const TtxCell& cell, int32_t x, int32_t y) {
  if (cell.flags & kTtxCellTransparent)
    gc_clearRect(gc, x, y, kTtxCellWidth, kTtxCellHeight);
  else
    gc_fillRect(gc, x, y, kTtxCellWidth, kTtxCellHeight, colourOf(cell.background));
}

// After every background, so that a glyph wider than its cell is not cut by its neighbour's.
void drawForeground(GraphicsContext* gc, Font* font, const TtxCell& cell, int32_t x, int32_t y, bool flashOn) {
  if ((cell.flags & kTtxCellTransparent) || ((cell.flags & kTtxCellFlash) && !flashOn)) return;
  const uint32_t ink = colourOf(cell.foreground);
  const bool tall = cell.flags & (kTtxCellUpper | kTtxCellLower);
  if (cell.flags & kTtxCellMosaic) {
    // A double-height mosaic is one mosaic over both rows: each row shows its half.
    if (!tall) return drawMosaic(gc, cell, x, y, kTtxCellHeight, ink);
    const int32_t shift = cell.flags & kTtxCellLower ? kTtxCellHeight : 0;
    const GcRect saved = gc_getClip(gc);
    const Rect cellClip =
        rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, Rect{x, y, kTtxCellWidth, kTtxCellHeight});
    if (rectIsEmpty(cellClip)) return;
    gc_setClip(gc, cellClip.x, cellClip.y, cellClip.width, cellClip.height);
    drawMosaic(gc, cell, x, y - shift, 2 * kTtxCellHeight, ink);
    gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
    return;
  }
  if (cell.glyph == u' ' || !font) return;
  // The two characters of the English set the font lacks: the double bar drawn, the long dash near.
  if (cell.glyph == u'‖') {
    for (int32_t bar : {kTtxCellWidth / 2 - 3, kTtxCellWidth / 2 + 1})
      gc_fillRect(gc, x + bar, y + 2, 2, kTtxCellHeight - 4, ink);
    return;
  }
  if (cell.glyph == u'―') {
    TtxCell dash = cell;
    dash.glyph = u'—';
    return drawForeground(gc, font, dash, x, y, flashOn);
  }
  if (tall) return drawTall(gc, font, cell, x, y, cell.flags & kTtxCellLower);
  const int32_t advance = font_wideTextWidthN(font, &cell.glyph, 1);
  gc_drawWideTextN(gc, &cell.glyph, 1, x + (kTtxCellWidth - advance) / 2, y + font_baselineOffset(font), ink);
}

}  // namespace

int TeletextWindow::classInit(Object* self, void*) {
  HandleEvent handler = ttxEvents;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* w = static_cast<TeletextWindow*>(self);
  widgetSetBounds(w, 0, 0, kDesktopWidth, kDesktopHeight);
  ttxBlankPage(w->shown, 0);
  return 1;
}

void TeletextWindow::classDestroy(Object* self) { ticksStop(static_cast<TeletextWindow*>(self)); }

int TeletextWindow::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  // Subtitles lie over the picture; pages hide it.
  if (subtitles)
    gc_clearRect(gc, r.x, r.y, r.width, r.height);
  else
    gc_fillRect(gc, r.x, r.y, r.width, r.height, colourOf(kTtxBlack));
  Font* font = font_open("default", kFontSize, nullptr);  // without it the blocks and colours still show
  TtxScreen screen;
  ttxLayout(shown, screen);
  for (int pass = 0; pass < 2; ++pass)
    for (int row = 0; row < kTtxRows; ++row)
      for (int c = 0; c < kTtxColumns; ++c) {
        const int32_t x = r.x + kPageX + c * kTtxCellWidth, y = r.y + kPageY + row * kTtxCellHeight;
        if (pass == 0)
          drawBackground(gc, screen.cells[row][c], x, y);
        else
          drawForeground(gc, font, screen.cells[row][c], x, y, flashOn);
      }
  if (font) font_release(font);
  return 1;
}

std::string TeletextWindow::shownText() const {
  const std::string what = subtitles ? "subtitles " + std::to_string(view.requested) : std::string(label);
  return what + (view.found ? " shown" : " searching");
}

bool ttxWindowOpen(bool subtitles) {
  if (g_window && g_window->subtitles != subtitles) ttxWindowClose();
  if (!g_window) {
    auto* w = object_create<TeletextWindow>();
    if (!w) return false;
    w->subtitles = subtitles;
    widgetSetVisible(w, 0);
    containerAttach(desktopGet(), w);
    g_window = w;
  }
  refresh(g_window);
  widgetShow(g_window);
  ticksStartEvery(g_window, kTtxTickMs);
  return true;
}

void ttxWindowClose() {
  if (TeletextWindow* w = g_window) {
    g_window = nullptr;
    widgetDestroy(w);
  }
}

TeletextWindow* ttxWindow() { return g_window; }

void ttxWindowSetLabel(const char* label) {
  if (!g_window) return;
  std::strncpy(g_window->label, label ? label : "", sizeof g_window->label - 1);
  refresh(g_window);
}
