#pragma once
// The provider of every channel table: the channels of one list kind (TV or radio), narrowed by a
// favourite-group mask and a satellite (or delivery-system) filter, in one of the sort orders, with
// the cells of the channel tables. Rows are counted References to the Channel records; edits are
// private copies (copy-on-write through the table) that reach the store when the screen commits.
// Runs on the event task under the toolkit lock; a provider is not shared.
#include <cstdint>

#include "gui/tables/repository_provider.h"

class List;
class CompositeFilter;
class Filter;

enum ChManColumn : int32_t {
  kChManNumber = 0,
  kChManName = 1,
  kChManScrambled = 2,
  kChManInputs = 3,
  kChManFavourites = 4,
  kChManLock = 5,
  kChManDelete = 6,
  kChManSkip = 7,
  kChManTracks = 9,
  kChManWorkingNumber = 10,
};

enum ChManSort : int32_t {
  kSortById = -1,
  kSortByNumber = 0,
  kSortByName = 1,
  kSortFreeFirst = 2,
  kSortByWorkingNumber = 10,
  kSortByFrequency = 11,
};

constexpr int32_t kAllSatellitesFilter = -2;

struct ChManProviderRecord {
  List* channels = nullptr;  // taken over; null: the database's channels of the kind
  int32_t radio = 0;
  uint32_t groups = 0;  // favourite-group bits; 0 all
  int32_t satellite = kAllSatellitesFilter;
  int32_t followTv = 0;     // reload when TV control rebuilds its lists
  Filter* extra = nullptr;  // a further channel filter of the caller (taken over)
};

class ChManTableProvider : public RepositoryTableProvider {
 public:
  ORB_CLASS(ChManTableProvider, 87, RepositoryTableProvider)
  // The argument points to a ChManProviderRecord (none: every TV channel).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
  // Writes a row that the table already copied (tableRecord for writing); 0 for a stored record.
  int setText(TablePos pos, int32_t offset, int32_t column, const char* utf8) override;
  int setNumber(TablePos pos, int32_t offset, int32_t column, int32_t value) override;

  int32_t radio = 0;
  uint32_t groups = 0;
  int32_t satellite = kAllSatellitesFilter;
  int32_t sortCode = kSortByWorkingNumber;
  int32_t followTv = 0;
  CompositeFilter* filter = nullptr;  // kind, groups, satellite (and the caller's)
  Filter* extra = nullptr;
  List* given = nullptr;  // the caller's channel list, when one was given
  Map* marked = nullptr;  // channel id -> 1: marked for deletion
  char16_t inputs[16] = {};
};

ChManTableProvider* chmanProviderNew(const ChManProviderRecord& record);
// Changes the filters and lists the rows again (pending changes are applied again).
void chmanSetFilter(ChManTableProvider* p, int32_t radio, uint32_t groups, int32_t satellite);
void chmanSort(ChManTableProvider* p, int32_t code);
void chmanReload(ChManTableProvider* p);
// Drops the pending changes and deletion marks of channels no longer in the store (after channels
// were removed from the database behind the provider's back), so that a later commit only touches
// records that exist.
void chmanForgetGone(ChManTableProvider* p);
// The row of a channel id, or null.
TablePos chmanFind(ChManTableProvider* p, uint32_t channelId);
int chmanMarked(ChManTableProvider* p, uint32_t channelId);
