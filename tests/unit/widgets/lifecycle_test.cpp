// Every widget gives back what it took: building and destroying one of each kind leaves the pools
// where they were (the shared looks are built by a first round).
#include <vector>

#include "gui/core/event_manager.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/label.h"
#include "gui/widgets/progress_bar.h"
#include "gui/widgets/spin_group.h"
#include "gui/widgets/switch_button.h"
#include "host/png_writer.h"
#include "runtime/pool.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

using Lifecycle = WidgetsTest;

// Builds one widget of each kind, shows the window, gives the box the focus and runs one
// event-manager cycle. It then destroys each widget and finally the window.
void oneOfEach() {
  std::vector<Widget*> made;
  WidgetContainer* window = containerNew();
  widgetSetBounds(window, 100, 100, 400, 300);
  containerAttach(desktopGet(), window);
  Inputbox* box = inputboxNew();
  widgetResize(box, 200, 32);
  containerAddChild(window, box, 4, 4);
  // The box is a child of the window and is also listed in made, so it is destroyed on its own
  // before the window.
  made.push_back(box);
  made.push_back(labelNew(u"Label"));
  ImageWidget* image = imageWidgetNew();
  std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
  std::vector<uint8_t> png = png_encodeRgb(pixels.data(), 4, 4);
  imageSetOwned(image, png.data(), png.size());
  made.push_back(image);
  made.push_back(helpBarNew());
  made.push_back(progressCellNew());
  const SwitchOptionRecord options[] = {{{0, 0, STR_SAVE, 0, 1}}, {{0, 0, STR_CLOSE, 0, 2}}};
  SwitchButtonRecord record;
  record.count = 2;
  record.options = options;
  made.push_back(switchButtonNew(record));
  DigitGroupArgs args;
  made.push_back(spinTimeHMS());
  made.push_back(spinDate(0));
  made.push_back(spinSigned(99999, 1));
  made.push_back(spinFrequency(args));
  widgetShow(window);
  desktopSetFocus(desktopGet(), box);
  // One cycle runs while everything is shown and focused, so the measured round goes through that
  // handling too.
  eventManagerRunCycle();
  for (Widget* w : made) {
    EXPECT_NE(w, nullptr);
    widgetDestroy(w);
  }
  widgetDestroy(window);
}

TEST_F(Lifecycle, DestroyingEveryWidgetGivesItsMemoryBack) {
  oneOfEach();
  // The bytes still in use after the first round form the baseline. Any growth over the second
  // round is memory a widget kept.
  const int64_t before = pool_totals().bytesInUse;
  oneOfEach();
  EXPECT_EQ(pool_totals().bytesInUse, before);
}

}  // namespace
