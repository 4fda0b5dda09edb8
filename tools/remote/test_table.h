#pragma once
// The table test screen for scripts: 2,000 channel rows (a record file of its own, "TestChannels",
// written on first use) in a table with a name search. OK renames the cursor row (a pending change),
// EXIT asks whether to save. The "table" section of the dump tells rows, cursor, first row shown,
// search text and pending changes.
bool testTable_open();
// The dump section and the condition "table-search TEXT".
void testTable_register();
