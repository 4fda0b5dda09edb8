#pragma once
// Shared between the slot files: the slot lock and the slot bookkeeping.
#include <mutex>

#include "broadcast/tv/tv_internal.h"
#include "broadcast/tv/tv_slots.h"

// Guards the slots and the path fields: the GUI, the scheduler, the recorder, the tuner task and the
// DVR's end task all change them. It is TV control's own lock, which guards the paths elsewhere.
TvMutex& tvSlotLock();
// The slot with the number, or null when its input does not exist.
TvSlot* tvSlotAt(TvControl& tv, int slot);
void tvFreeSlot(TvSlot& slot);
// A path records while any of its slots is occupied (the slot being stopped left out); the other
// paths of its group are held while it records, and the platform's indication follows.
void tvUpdateRecordingFlag(TvControl& tv, TvPath& path, const TvSlot* stopping);
// The recording a slot holds, through the recorder's look-up (none for a free slot).
TvRecordingRef tvFindRecording(const TvSlot& slot);
bool tvIsTimeshiftKind(int kind);
// Writes the recording's metadata through the recorder once this thread holds none of TV control's
// locks (a copy of the recording is written).
void tvWriteMetadata(const TvRecording& recording);
bool tvIsRecordingKind(int kind);
