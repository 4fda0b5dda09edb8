#pragma once
// What the channel manager does with its edits when it closes, and the deletion of whole groups of
// channels. Runs on the event task under the toolkit lock; the store calls take the store lock.
#include <cstdint>

class ChManTableProvider;

// Saves the edits: each copy's working number becomes its channel number, the copies go to the
// store in one safe save (undone when it fails), the channels marked for deletion are removed, the
// channel file is saved with renumbering and TV control reloads its lists. 1 done; 0 when the first
// save failed (the store and the file as they were, the edits still pending).
int chmanCommit(ChManTableProvider* p);
// Throws the edits and the deletion marks away; the store and the channel file stay untouched.
void chmanDiscard(ChManTableProvider* p);
// Saves the channel file after changes made straight in the database (group deletes) and lets TV
// control reload; 1 done.
int chmanSaveDatabase();

enum class ChManGroup { transport, satellite, all };
// Removes every channel of the group of channel `id` from the database; the number removed.
int chmanDeleteGroup(uint32_t id, ChManGroup group);
