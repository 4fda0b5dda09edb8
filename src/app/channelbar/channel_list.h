#pragma once
// The channel list: a window over the picture listing the TV or radio channels (a group of them, or
// those of one satellite) in which the cursor previews the channel under it after 150 ms; OK keeps
// it, EXIT goes back to the channel that was on air when the list opened. Created on demand and
// destroyed when it closes. Runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>

#include "gui/windows/app_window.h"

class ChManTableProvider;
class ComboBox;
class SwitchButton;
class Table;
class WindowTitle;

constexpr int32_t kChannelListPreviewMs = 150;

class ChannelList : public ApplicationWindow {
 public:
  ORB_CLASS(ChannelList, 181, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;  // "channel list: <cursor row>"

  uint32_t original = 0;  // the channel on air when the list opened
  Table* table = nullptr;
  ChManTableProvider* provider = nullptr;
  SwitchButton* mode = nullptr;
  ComboBox* group = nullptr;
  WindowTitle* title = nullptr;  // the satellite filter's name (variants with a filter)
  int32_t satellite = -2;
  EventListener* preview = nullptr;  // one-shot 150 ms
  std::u16string groupNames[9];
};

// Opens the list on the channel on air; null when the list would be empty (the caller tells why).
ChannelList* channelListOpen();
// What the preview does: puts the channel on air and shows the bar without taking the focus. The
// on-screen manager may put its own in place (the default tunes through TV control).
using ChannelListTune = void (*)(uint32_t channelId);
void channelListSetTune(ChannelListTune tune);
