/*
 * Builds and drives the timer list window: a title, a sort combo, a five-column table on a
 * TimerManTableProvider, and two small lines of information about the timer under the cursor. The
 * combo, editor, PIN and delete-prompt callbacks carry the window's serial as their tag and look
 * the window up again with live_findAs. A callback that arrives after the window is gone therefore
 * does nothing. Adding and deleting a row both re-sort, reset and refresh the table, then rewrite
 * the information lines. Leaving with BACK, OK, EXIT or MENU asks whether to save pending changes;
 * a save flushes flash and wakes the scheduler.
 */
#include "app/managers/timer_manager.h"

#include "app/install/manager_window.h"
#include "app/managers/edit_timer_dialog.h"
#include "app/managers/manager_ids.h"
#include "app/managers/timer_man_provider.h"
#include "app/managers/timer_rules.h"
#include "app/osd/osd_manager.h"
#include "devices/flash/flash_store.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_listener.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/window_title.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_conflict.h"
#include "pvr/timers/timer_store.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/records/record_kind.h"

namespace {

// The row height divides the free height into whole rows in classInit.
constexpr int32_t kRowHeight = 30, kComboWidth = 220;
constexpr int32_t kRepeatColumn = 6;  // drawn by the table: repeat text and target image
// The last field of each column names the provider column it reads. The fifth column has no cell
// type (-1) and is painted by drawRepeatCell under id 6, which the provider does not serve.
const TableColumn kColumns[] = {{64, kAlignEnd, kAlignCentre, kCellNumber, kTimerColRow},
                                {150, kAlignStart, kAlignCentre, kCellText, kTimerColChannel},
                                {30, kAlignCentre, kAlignCentre, kCellImage, kTimerColScrambled},
                                {240, kAlignStart, kAlignCentre, kCellText, kTimerColName},
                                {60, kAlignCentre, kAlignCentre, -1, kRepeatColumn}};
const TableHeader kHeaders[] = {{kHeaderString, STR_MGR_COL_NUMBER},
                                {kHeaderString, STR_MGR_COL_CHANNEL},
                                {kHeaderString, STR_MGR_COL_SCRAMBLED},
                                {kHeaderString, STR_MGR_COL_NAME},
                                {kHeaderString, STR_MGR_COL_TARGET}};
// The combo's values are the TimerSort orders passed to `sorted`. Entry index 3 is the start
// order, the one the provider begins with.
const MenuEntry kSorts[] = {{kTimerSortChannel, 0, STR_MGR_SORT_CHANNEL},
                            {kTimerSortChannelName, 0, STR_MGR_SORT_CHANNEL_NAME},
                            {kTimerSortName, 0, STR_MGR_SORT_TIMER_NAME},
                            {kTimerSortStart, 0, STR_MGR_SORT_START}};
constexpr int32_t kSortStartIndex = 3;

// The serial travels as the callback tag instead of the pointer, so managerOf finds the window
// only while it still lives.
void* tagOf(TimerManager* m) { return reinterpret_cast<void*>(uintptr_t(m->serial)); }
TimerManager* managerOf(void* tag) { return live_findAs<TimerManager>(uint32_t(reinterpret_cast<uintptr_t>(tag))); }

// The repeat text in the left half, the target (or conflict) image in the right half, with one-pixel
// separators.
void drawRepeatCell(Table* t, GraphicsContext* gc, Rect r, int32_t, int32_t row, uint32_t ink) {
  TablePos pos = tableRowPos(t, row);
  const Timer* timer = timerManTimer(t->provider, pos);
  if (!timer) return;
  // Half a 60-pixel column holds no repeat text in any language ("Once" is wider): the repeat is shown
  // in the information line below the table, the column keeps the target image.
  gc_fillRect(gc, r.x, r.y, 1, r.height, ink);
  gc_fillRect(gc, r.x + r.width - 1, r.y, 1, r.height, ink);
  const void* image = nullptr;
  // The image comes from the provider's target cell, so a conflicting timer shows the conflict
  // image there.
  if (t->provider->getValue(pos, 0, kTimerColTarget, &image) && image)
    drawImageAligned(gc, static_cast<const Image*>(image), Rect{r.x + 1, r.y, r.width - 2, r.height}, kAlignCentre,
                     kAlignCentre);
}

void showInfo(TimerManager* m) {
  const Timer* t = timerManTimer(m->provider, tableRowPos(m->table, m->table->cursor));
  std::u16string first;
  // With no timer under the cursor, both lines are cleared.
  if (t) first = timerInfoLine1(t->start, t->duration) + u"  " + resString(timerRepeatTextId(t->repeat));
  titleSetText(m->lines[0], first.c_str());
  titleSetText(m->lines[1], t ? timerInfoLine2(t->channelId).c_str() : u"");
}

void sorted(ComboBox*, int32_t value, void* tag) {
  TimerManager* m = managerOf(tag);
  if (!m) return;
  // The cursor's id is kept across the sort so the same timer stays selected. An id of 0 (no row)
  // leaves the cursor on the first row.
  const uint32_t id = tableCursorId(m->table);
  timerManSort(m->provider, value);
  tableResetToFirst(m->table);
  if (id) tableSelectId(m->table, id);
  tableRefresh(m->table);
  showInfo(m);
}

void notice(int32_t textId) { managerNotice(textId); }

// A new timer joins the list when its channel still exists.
void storeNew(TimerManager* m, const TimerValues& values) {
  RecordRef<Channel> c = channelById(values.channelId);
  if (!c) return notice(STR_MGR_CHANNEL_GONE);
  auto* t = object_create<Timer>();
  if (!t) return;
  timerAssign(*t, values);
  t->serial = managerNewId(m->provider);
  t->kind = kTimerRecordOrSwitch;
  t->origin = kTimerOriginUser;
  // mediaVariant follows the channel: 1 for radio, 0 for TV.
  t->mediaVariant = c->radio ? 1 : 0;
  // A timer the table will not take is deleted here, since nothing else holds it.
  if (!tableAddRecord(m->table, t)) {
    object_delete(t);
    return;
  }
  timerManSort(m->provider, m->provider->sortColumn);
  tableResetToFirst(m->table);
  tableSelectId(m->table, t->serial);
  tableRefresh(m->table);
  showInfo(m);
}

// The PIN answer for a new timer: refused drops it.
int newTimerPin(void*, int32_t granted, void* tag) {
  TimerManager* m = managerOf(tag);
  // Returns 0 when the PIN was refused or the window is gone, and the values in awaitingPin are
  // not stored.
  if (!m || !granted) return 0;
  storeNew(m, m->awaitingPin);
  return 1;
}

// Steps 1-5 of taking the editor's timer into the list.
void edited(EditTimerDialog* d, int confirmed, void* tag) {
  TimerManager* m = managerOf(tag);
  if (!m) return;
  // Clearing the serial lets openEditor open another editor, whatever the answer was.
  m->editor = 0;
  if (!confirmed) return;
  TimerValues values = d->timer;
  // The editor's start is local time. Storing subtracts the local offset, which timerInfoLine1
  // adds back for display.
  values.start -= timersLocalOffset();
  auto* probe = object_create<Timer>();
  if (!probe) return;
  timerAssign(*probe, values);
  // The probe carries the edited timer's serial, or 0xFFFFFFFF for a new timer, and is checked
  // against every listed row.
  probe->serial = d->isNew ? 0xFFFFFFFFu : values.id;
  const bool conflict = timerConflicts(probe, m->provider->rows, timersLocalOffset()) != 0;
  object_delete(probe);
  // A conflict drops the edit with a notice, and nothing is stored.
  if (conflict) return notice(STR_MGR_TIMER_CONFLICT);
  if (d->isNew) {
    RecordRef<Configuration> config = configGet();
    // With no configuration, or with lockRecording off, a new timer is stored at once. Otherwise
    // it waits in awaitingPin for newTimerPin.
    if (!config || !config->lockRecording) return storeNew(m, values);
    m->awaitingPin = values;
    pinRequest(newTimerPin, tagOf(m), 1, 1, nullptr);
    return;
  }
  Object* record = nullptr;
  // The cursor moves to the edited timer first. If the timer is no longer listed or its record
  // cannot be had, the edit is dropped.
  if (!tableSelectId(m->table, values.id) || !tableRecord(m->table, m->table->cursor, 1, &record)) return;
  if (Timer* t = object_as<Timer>(record)) timerAssign(*t, values);
  tableRefresh(m->table);
  showInfo(m);
}

void openEditor(TimerManager* m, bool isNew) {
  if (live_find(m->editor)) return;  // at most one editor
  TimerValues values;
  EditTimerRecord r;
  r.done = edited;
  r.owner = tagOf(m);
  if (!isNew) {
    const Timer* t = timerManTimer(m->provider, tableRowPos(m->table, m->table->cursor));
    if (!t) return;
    // The editor gets a copy of the row's values, not the row itself.
    values = timerValues(*t);
    r.timer = &values;
  } else if (Records<Channel>::count() == 0) {
    return;
  }
  EditTimerDialog* d = editTimerNew(r);
  if (!d) return;
  m->editor = d->serial;
  m->editingNew = isNew;
  desktopShowAndFocus(desktopGet(), d);
}

void deleteAnswered(MessagePrompt*, int32_t answer, void* tag) {
  TimerManager* m = managerOf(tag);
  // Answer 0 confirms the deletion; any other answer keeps the row.
  if (!m || answer != 0) return;
  tableDeleteRow(m->table, m->table->cursor);
  timerManSort(m->provider, m->provider->sortColumn);
  tableResetToFirst(m->table);
  tableRefresh(m->table);
  showInfo(m);
}

void cycleTarget(TimerManager* m) {
  Object* record = nullptr;
  if (!tableRecord(m->table, m->table->cursor, 1, &record)) return;
  if (Timer* t = object_as<Timer>(record))
    t->target = timerNextTarget(t->target, managerMounted("hdd"), managerMounted("usb"));
  tableRefresh(m->table);
}

void saved(Table*, int wasSaved, void*) {
  if (!wasSaved) return;
  // Only a real save writes flash and wakes the scheduler.
  flash_flush(0);
  schedulerWake();
}

int handleKeys(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<TimerManager*>(self);
  // Anything other than a key press goes to the container's own handling.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return containerHandleEvent(self, event);
  switch (event->p[0]) {
    case kKeyBack:
    case kKeyOk:
    case kKeyExit:
    case kKeyMenu:
      // All four keys end through the save question.
      tableConfirmSave(m->table, resString(STR_SAVE_CHANGES), saved);
      return 1;
    case kKeyColour1:
      // Deletion is offered only when a row is under the cursor (id not 0).
      if (tableCursorId(m->table) != 0)
        if (Prompt* p = promptYesNo(resString(STR_MGR_DELETE), deleteAnswered, tagOf(m)))
          desktopShowAndFocus(desktopGet(), p);
      return 1;
    case kKeyColour2:
      openEditor(m, false);
      return 1;
    case kKeyColour3:
      openEditor(m, true);
      return 1;
    case kKeyRecord:
      cycleTarget(m);
      showInfo(m);
      return 1;
    case kKeyList:
      // LIST goes to the sort combo, which is bound to the same key.
      return listenerHandle(m->sort, event);
    default: {
      // Other keys go to the table, and the information lines are rewritten only when the table
      // used the key.
      const int consumed = listenerHandle(m->table, event);
      if (consumed) showInfo(m);
      return consumed;
    }
  }
}

}  // namespace

std::u16string timerInfoLine1(int64_t start, uint16_t duration) {
  // The end time is the local start plus the duration.
  const int64_t local = start + timersLocalOffset();
  return timerDateTimeText(local) + u"-" + timerTimeText(local + duration);
}

std::u16string timerInfoLine2(uint32_t channelId) {
  RecordRef<Channel> c = channelById(channelId);
  if (!c) return {};
  RecordRef<Transport> tp = transportOfChannel(c.get());
  RecordRef<Satellite> sat = tp ? satelliteOfTransport(tp.get()) : RecordRef<Satellite>();
  // The satellite name is cut to 16 units.
  std::u16string line = sat ? std::u16string(sat->name.c_str()).substr(0, 16) : std::u16string();
  // Widens each byte to one UTF-16 unit, which fits the ASCII digits and letters built here.
  auto text = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  line += u' ';
  line += resString(STR_TRANSPONDER);
  if (tp)
    line += text(std::to_string(tp->frequency) + (tp->polarisation == 1 ? "H" : "V") + std::to_string(tp->symbolRate));
  // A channel with no audio entries shows A0.
  const int audio = c->audio.empty() ? 0 : c->audio[0].pid;
  line += text(" V" + std::to_string(c->videoPid) + " A" + std::to_string(audio) + " P" + std::to_string(c->pcrPid) +
               " T" + std::to_string(c->teletextPid));
  return line;
}

int TimerManager::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* m = static_cast<TimerManager*>(self);
  m->handleEvent = handleKeys;
  ComboRecord combo;
  combo.width = kComboWidth;
  // Four options, matching the entries of kSorts.
  combo.count = 4;
  combo.key = int32_t(kKeyList);
  combo.options = kSorts;
  combo.selected = sorted;
  combo.userData = tagOf(m);
  // Creating any child can fail, and the init then fails with 0.
  if (!(m->provider = timerManProviderNew()) || !(m->table = object_create<TimerManTable>()) ||
      !(m->sort = comboNew(&combo)) || !(m->title = titleNew(STR_MGR_TIMERS)) || !(m->lines[0] = titleNew(0)) ||
      !(m->lines[1] = titleNew(0)))
    return 0;
  // The combo starts on the start order, matching the provider's default sortColumn.
  comboSelect(m->sort, kSortStartIndex);
  m->table->setColumns(5, kColumns);
  m->table->cellDrawer = drawRepeatCell;
  tableSetHeaders(m->table, kHeaders);
  const Rect content = appContentRect(m);
  widgetResize(m->title, content.width, -1);
  containerAddChild(m, m->title, content.x, content.y);
  int32_t y = content.y + titleHeight(m->title) + 4;
  m->sort->resize(kComboWidth, -1);
  containerAddChild(m, m->sort, content.x + content.width - kComboWidth, y);
  y += widgetRect(m->sort).height + 4;
  int32_t bottom = content.y + content.height;
  for (int i = 1; i >= 0; --i) {
    titleSetFont(m->lines[i], kFontSmall);
    widgetResize(m->lines[i], content.width, -1);
    bottom -= titleHeight(m->lines[i]);
    containerAddChild(m, m->lines[i], content.x, bottom);
  }
  // Rows that fit between the combo and the information lines, less a 4-pixel gap and the header.
  // With 400 pixels free and a 30-pixel header, (400 - 4 - 30) / 30 gives 12 rows.
  const int32_t rows = (bottom - 4 - y - m->table->headerHeight) / kRowHeight;
  m->table->setRows(rows, kRowHeight);
  widgetResize(m->table, widgetRect(m->table).width, rows * kRowHeight + m->table->headerHeight);
  // The table is centred horizontally in the window.
  containerAddChild(m, m->table, (widgetRect(m).width - widgetRect(m->table).width) / 2, y);
  tableSetProvider(m->table, m->provider);
  containerSetFocusChild(m, m->table);
  showInfo(m);
  osdEnterApplication(osdManagerPeek());
  // The flag makes classDestroy leave the OSD application exactly once, and only if it was
  // entered.
  m->holdsApplication = true;
  return 1;
}

void TimerManager::classDestroy(Object* self) {
  auto* m = static_cast<TimerManager*>(self);
  // An editor still open is closed with the window.
  if (Widget* editor = live_findAs<EditTimerDialog>(m->editor)) widgetClose(editor);
  if (m->holdsApplication) osdLeaveApplication(osdManagerPeek(), 0);
  m->holdsApplication = false;
  widgetDestroy(m->table);
  widgetDestroy(m->sort);
  widgetDestroy(m->title);
  widgetDestroy(m->lines[0]);
  widgetDestroy(m->lines[1]);
  object_delete(m->provider);
  m->table = nullptr;
  m->sort = nullptr;
  m->title = nullptr;
  m->lines[0] = m->lines[1] = nullptr;
  m->provider = nullptr;
}

std::string TimerManager::shownText() const { return std::to_string(managerRowCount(provider)) + " timers"; }

bool timerManagerOpen() {
  TimerManager* m = object_create<TimerManager>();
  // False when the window cannot be created or shown.
  return m && desktopShowAndFocus(desktopGet(), m);
}
