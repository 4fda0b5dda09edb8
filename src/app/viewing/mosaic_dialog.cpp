#include "app/viewing/mosaic_dialog.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/osd/osd_manager.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "devices/decoder/video_live.h"
#include "graphics/draw/gc.h"
#include "graphics/images/image_new.h"
#include "graphics/screen/fb.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "runtime/pool.h"
#include "runtime/process.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int32_t kX = 64, kY = 48, kWidth = 592, kHeight = 480, kColumns = 3, kGap = 8;
constexpr int32_t kCellWidth = (kWidth - (kColumns + 1) * kGap) / kColumns;
constexpr int32_t kCellHeight = (kHeight - (kColumns + 1) * kGap) / kColumns;
constexpr uint32_t kNoPicture = 0xFF000000u;
constexpr int32_t kStepMs = 50, kChangeMs = 5000, kStartMs = 3000, kFrameMs = 2000;

Rect cellRect(Rect r, int32_t cell) {
  return {r.x + kGap + cell % kColumns * (kCellWidth + kGap), r.y + kGap + cell / kColumns * (kCellHeight + kGap),
          kCellWidth, kCellHeight};
}

}  // namespace

// What the window and its task share.
struct MosaicRun {
  std::mutex lock;  // guards the frames, taken, rounds and ended
  std::condition_variable endedChanged;
  std::atomic<bool> stop{false};
  bool ended = true;  // until a task runs
  int32_t mode = 0, cells = 0, rounds = 0;
  uint32_t channels[kMosaicCells] = {};
  std::vector<uint32_t> frames[kMosaicCells];  // the cells' pictures as the task took them
  bool taken[kMosaicCells] = {};
  uint32_t window = kNoSerial;
};

namespace {

MosaicDialog* g_open = nullptr;

// Sleeps up to `ms` in short steps; false when the mosaic is to stop.
bool pause(MosaicRun& run, int32_t ms) {
  for (int32_t waited = 0; waited < ms; waited += kStepMs) {
    if (run.stop) return false;
    process_sleep(kStepMs);
  }
  return !run.stop;
}

// The main video decoder shows pictures of the PID, two at least since it started on it.
bool showsPictures(int pid) {
  const VideoLiveStats s = video_liveStats(0);
  return s.started && s.pid == pid && s.shown >= 2;
}

// The picture on the video plane, scaled down to the cell's size and handed to the window.
void take(MosaicRun& run, int32_t cell) {
  const uint32_t* plane = fb_videoPlane();
  if (!plane) return;
  std::vector<uint32_t> frame(size_t(kCellWidth) * kCellHeight);
  for (int32_t y = 0; y < kCellHeight; ++y)
    for (int32_t x = 0; x < kCellWidth; ++x)
      frame[size_t(y) * kCellWidth + x] =
          plane[(y * kDesktopHeight / kCellHeight) * kDesktopWidth + x * kDesktopWidth / kCellWidth] | 0xFF000000u;
  std::lock_guard guard(run.lock);
  run.frames[cell].swap(frame);
  run.taken[cell] = true;
}

void redraw(MosaicRun& run) {
  GuiLockGuard lock;
  if (run.stop) return;
  if (auto* d = live_findAs<MosaicDialog>(run.window)) widgetRedraw(d);
}

// appMosaic: each cell's channel on air in turn, its picture taken once it runs.
void mosaicTask(void* argument) {
  auto* held = static_cast<std::shared_ptr<MosaicRun>*>(argument);
  std::shared_ptr<MosaicRun> run = *held;
  delete held;
  while (!run->stop) {
    for (int32_t cell = 0; cell < run->cells && !run->stop; ++cell) {
      RecordRef<Channel> c = channelById(run->channels[cell]);
      // A channel without a picture (sound only) keeps its cell empty.
      if (!c || c->videoPid == 0 || !tvSelectChannel(c.get(), kTvMain, run->mode, false)) continue;
      // The change runs on the tuner task; waiting for it here rather than in the call lets a closing
      // window stop this task at once (a key never waits for a tuning).
      for (int32_t waited = 0; waited < kChangeMs && tvChanging(); waited += kStepMs)
        if (!pause(*run, kStepMs)) break;
      // The picture is taken once the decoder shows the channel's own pictures (a couple of them, so
      // that the plane holds no longer the still between channels or the channel before).
      bool shown = false;
      if (fb_videoPlane()) {
        for (int32_t waited = 0; waited < kStartMs && !avControl()->avVideoStarted(0); waited += kStepMs)
          if (!pause(*run, kStepMs)) break;
        // (Without a live decoder at work there are no pictures to wait for.)
        if (video_liveStats(0).started)
          for (int32_t waited = 0; waited < kFrameMs && !(shown = showsPictures(c->videoPid)); waited += kStepMs)
            if (!pause(*run, kStepMs)) break;
      }
      if (run->stop) break;
      if (shown) take(*run, cell);
      redraw(*run);
    }
    {
      std::lock_guard guard(run->lock);
      ++run->rounds;
    }
    // A single channel stays on air: its picture is taken once.
    if (run->cells <= 1) pause(*run, INT32_MAX);
  }
  {
    std::lock_guard guard(run->lock);
    run->ended = true;
  }
  run->endedChanged.notify_all();
  process_exit();
}

// Stops the task and waits for its end, the toolkit lock set aside meanwhile.
void stopTask(MosaicRun& run) {
  run.stop = true;
  guiLockSuspend();
  {
    std::unique_lock wait(run.lock);
    run.endedChanged.wait(wait, [&] { return run.ended; });
  }
  guiLockResume();
}

// The cells' channels were noted when the mosaic began (the task changes the list's position since).
RecordRef<Channel> cellChannel(const MosaicDialog* d, int32_t cell) {
  return d->run && cell >= 0 && cell < d->cells ? channelById(d->run->channels[cell]) : RecordRef<Channel>{};
}

void close(OSDManager* m, bool choose) {
  MosaicDialog* d = g_open;
  if (!d) return osdLeaveToViewing(m);
  g_open = nullptr;
  if (d->run) stopTask(*d->run);
  RecordRef<Channel> chosen = choose ? cellChannel(d, d->cursor) : channelById(d->original);
  widgetDestroy(d);
  osdLeaveToViewing(m);
  if (chosen) osdTune(m, chosen.get());
}

int mosaicKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<MosaicDialog*>(self);
  if (event->kind != kEventKey) return containerHandleEvent(self, event);
  if (event->p[1] != kKeyPressed) return 1;
  const intptr_t key = event->p[0];
  int32_t cursor = d->cursor;
  if (key == kKeyMosaic || key == kKeyOk) return close(appGetOSDManager(), true), 1;
  if (isExitKey(key)) return close(appGetOSDManager(), false), 1;
  if (isLeftKey(key)) cursor--;
  if (isRightKey(key)) cursor++;
  if (isUpKey(key)) cursor -= kColumns;
  if (isDownKey(key)) cursor += kColumns;
  if (cursor >= 0 && cursor < d->cells && cursor != d->cursor) {
    d->cursor = cursor;
    widgetRedraw(d);
  }
  return 1;
}

}  // namespace

int MosaicDialog::classInit(Object* self, void* argument) {
  (void)argument;
  AppWindowRecord record{kWidth, kHeight, 0};
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<MosaicDialog*>(self);
  d->handleEvent = mosaicKeys;
  widgetSetBounds(d, kX, kY, kWidth, kHeight);
  // The page of nine that holds the channel on air, its cell chosen.
  const int mode = tvMode();
  const int32_t n = tvListSize(mode), at = std::max(0, tvPosition(mode));
  d->first = at / kMosaicCells * kMosaicCells;
  d->cells = std::clamp(n - d->first, 0, kMosaicCells);
  d->cursor = std::min(at - d->first, std::max(0, d->cells - 1));
  RecordRef<Channel> on = tvCurrentChannel();
  d->original = on ? on->serial : 0;
  d->run = std::make_shared<MosaicRun>();
  d->run->mode = mode;
  d->run->cells = d->cells;
  d->run->window = d->serial;
  for (int32_t cell = 0; cell < d->cells; ++cell) {
    RecordRef<Channel> c = tvListAt(mode, d->first + cell);
    d->run->channels[cell] = c ? c->serial : 0;
    d->pictures[cell] = image_new(kCellWidth, kCellHeight, POOL_IMAGE);
  }
  return 1;
}

void MosaicDialog::classDestroy(Object* self) {
  auto* d = static_cast<MosaicDialog*>(self);
  // Closed by its keys, the task has ended already (close waits for it); destroyed otherwise (the
  // desktop going at shutdown) the task is stopped here, so it never tunes after the receiver went.
  // The record goes with the last of the two that hold it.
  if (d->run) stopTask(*d->run);
  if (g_open == d) g_open = nullptr;
  for (Image*& picture : d->pictures) image_free(picture), picture = nullptr;
  d->run.reset();
}

int MosaicDialog::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(3, 1));
  GcFontScope font(gc, themeFont(kFontSmall));
  for (int32_t cell = 0; cell < kMosaicCells; ++cell) {
    const Rect c = cellRect(r, cell);
    // A cell shows its channel's picture once taken, black until then (and for sound only).
    gc_fillRect(gc, c.x, c.y, c.width, c.height, kNoPicture);
    // The task's frame is copied in under the record's mutex and drawn without it.
    bool taken = false;
    if (run && cell < cells && pictures[cell] && pictures[cell]->surface) {
      std::lock_guard guard(run->lock);
      taken = run->taken[cell];
      if (taken) std::copy(run->frames[cell].begin(), run->frames[cell].end(), pictures[cell]->surface->pixels);
    }
    if (taken) gc_drawImage(gc, pictures[cell], c.x, c.y);
    if (cell == cursor) drawFocusRing(gc, c, themeColour(2, 0));
    if (RecordRef<Channel> ch = cellChannel(this, cell)) {
      const Rect foot{c.x, c.y + c.height - 30, c.width, 30};
      gc_fillRect(gc, foot.x, foot.y, foot.width, foot.height, cell == cursor ? themeColour(2, 4) : themeColour(3, 1));
      drawText(gc, std::u16string(ch->name.begin(), ch->name.end()).c_str(),
               Rect{foot.x + 6, foot.y, foot.width - 12, foot.height}, kAlignStart, kAlignCentre,
               cell == cursor ? themeColour(2, 0) : themeColour(3, 0));
    }
  }
  return 1;
}

std::string MosaicDialog::shownText() const {
  RecordRef<Channel> ch = cellChannel(this, cursor);
  return "mosaic " + std::to_string(cursor) + ": " + (ch ? wstr_toUtf8String(ch->name.c_str()) : std::string());
}

bool mosaicOpen(OSDManager*) {
  if (g_open) return true;
  MosaicDialog* d = object_create<MosaicDialog>();
  if (!d) return false;
  auto* held = new std::shared_ptr<MosaicRun>(d->run);
  d->run->ended = false;  // no task yet: the record is the window's alone
  if (process_create(mosaicTask, held, 0, 8192, "appMosaic") < 0) {
    delete held;
    std::lock_guard guard(d->run->lock);
    d->run->ended = true;  // no task: nothing to wait for
  }
  g_open = d;
  desktopShowAndFocus(desktopGet(), d);
  return true;
}

void mosaicEnd(OSDManager* m) { close(m, true); }
void mosaicClose(OSDManager* m) { close(m, false); }

MosaicDialog* mosaicOpened() { return g_open; }

int32_t mosaicPictures(const MosaicDialog* d) {
  if (!d || !d->run) return 0;
  std::lock_guard guard(d->run->lock);
  return int32_t(std::count(d->run->taken, d->run->taken + kMosaicCells, true));
}

int32_t mosaicRounds(const MosaicDialog* d) {
  if (!d || !d->run) return 0;
  std::lock_guard guard(d->run->lock);
  return d->run->rounds;
}
