/*
 * Shows the start-up loading screen: a title and version drawn once, and a task that paints a
 * square every 100 ms in darkening colours while counting on the front panel until it is stopped.
 * g_loading asks the task to keep running, and g_task holds its index until it has ended.
 * g_started lets loading_stop act only once per show. loading_readShift moves the square up by 32
 * pixels according to one byte of the stored configuration file.
 */
#include "app/system/loading_screen.h"

#include <atomic>
#include <cstdio>

#include "app/system/system_fonts.h"
#include "devices/panel/front_panel.h"
#include "graphics/draw/gc.h"
#include "graphics/files/file.h"
#include "runtime/process.h"

namespace {

std::atomic<int32_t> g_shift{0};
std::atomic<bool> g_loading{false};
std::atomic<int> g_task{-1};
std::atomic<bool> g_started{false};

void loadingTask(void*) {
  GraphicsContext* gc = gc_newScreen();
  uint32_t colour = kLoadingFirstColour;
  int counter = 0;
  // The flag is checked before every square, so at most one square follows the stop request.
  while (g_loading.load()) {
    int32_t y = kLoadingSquareY - g_shift.load();
    gc_fillRect(gc, kLoadingSquareX, y, kLoadingSquareSize, kLoadingSquareSize, colour);
    gc_flush(gc, kLoadingSquareX, y, kLoadingSquareSize, kLoadingSquareSize);
    char text[16];
    std::snprintf(text, sizeof(text), "LOADING %d", counter);
    fp_showText(text);
    // The count on the panel runs from 0 to 15, then starts again.
    counter = (counter + 1) % 16;
    colour = loading_nextColour(colour);
    process_sleep(100);
  }
  gc_free(gc);
  fp_showText("");
  // Cleared before the task exits, so the waiting loop in loading_stop can finish.
  g_task = -1;
  process_exit();
}

}  // namespace

uint32_t loading_nextColour(uint32_t colour) {
  // Each step takes 0x111111 off: 0xFF222222 becomes 0xFF111111, then 0xFF000000, which goes back
  // to the first colour.
  return colour <= 0xFF000000 ? kLoadingFirstColour : colour - 0x00111111;
}

void loading_readShift() {
  int32_t handle = file_open("/data/Configuration.dat", kFileBinary, nullptr);
  if (handle < 0) return;
  uint8_t head[48];
  int32_t got = 0;
  while (got < int32_t(sizeof(head))) {
    int32_t n = file_read(handle, head + got, int32_t(sizeof(head)) - got);
    if (n <= 0) break;
    got += n;
  }
  file_close(handle);
  // A file shorter than 48 bytes leaves the shift as it was.
  if (got < int32_t(sizeof(head))) return;
  uint8_t standard = head[36];
  // Values above 3 leave the shift unchanged too.
  if (standard == 2)
    g_shift = 32;
  else if (standard <= 3)
    g_shift = 0;
}

int32_t loading_shift() { return g_shift.load(); }
void loading_setShift(int32_t shift) { g_shift = shift; }

void loading_show() {
  GraphicsContext* gc = gc_newScreen();
  if (gc) {
    system_drawText(gc, 24, kLoadingTitle, 200, 200, kLoadingTextColour);
    system_drawText(gc, 24, kLoadingVersion, 150, 250, kLoadingTextColour);
    gc_flush(gc, 0, 0, gc->clipWidth, gc->clipHeight);
    gc_free(gc);
  }
  // The title is redrawn each time, but a task that is already running is not started again.
  if (g_task.load() >= 0) return;
  g_loading = true;
  int task = process_start(loadingTask, nullptr, -2);
  if (task < 0) {
    g_loading = false;
    return;
  }
  g_started = true;
  // The task clears g_task itself when it ends; it cannot end before the flag is cleared.
  g_task = task;
}

void loading_stop(void (*wait)(int32_t ms), int32_t settleMs) {
  // Only the first stop after a show goes on: it waits settleMs, then up to ten waits of 100 ms
  // for the task to end.
  if (!g_started.exchange(false)) return;
  wait(settleMs);
  g_loading = false;
  for (int step = 0; step < 10 && g_task.load() >= 0; ++step) wait(100);
}

int loading_taskIndex() { return g_task.load(); }
