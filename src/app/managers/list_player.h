#pragma once
// The list player of the recordings screen: plays music and pictures one after the other, from an
// entry of the screen's list on. Pictures show for a few seconds each, fitted into the player's area;
// music plays through the player (the DVR device) and the next entry follows when it ends. Video
// entries of the list are passed over: they play through the recordings screen itself.
//
// Full screen (592 x 480 at 64, 48) it takes the keys: OK, RIGHT and CH+ go on to the next entry,
// LEFT and CH- back to the one before, PAUSE holds and resumes, STOP, BACK, EXIT and MENU end it;
// music shows no window of its own. As a preview it lies in the screen's preview area, takes no keys
// and plays its one entry. Runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/widget_container.h"
#include "pvr/recordings/recording.h"

struct Image;

constexpr int32_t kListPictureTicks = 5;  // seconds a picture shows before the next entry
constexpr int32_t kListTickMs = 1000;

class ListPlayer : public WidgetContainer {
 public:
  ORB_CLASS(ListPlayer, 159, WidgetContainer)
  // The argument points to a ListPlayerRecord. Attaches the player hidden to the Desktop (full
  // screen) or to the record's owner (preview) and shows its first playable entry.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // stops its music, frees the picture
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "<n>/<count> <title>[ paused]" or "ended"

  std::vector<RecordingRef>* items = nullptr;
  int32_t index = -1;  // the entry shown or playing; -1 before the first, `count` after the last
  int32_t ticks = 0;   // seconds the current picture has shown
  bool preview = false;
  bool paused = false;
  bool undecodable = false;  // the current picture could not be decoded
  Image* picture = nullptr;
  uint32_t owner = 0;  // serial of the screen that is told when the list ends
  void (*ended)(uint32_t owner) = nullptr;
};

struct ListPlayerRecord {
  std::vector<RecordingRef> items;  // copies: the player never writes them back
  int32_t start = 0;                // the entry to begin with
  bool preview = false;
  int32_t x = 64, y = 48, width = 592, height = 480;
  WidgetContainer* parent = nullptr;  // the preview's window; null: the Desktop
  uint32_t owner = 0;
  void (*ended)(uint32_t owner) = nullptr;  // the list ran out or was stopped (full screen only)
};

// Creates and shows the player (focused when full screen); null when no entry of the list from
// `start` on is music or a picture.
ListPlayer* listPlayerNew(const ListPlayerRecord& record);
// Moves to the next (1) or previous (-1) playable entry; past the end the full-screen player ends.
void listPlayerStep(ListPlayer* p, int direction);
// The recording the player shows or plays now (null when none).
const Recording* listPlayerCurrent(const ListPlayer* p);
// Whether the kind is one the list player plays.
bool listPlayerPlays(int mediaKind);
