/*
 * Finds the logo in its archive and has the decoder show it as a still. It reports an unusable
 * archive, flushes the screen and frees the data.
 */
#include "app/system/boot_logo.h"

#include "app/system/resource_report.h"
#include "devices/decoder/video_still.h"
#include "graphics/draw/gc.h"
#include "graphics/files/zip.h"

// Nothing is shown when the turn is not granted.
bool bootLogo_show() { return video_takeBootLogoTurn() && bootLogo_showStill(); }

bool bootLogo_showStill() {
  int32_t size = 0;
  uint8_t* still = zip_findMember(kBootLogoArchive, kBootLogoFile, &size);
  bool shown = still && video_showStill(still, size) == 0;
  resources_reportArchive(kBootLogoArchive, shown, "no boot logo");
  // A logo that was found but not shown still flushes the screen and is freed; only a missing one
  // returns early.
  if (!still) return false;
  GraphicsContext* gc = gc_newScreen();
  if (gc) {
    gc_flush(gc, 0, 0, gc->clipWidth, gc->clipHeight);
    gc_free(gc);
  }
  zip_freeData(still, size);
  return shown;
}
