#pragma once
// The channel records as table rows: column 0 the channel number, column 1 the name. Editing goes
// through the table (tableRecord for writing), so a changed name or number is a private copy until
// the table commits it to the Channel repository.
#include "gui/tables/repository_provider.h"

enum ChannelRowsColumn : int32_t { kChannelColumnNumber = 0, kChannelColumnName = 1 };

class ChannelRowsProvider : public RepositoryTableProvider {
 public:
  ORB_CLASS(ChannelRowsProvider, 248, RepositoryTableProvider)
  // Lists the repository of the kind the argument points to (a kind of Channel records), or the
  // Channel repository without one.
  static int classInit(Object* self, void* argument);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
};

ChannelRowsProvider* channelRowsNew(const RecordKind* kind = nullptr);
