#pragma once
// The volume display: a bar of the volume (0..64) beside a speaker icon, shown after each volume or
// mute key and hidden 1000 ms after the last one. Built once with the on-screen manager. Runs on the
// event task under the toolkit lock.
#include <cstdint>
#include <string>

#include "gui/core/widget_container.h"

class ProgressBar;

constexpr int32_t kVolumeWidth = 220, kVolumeHeight = 60;
constexpr int32_t kVolumeMax = 64;
constexpr int32_t kVolumeShowMs = 1000;

class VolumeControl : public WidgetContainer {
 public:
  ORB_CLASS(VolumeControl, 174, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "volume 18/64" or "volume 18/64 muted"

  ProgressBar* bar = nullptr;
  int32_t volume = 0;
  int32_t muted = 0;
  int32_t showText = 0;  // "volume/max" in steps beside the bar
};

// Hidden on the Desktop.
VolumeControl* volumeControlNew();
// Re-reads volume and mute from TV control, shows the display and starts its 1000 ms over.
void volumeControlRefresh(VolumeControl* volume);
