#pragma once
// The track choices of the channel on air: its audio tracks, its subtitle tracks and its feeds, each
// a table of the track's number and name (a language by its name for the languages named here, the
// code itself otherwise). OK passes the highlighted track to TV control (a feed to the feed source),
// after the PIN when the multifeed lock is on; BACK, EXIT and MENU close without a change.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/dialog.h"

class Channel;
class Table;
class TrackRows;

// The shown name of a track language: a name for "eng", "deu", "fra", "spa", "ita", "por", else the
// code as it is (at most three letters).
std::u16string trackLanguageName(const char* code);

// A channel's feeds: several services of one programme, told by whoever knows them (a common-interface
// module). Until a source is registered no channel has feeds. Event task.
struct MultifeedSource {
  // The feeds' names; the feed in use is `*current`.
  std::vector<std::u16string> (*feeds)(const Channel& channel, int32_t* current) = nullptr;
  void (*choose)(const Channel& channel, int32_t feed) = nullptr;
};
void multifeedSetSource(const MultifeedSource& source);
// Whether the channel has more than one feed.
bool multifeedAvailable(const Channel& channel);

// What the three dialogs share: the table over its rows, and the row to pass on at OK.
class TrackDialog : public Dialog {
 public:
  std::string shownText() const override;
  Table* table = nullptr;
  TrackRows* rows = nullptr;
  uint32_t channelId = 0;  // the channel on air when it opened
  int32_t pinRow = -1;     // the row whose choice waits for the PIN
};

class AudioSettings : public TrackDialog {
 public:
  ORB_CLASS(AudioSettings, 182, Dialog)
  static int classInit(Object* self, void* argument);  // fails without a channel on air with tracks
  static void classDestroy(Object* self);
};

class SubtitleSettings : public TrackDialog {
 public:
  ORB_CLASS(SubtitleSettings, 268, Dialog)
  static int classInit(Object* self, void* argument);  // fails without a channel on air with subtitles
  static void classDestroy(Object* self);
};

class CIMultifeedSettings : public TrackDialog {
 public:
  ORB_CLASS(CIMultifeedSettings, 243, Dialog)
  static int classInit(Object* self, void* argument);  // fails unless the channel on air has several feeds
  static void classDestroy(Object* self);
};
