#include "gui/tables/table_edit.h"

#include <algorithm>

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/live_objects.h"
#include "gui/tables/table_look.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "store/containers/map.h"

namespace {

// A second counted handle on the record that `held` stands for (sharing its count).
Reference* share(Reference* held) { return held ? reference_new(held) : nullptr; }

// The row's anchor duty passes on when the row leaves: to the next matching row, else the previous.
void leaveAnchor(Table* t, TablePos pos) {
  TableDataProvider* p = t->provider;
  if (p->anchor != pos) return;
  TablePos next = tableNextMatch(t, pos);
  p->anchor = next ? next : tablePrevMatch(t, pos);
}

// The page after a row went: the cursor stays on the page's rows, and the id follows it.
void afterRemoval(Table* t) {
  t->cursor = std::min(t->cursor, std::max(0, tablePageRows(t) - 1));
  tableUpdateCursorId(t);
  tableChanged(t, kTableChangeRefresh);
}

}  // namespace

int tableRecord(Table* t, int32_t row, int forWriting, Object** out) {
  TablePos pos = tableRowPos(t, row);
  if (!pos || !out) return 0;
  if (forWriting) return providerRecordForWriting(t->provider, pos, out);
  return t->provider->getRecord(pos, 0, out) && *out;
}

int providerRecordForWriting(TableDataProvider* p, TablePos pos, Object** out, TablePos* copyPos) {
  if (!p || !pos || !out) return 0;
  Object* record = nullptr;
  if (!p->getRecord(pos, 0, &record) || !record) return 0;
  const uint32_t id = record->serial;
  if (copyPos) *copyPos = pos;
  if (providerChange(p, id)) {
    *out = record;
    return 1;
  }
  Object* copy = nullptr;
  if (!p->copyRecord(pos, 0, &copy) || !copy) return 0;
  copy->serial = id;
  Reference* row_ref = reference_new(copy);
  if (!row_ref) {
    object_delete(copy);
    return 0;
  }
  if (!p->insert(pos, 1, row_ref)) {
    reference_release(row_ref);
    return 0;
  }
  // The copy sits right after the record's row; the record's row goes.
  TablePos at = p->next(pos);
  const bool wasAnchor = p->anchor == pos;
  p->remove(pos, 0);
  if (wasAnchor) p->anchor = at;
  if (copyPos) *copyPos = at;
  *out = copy;
  return providerPutChange(p, tableChangeNew(share(row_ref), id, kChangeModified));
}

int tableAddRecord(Table* t, Object* record) {
  if (!t || !t->provider || !record) return 0;
  TableDataProvider* p = t->provider;
  const uint32_t id = record->serial;
  TableDataChange* earlier = providerChange(p, id);
  if (earlier && earlier->type != kChangeDeleted) return 0;
  Reference* row_ref = reference_new(record);
  if (!row_ref) return 0;
  if (!p->insert(nullptr, 0, row_ref)) {
    reference_detach(row_ref);
    reference_release(row_ref);
    return 0;
  }
  if (!p->anchor) tableResetToFirst(t);
  return providerPutChange(p, tableChangeNew(share(row_ref), id, earlier ? kChangeModified : kChangeAdded));
}

int tableDeleteRow(Table* t, int32_t row) {
  TablePos pos = tableRowPos(t, row);
  if (!pos) return 0;
  TableDataProvider* p = t->provider;
  Object* record = nullptr;
  if (!p->getRecord(pos, 0, &record) || !record) return 0;
  const uint32_t id = record->serial;
  TableDataChange* earlier = providerChange(p, id);
  TableDataChange* change = nullptr;
  if (earlier && earlier->type == kChangeAdded) {
    // Never stored: nothing to delete in the store, and the record goes with its row.
    providerDropChange(p, id);
  } else {
    // The change keeps the record (the copy, when it was edited) for the store to be told about.
    Reference* held = earlier ? share(earlier->record) : p->shareRecord(pos, 0);
    if (!(change = tableChangeNew(held, id, kChangeDeleted))) {
      reference_release(held);
      return 0;
    }
  }
  leaveAnchor(t, pos);
  if (!p->remove(pos, 0)) {
    object_delete(change);
    return 0;
  }
  if (change && !providerPutChange(p, change)) return 0;
  afterRemoval(t);
  return 1;
}

int providerCommit(TableDataProvider* p) {
  if (!p || !p->changes) return 0;
  int ok = 1;
  for (MapNode* node = mapFirst(p->changes); ok && node; node = mapNext(p->changes, node)) {
    auto* change = static_cast<TableDataChange*>(node->value);
    ok = p->commitChange(change->serial, change->record, change->type);
  }
  ok = p->commitFinish(ok);
  if (ok) providerDiscardChanges(p);
  return ok;
}

int tableCommit(Table* t) { return t ? providerCommit(t->provider) : 0; }

void tableReapplyChanges(TableDataProvider* p) {
  if (!p || !p->changes) return;
  for (MapNode* node = mapFirst(p->changes); node; node = mapNext(p->changes, node)) {
    auto* change = static_cast<TableDataChange*>(node->value);
    TablePos pos = change->type == kChangeAdded ? nullptr : providerFindId(p, change->serial);
    if (change->type == kChangeDeleted) {
      if (pos) p->remove(pos, 0);
      continue;
    }
    Reference* row_ref = share(change->record);
    if (!row_ref) continue;
    if (!p->insert(pos, pos ? 1 : 0, row_ref)) {
      reference_release(row_ref);
      continue;
    }
    if (pos) p->remove(pos, 0);
  }
  p->anchor = p->first();
}

// --- the question on closing ---

namespace {

void closeWindow(Table* t, int saved) {
  if (t->saveDone) t->saveDone(t, saved, t->saveUserData);
  t->saveDone = nullptr;
  if (Widget* window = widgetTopLevel(t)) {
    EventPayload payload;
    payload.word[0] = reinterpret_cast<intptr_t>(window);
    eventPost(nullptr, kEventDestroyWindow, &payload);
  }
}

// The prompt's user data is the table's serial, so a table gone meanwhile is never touched.
void saveAnswered(MessagePrompt*, int32_t answer, void* userData) {
  auto* t = live_findAs<Table>(uint32_t(reinterpret_cast<uintptr_t>(userData)));
  if (!t) return;
  // A key answers with the button index: 0 is yes.
  if (answer != 0) {
    providerDiscardChanges(t->provider);
    closeWindow(t, 0);
    return;
  }
  if (tableCommit(t)) {
    closeWindow(t, 1);
    return;
  }
  PromptRecord r;
  r.text = resString(STR_SAVE_FAILED);
  r.type = kPromptOk;
  if (MessagePrompt* notice = promptCreate(&r, 0)) desktopShowAndFocus(desktopGet(), notice);
}

}  // namespace

void tableConfirmSave(Table* t, const char16_t* text, TableSaveDone done, void* userData) {
  if (!t) return;
  t->saveDone = done;
  t->saveUserData = userData;
  if (providerChangeCount(t->provider) == 0) return closeWindow(t, 0);
  void* serial = reinterpret_cast<void*>(uintptr_t(t->serial));
  if (Prompt* prompt = promptYesNo(text ? text : resString(STR_SAVE_CHANGES), saveAnswered, serial))
    desktopShowAndFocus(desktopGet(), prompt);
}
