#pragma once
// The signal information of the tuner on air: the transponder's parameters in rows and two bars,
// level and quality, read again every second. Created for the signal-information key and destroyed
// when it closes. Runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/dialog.h"

class Channel;
class ProgressCell;
class Transport;

constexpr int32_t kSatInfoWidth = 420;  // room for the longest translated title and labels
constexpr int32_t kSatInfoRowHeight = 30;
constexpr int32_t kSatInfoRefreshMs = 1000;

class SatelliteInfo : public Dialog {
 public:
  ORB_CLASS(SatelliteInfo, 175, Dialog)
  static int classInit(Object* self, void* argument);  // the argument: a DialogRecord
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // the rows, "label: value; ..."

  struct Row {
    int32_t label;
    std::u16string value;
  };
  std::vector<Row> rows;
  ProgressCell* level = nullptr;    // 0..255
  ProgressCell* quality = nullptr;  // 0..100
  int32_t tunerType = 0;
};

// The dialog for the tuner on air; null for a tuner type other than satellite (1), cable (2) and
// terrestrial (4), or without a channel on air.
SatelliteInfo* satelliteInfoOpen();
// The rows for a transport received on a tuner of that type (for the dialog and its tests).
std::vector<SatelliteInfo::Row> satelliteInfoRows(int tunerType, const Channel* channel, const Transport* transport,
                                                  int input);
// Reads level and quality of the tuner on air into the bars.
void satelliteInfoRefresh(SatelliteInfo* info);
