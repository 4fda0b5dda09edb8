#pragma once
// Copying and deleting a recording as a whole: its media file, its index file (when it has one) and its
// metadata record.
//
// A copy writes every file under a temporary name and renames it only once all of them are whole; a
// copy that fails or is cancelled removes what it wrote and leaves the source untouched. A deletion
// first moves every file aside; when one cannot be moved (it is open, or the rename fails), the others
// are moved back and nothing is deleted.
//
// Locking rule: the copy runs on its own task and touches only its own files and the catalogue (which
// has its own lock); the control block is shared with the screen through atomics only.
#include <atomic>
#include <cstdint>
#include <string>

#include "pvr/recordings/recording.h"

// What a running copy shares with the screen that watches it.
struct CopyControl {
  std::atomic<int32_t> percent{0};
  std::atomic<bool> cancel{false};
};

enum CopyResult : int32_t { kCopyDone = 0, kCopyFailed = 1, kCopyCancelled = 2 };

// Copies the recording into `targetFolder` (with trailing '/'): a new recording with a new id whose
// media and index files lie in that folder and whose metadata goes to the target store's metadata
// folder. A target path longer than 255 bytes fails. `made` gets the copy when done.
CopyResult recordingCopyTo(const Recording& r, const std::string& targetFolder, CopyControl* control,
                           RecordingRef* made = nullptr, int64_t now = 0);

// Deletes the metadata record, the index and the media file of the recording together, and drops it
// from the catalogue; false (every file still in place) when one of them cannot go.
bool recordingDeleteWhole(const Recording& r);

// For tests: a file name whose rename fails (the simulated fault of a store), empty for none.
void recordingOpsFailRename(const std::string& pathPart);
