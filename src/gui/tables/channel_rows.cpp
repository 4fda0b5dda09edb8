#include "gui/tables/channel_rows.h"

#include "store/channels/channel_db.h"
#include "store/channels/records.h"

int ChannelRowsProvider::classInit(Object* self, void*) {
  return object_initAsParent(self, const_cast<RecordKind*>(&kindOf<Channel>()), kClassId);
}

ChannelRowsProvider* channelRowsNew() { return object_create<ChannelRowsProvider>(); }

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
