#pragma once
// Editing through a table: copy-on-write record access, adding and deleting rows, committing the
// pending changes in ascending id order, re-applying them after a provider rebuilt its rows, and the
// question asked when a screen with unsaved changes closes.
#include <cstdint>

#include "gui/tables/table.h"

// The record of page row n. For writing, the first access makes a private copy (the provider's
// copyRecord), records a modified-change holding it and puts the copy in the row's place; later
// accesses give that copy. 0 when there is no row, or for writing when the provider cannot copy.
int tableRecord(Table* t, int32_t row, int forWriting, Object** out);
// The same for writing at a provider position, any row of the provider: `*out` the private copy and,
// when asked, `*copyPos` the row that now holds it (the position given stops being valid).
int providerRecordForWriting(TableDataProvider* p, TablePos pos, Object** out, TablePos* copyPos = nullptr);
// Appends a row with the record (taken over on success) and records an added-change; a record
// deleted earlier in the same edit comes back as modified. 0 for a record whose id has a pending
// added or modified change, or when the provider refuses.
int tableAddRecord(Table* t, Object* record);
// Removes page row n and records a deleted-change for its record. A record added in the same edit
// simply goes: its change is dropped and the record destroyed.
int tableDeleteRow(Table* t, int32_t row);
// Writes every pending change to the store in ascending id order, then lets the provider finish
// (a store provider saves, or undoes everything on a failure). 1: done and the changes are gone;
// 0: nothing was written and the changes are still pending.
int tableCommit(Table* t);
int providerCommit(TableDataProvider* p);
// After the provider rebuilt its rows: the copies of modified records replace their rows, added
// records are appended, deleted records' rows removed; the anchor becomes the first row.
void tableReapplyChanges(TableDataProvider* p);

// What happened when a table's window closed: 1 saved, 0 discarded (or nothing to save).
using TableSaveDone = void (*)(Table* table, int saved, void* userData);
// With pending changes, asks (the text, or the "save the changes?" string) and commits on yes or
// discards on no; then calls `done` and destroys the table's parent window. A commit that fails
// tells the user and leaves the window open with the changes still pending. Without changes the
// window goes at once.
void tableConfirmSave(Table* t, const char16_t* text, TableSaveDone done = nullptr, void* userData = nullptr);
