#pragma once
// The linked services of the channel on air (linkage descriptors of its present/following
// information): the mark the channel bar shows at the top while the channel offers one, and the list
// the red key opens when it offers several, whose OK puts the chosen one on air. Both are a
// CIMosaicLinkDialog: the bar owns its mark; a list is made on demand and goes when it closes.
// Event task, under the toolkit lock.
#include <cstdint>
#include <string>

#include "app/channelbar/bar_content.h"
#include "broadcast/epg/eit_linkage.h"
#include "gui/core/widget_container.h"

class CIMosaicLinkDialog : public WidgetContainer {
 public:
  ORB_CLASS(CIMosaicLinkDialog, 241, WidgetContainer)
  // The argument, when given, points to an int32_t: 1 makes a list, otherwise a mark.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // the mark's text, or the names with "> " at the cursor

  int32_t list = 0;
  int32_t count = 0;
  int32_t cursor = 0;
  LinkedService links[kLinkedServicesMax];
  BarText names[kLinkedServicesMax];
};

constexpr int32_t kLinkMarkY = 48, kLinkWidth = 240, kLinkWidthMax = 592;

// The name of the linked service's channel, else its three ids in hex.
BarText linkedServiceName(const LinkedService& link);
// What OK on a linked service does (set at start-up; null: nothing).
using LinkTune = void (*)(const LinkedService& link);
LinkTune linkTuneHook();
// The linked services of the channel on air; the number found.
int linkedServicesOnAir(LinkedService* out, int max);
// Takes the links as its own and names them (the channel of the three ids, else the ids in hex).
void linkDialogSet(CIMosaicLinkDialog* d, const LinkedService* links, int count);
// The mark, hidden, on the Desktop.
CIMosaicLinkDialog* linkMarkNew();
// Shows the mark at y (hides it without links of the channel on air); false when hidden.
bool linkMarkRefresh(CIMosaicLinkDialog* mark, int32_t y);
// The list of the links, shown and focused; null without links.
CIMosaicLinkDialog* linkListOpen(const LinkedService* links, int count);
// The list open now, else null.
CIMosaicLinkDialog* linkListOpened();
// What the list's OK does with the chosen link: the viewing states put it on air (set at start-up).
void linkListSetTune(LinkTune tune);
