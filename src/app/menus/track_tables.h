#pragma once
// The rows of the track dialogs: one per track (or feed) of the channel on air, by position, with its
// number and its shown name. The dialogs fill them when they open; the rows do not follow later
// changes of the channel.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/tables/table_provider.h"

enum TrackColumn : int32_t { kTrackColNumber = 0, kTrackColName = 1 };

// The shared rows; positions are the row index plus one.
class TrackRows : public TableDataProvider {
 public:
  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
  TablePos first() override;
  bool hasNext(TablePos pos) override;
  TablePos next(TablePos pos) override;
  bool hasPrev(TablePos pos) override;
  TablePos prev(TablePos pos) override;

  std::vector<std::u16string> names;
};
// The row index of a position; -1 for none.
int32_t trackRowIndex(TablePos pos);

class AudioTableProvider : public TrackRows {
 public:
  ORB_CLASS(AudioTableProvider, 183, TableDataProvider)
};

class SubtitleTableProvider : public TrackRows {
 public:
  ORB_CLASS(SubtitleTableProvider, 269, TableDataProvider)
};

class CIMultifeedTableProvider : public TrackRows {
 public:
  ORB_CLASS(CIMultifeedTableProvider, 242, TableDataProvider)
};
