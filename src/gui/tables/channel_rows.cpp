/*
 * Exposes Channel records as table rows. Init accepts only a record kind of the Channel class,
 * defaulting to Channel's own kind. Each getter fetches the record at a position and offset
 * through getRecord and answers only for its own column, returning 0 otherwise.
 */
#include "gui/tables/channel_rows.h"

#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

int ChannelRowsProvider::classInit(Object* self, void* argument) {
  const RecordKind* kind = argument ? static_cast<const RecordKind*>(argument) : &kindOf<Channel>();
  // A kind of any other class fails before the parent is initialised.
  if (kind->classId != Channel::kClassId) return 0;
  return object_initAsParent(self, const_cast<RecordKind*>(kind), kClassId);
}

ChannelRowsProvider* channelRowsNew(const RecordKind* kind) {
  return object_create<ChannelRowsProvider>(const_cast<RecordKind*>(kind));
}

namespace {
const Channel* channelAt(TableDataProvider* p, TablePos pos, int32_t offset) {
  Object* record = nullptr;
  return p->getRecord(pos, offset, &record) ? object_as<Channel>(record) : nullptr;
}
}  // namespace

int ChannelRowsProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const Channel* c = channelAt(this, pos, offset);
  if (!c || column != kChannelColumnName) return 0;
  *out = c->name.c_str();
  return 1;
}

int ChannelRowsProvider::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const Channel* c = channelAt(this, pos, offset);
  if (!c || column != kChannelColumnNumber) return 0;
  *out = c->number;
  return 1;
}
