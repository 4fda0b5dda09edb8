#pragma once
// The status box of the channel bar (styles 2 and 3): what records and what plays, one line each —
// its icon, the channel or title, the time run and the time planned — shown at (64, 48) beside the
// bar while something records or plays. It stays 12 s after the bar last showed it and is redrawn
// every second; while the playback is paused it shows the pause icon, does not count down and stays
// until the bar shows it again after the pause. The bar owns it. Style 1's detail window (INFO while something records
// or plays) shows the same lines in the same place. Event task, under the toolkit lock.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/widget_container.h"

constexpr int32_t kStatusX = 64, kStatusY = 48, kStatusWidth = 300, kStatusWidthMax = 592;
constexpr int32_t kStatusKeepSeconds = 12, kStatusTickMs = 1000;

class RecordStatusDialog : public WidgetContainer {
 public:
  ORB_CLASS(RecordStatusDialog, 212, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // the lines, "; " between them

  int32_t secondsLeft = 0;
  int32_t paused = 0;  // shown for a paused playback: no count-down
};

// One line of the box: the icon of what it is (recording, playing, timeshift, paused), what records
// or plays, and its times ("run / planned").
constexpr int32_t kStatusIconRecording = 128, kStatusIconPlaying = 129, kStatusIconPaused = 131,
                  kStatusIconTimeshift = 132;
struct StatusLine {
  int32_t icon = 0;
  std::u16string what, times;
};
class RecordInfoDialog : public WidgetContainer {
 public:
  ORB_CLASS(RecordInfoDialog, 191, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;

  int32_t secondsLeft = 0;
  int32_t paused = 0;
};

// What records and plays now, one line each (recordings first, then the playback); empty when
// nothing does. `now` in UTC seconds.
std::vector<StatusLine> statusLines(int64_t now);
// "h:mm:ss" of a number of seconds (negative counts as 0).
std::u16string statusClock(int64_t seconds);

// Hidden on the Desktop.
RecordStatusDialog* statusBoxNew();
// Shows the box (or, shown, gives it another 12 s); hides it when nothing records or plays. True when
// it shows.
bool statusBoxRefresh(RecordStatusDialog* box);
void statusBoxHide(RecordStatusDialog* box);
// The same for style 1's detail window.
RecordInfoDialog* infoBoxNew();
bool infoBoxRefresh(RecordInfoDialog* box);
void infoBoxHide(RecordInfoDialog* box);
