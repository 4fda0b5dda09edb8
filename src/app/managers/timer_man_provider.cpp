/*
 * Supplies the timer list table from the Timer repository. classInit filters the stored timers
 * through listedTest, loads them as rows, records each row's values in `read` by serial, and sorts
 * them by start. timerManSort rebuilds the row list in a chosen order. Text cells are returned
 * through the one shared `cell` string, so a pointer from getValue lasts only until the next text
 * cell. setText and setNumber change only rows that have a pending copy. commitChange merges an
 * edited copy with the values that were read before passing it to the base class.
 */
#include "app/managers/timer_man_provider.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/managers/manager_ids.h"
#include "app/managers/timer_rules.h"
#include "gui/theme/theme.h"
#include "pvr/timers/timer_conflict.h"
#include "pvr/timers/timer_store.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/containers/filter.h"
#include "store/containers/list.h"
#include "store/records/record_kind.h"

namespace {

// Filter callback: returns 0 for a timer whose kind timerListed accepts, and 1 for a non-timer or
// an unlisted timer.
int listedTest(void* value, void*) {
  const Timer* t = object_as<Timer>(recordOf(value));
  return t && timerListed(t->kind) ? 0 : 1;
}

// The channel's place in the channel order: TV before radio, then by number.
int64_t channelOrder(uint32_t channelId) {
  RecordRef<Channel> c = channelById(channelId);
  // Radio goes into bit 16 above the number, so with numbers below 65536 every TV channel comes
  // first: TV 12 gives 12, radio 3 gives 65539. A channel that no longer exists gives INT64_MAX
  // and sorts last.
  return c ? (int64_t(c->radio) << 16 | c->number) : INT64_MAX;
}

std::u16string channelName(uint32_t channelId) {
  RecordRef<Channel> c = channelById(channelId);
  // A missing channel yields an empty name, which sorts before any named channel in the name
  // order.
  return c ? std::u16string(c->name.c_str()) : std::u16string();
}

// Whether the row holds a private copy (a pending change) that may be written.
bool isCopy(TableDataProvider* p, const Timer* t) {
  TableDataChange* c = t ? providerChange(p, t->serial) : nullptr;
  // A row with no pending change is refused, and so is a row whose change is a deletion.
  return c && c->type != kChangeDeleted;
}

}  // namespace

int TimerManTableProvider::classInit(Object* self, void*) {
  if (!object_initAsParent(self, const_cast<RecordKind*>(&kindOf<Timer>()), kClassId)) return 0;
  auto* p = static_cast<TimerManTableProvider*>(self);
  // Both helpers are heap objects owned by the provider and freed in classDestroy.
  p->read = new std::map<uint32_t, TimerValues>();
  p->cell = new std::u16string();
  Filter* listed = filterNew(listedTest, nullptr);
  if (!listed) return 0;
  listProviderSetRows(p, timerList(listed));
  object_delete(listed);
  for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr)
    if (Timer* t = timerManTimer(p, pos)) (*p->read)[t->serial] = timerValues(*t);
  timerManSort(p, p->sortColumn);
  return 1;
}

void TimerManTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<TimerManTableProvider*>(self);
  delete p->read;
  delete p->cell;
  p->read = nullptr;
  p->cell = nullptr;
}

TimerManTableProvider* timerManProviderNew() { return object_create<TimerManTableProvider>(); }

Timer* timerManTimer(TableDataProvider* p, TablePos pos, int32_t offset) {
  Object* record = nullptr;
  return p && p->getRecord(pos, offset, &record) ? object_as<Timer>(record) : nullptr;
}

void timerManSort(TimerManTableProvider* p, int32_t sortColumn) {
  if (!p || !p->rows) return;
  p->sortColumn = sortColumn;
  std::vector<ListValue> values;
  {
    // Values are gathered first so the list can be cleared and refilled in sorted order.
    ListWalk walk(p->rows);
    ListValue v = nullptr;
    while (walk.next(&v)) values.push_back(v);
  }
  struct Keyed {
    ListValue value;
    const Timer* timer;
    int64_t order;
    std::u16string text;
  };
  std::vector<Keyed> rows;
  for (ListValue v : values) {
    const Timer* t = object_as<Timer>(recordOf(v));
    // A row that holds no timer keeps order 0 and empty text.
    Keyed k{v, t, 0, {}};
    if (t) switch (sortColumn) {
        case kTimerSortChannel:
          k.order = channelOrder(t->channelId);
          break;
        case kTimerSortChannelName:
          k.text = channelName(t->channelId);
          break;
        case kTimerSortName:
          k.text = t->name.c_str();
          break;
        default:
          // The start order and any sort value not matched above use this key.
          k.order = uint32_t(t->start);  // the low 32 bits
      }
    rows.push_back(std::move(k));
  }
  // Ties fall from the numeric key to the text key to the serial. Each sort sets only one key, so
  // the other key always ties. Rows without a timer compare equal and keep their order under
  // stable_sort.
  std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.text != b.text) return a.text < b.text;
    return a.timer && b.timer && a.timer->serial < b.timer->serial;
  });
  clear(p->rows);
  for (const Keyed& k : rows) append(p->rows, k.value);
  p->anchor = p->first();
}

bool timerManConflicts(TimerManTableProvider* p, TablePos pos) {
  const Timer* t = timerManTimer(p, pos);
  // The row's timer is checked against every row of the list, including pending copies, with the
  // local-time offset.
  return t && timerConflicts(t, p->rows, timersLocalOffset()) != 0;
}

int TimerManTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const Timer* t = timerManTimer(this, pos, offset);
  if (!t) return 0;
  switch (column) {
    case kTimerColChannel:
      *cell = channelName(t->channelId);
      *out = cell->c_str();
      return 1;
    case kTimerColScrambled: {
      RecordRef<Channel> c = channelById(t->channelId);
      *out = themeIcon(c && c->scrambled ? kIconChannelScrambled : kIconChannelFree);
      return 1;
    }
    case kTimerColName:
      *out = t->name.c_str();
      return 1;
    case kTimerColTarget:
      *out = themeIcon(timerTargetIcon(t->target, timerManConflicts(this, providerStep(this, pos, offset))));
      return 1;
    default:
      return 0;
  }
}

int TimerManTableProvider::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const Timer* t = timerManTimer(this, pos, offset);
  if (!t) return 0;
  switch (column) {
    case kTimerColRow: {
      TablePos at = providerStep(this, pos, offset);
      int32_t n = 1;
      // The number is found by walking from the first row to this one, so it costs one step for
      // each earlier row and starts at 1.
      for (TablePos q = first(); q && q != at; q = hasNext(q) ? next(q) : nullptr) n++;
      *out = n;
      return 1;
    }
    case kTimerColScrambled: {
      RecordRef<Channel> c = channelById(t->channelId);
      *out = c && c->scrambled ? 1 : 0;
      return 1;
    }
    case kTimerColStart:
      *out = int32_t(uint32_t(t->start));
      return 1;
    case kTimerColRepeat:
      *out = t->repeat;
      return 1;
    case kTimerColTarget:
      *out = t->target;
      return 1;
    default:
      return 0;
  }
}

int TimerManTableProvider::setText(TablePos pos, int32_t offset, int32_t column, const char* utf8) {
  Timer* t = timerManTimer(this, pos, offset);
  if (column != kTimerColName || !isCopy(this, t) || !utf8) return 0;
  // The buffer gets one UTF-16 unit per UTF-8 byte plus a terminator. A character never needs more
  // UTF-16 units than UTF-8 bytes, so this is enough room.
  std::u16string text(std::strlen(utf8) + 1, u'\0');
  wstr_fromUtf8(utf8, text.data());
  t->name = text.c_str();
  return 1;
}

int TimerManTableProvider::setNumber(TablePos pos, int32_t offset, int32_t column, int32_t value) {
  Timer* t = timerManTimer(this, pos, offset);
  // Only the target column takes numbers, and only within 0 to kTimerToUsb.
  if (column != kTimerColTarget || !isCopy(this, t) || value < 0 || value > kTimerToUsb) return 0;
  t->target = uint16_t(value);
  return 1;
}

int TimerManTableProvider::commitChange(uint32_t id, Object* record, int32_t type) {
  // The store lock is taken on the first commit, and the flag keeps later commits from taking it
  // again.
  if (!locked) {
    storeLock();
    locked = true;
  }
  const bool stored = static_cast<bool>(Records<Timer>::get(id));
  auto known = read->find(id);
  // Deleting a timer that is no longer stored counts as done.
  if (type == kChangeDeleted && !stored) return 1;  // the scheduler removed it already
  if (type == kChangeModified && known != read->end()) {
    Timer* copy = object_as<Timer>(recordOf(record));
    if (!copy) return 0;
    TimerValues merged = timerValues(*copy);
    // The copy's values are merged with those read at list time. If timerMerge returns false, the
    // copy goes to the base class as an addition instead of a modification.
    if (!timerMerge(known->second, &merged))
      return RepositoryTableProvider::commitChange(id, record, kChangeAdded);  // gone meanwhile: back
    timerAssign(*copy, merged);
  }
  // Timers that are added, deleted while stored, or never read when the list was built reach the
  // base class unchanged.
  return RepositoryTableProvider::commitChange(id, record, type);
}
