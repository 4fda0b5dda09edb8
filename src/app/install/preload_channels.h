#pragma once
// The preset channel list page: offers the channels of "data/preload.zip". Loading puts the preset
// channels in place of the channel file and stores the channels that were there before again behind
// them (those the preset list does not hold already), so nothing is lost.
#include "gui/tables/input_table.h"
#include "gui/windows/dialog.h"

class PreloadChannels : public Dialog {
 public:
  ORB_CLASS(PreloadChannels, 231, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  InputTable* form = nullptr;
};

constexpr const char* kPreloadArchive = "data/preload.zip";

// Loads the preset channels of the archive as described above; 0 and nothing changed when the
// archive or its channel member is missing or damaged.
int preloadChannelsLoad(const char* archivePath);
