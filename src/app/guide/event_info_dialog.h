#pragma once
// The full text of one guide event: its short description and the items of its extended
// descriptions, read from the schedule sections of the channel's service, wrapped to the dialog and
// scrolled a line at a time. Event task, under the toolkit lock.
#include <cstdint>
#include <string>

#include "app/channelbar/bar_content.h"
#include "gui/windows/dialog.h"

class DVBEvent;
class DVBEventLong;

constexpr int32_t kEventInfoWidth = 550, kEventInfoHeight = 480;

class DVBEventInfoDialog : public Dialog {
 public:
  ORB_CLASS(DVBEventInfoDialog, 180, Dialog)
  // The argument, when given, points to the DVBEvent shown (copied).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // the title line, then the text

  DVBEventLong* event = nullptr;
  BarText text;
  BarLines lines;
  int32_t firstLine = 0;
};

// The text of the event: the short description, then each extended item on a line of its own.
BarText eventInfoText(const DVBEventLong* event);
// Fills the long event from the schedule sections of the channel's service on the input; false when
// the event is not there (the event keeps what it had).
bool eventInfoLookUp(DVBEventLong* event, int input);
// Opens the dialog for the event (one with an event id); null otherwise.
DVBEventInfoDialog* eventInfoOpen(const DVBEvent* event);
// Lines shown at once.
int32_t eventInfoRows(const DVBEventInfoDialog* dialog);
