#pragma once
// Recordings as files: writing and reading the metadata record, deleting a recording's files, adopting
// a media file the receiver did not record, and listing the recordings of a folder.
#include <cstdint>
#include <string>
#include <vector>

#include "pvr/recordings/recording.h"

// Writes the metadata record (temporary file, then rename, so a crash leaves the old or the new record
// whole) and inserts the recording into the catalogue when its id is not there. False on failure.
bool recordingWriteMetadata(const RecordingRef& r);
// A new recording from a metadata file by the layout rules; null when unreadable or rejected.
RecordingRef recordingReadMetadata(const std::string& path);
// Deletes the metadata record, the index file and the media file, and drops the recording from the
// catalogue. Files still open for recording or playback are left in place. False when nothing was deleted.
bool recordingDelete(const Recording& r);
// A recording for the media file `folder` + `name` (kind 4, new id, title = the file's base name,
// media kind as given or by extension). Null when the path exceeds 255 bytes or the kind is unknown.
RecordingRef recordingAdopt(const std::string& folder, const std::string& name, int mediaKind, int64_t now);
// The recordings of both stores whose media file lies directly in `folder` (with trailing '/'), read
// from the metadata folder of the folder's store and put into the catalogue; sorted by media path.
std::vector<RecordingRef> recordingListFolder(const std::string& folder);
// Reads every metadata record of both stores into the catalogue (start-up). The number read.
int recordingLoadCatalogue();
