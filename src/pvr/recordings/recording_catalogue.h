#pragma once
// The catalogue: every known recording by id. Used from the event task, the scheduler task and TV
// control's tasks.
//
// Locking: one mutex guards the map; it is held only inside these functions, which call nothing
// outside the catalogue. Recordings handed out are shared; a caller that changes one holds the only
// writer's role for it (the recorder while recording, the screens otherwise) and rewrites its metadata.
#include <cstdint>
#include <vector>

#include "pvr/recordings/recording.h"

// Inserts or replaces the recording under its id.
void catalogueInsert(const RecordingRef& r);
RecordingRef catalogueFind(uint32_t id);
// False when the id was not there.
bool catalogueRemove(uint32_t id);
// Every recording, by id.
std::vector<RecordingRef> catalogueList();
void catalogueClear();
