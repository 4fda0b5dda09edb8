#pragma once
// Where recordings live on the two stores and how their files are named: the PVR folder of each store
// with its "METADATA/" folder of metadata records, media files named by the recording id and kind,
// index files "<id>ind.ind".
#include <cstdint>
#include <string>
#include <vector>

#include "pvr/recordings/recording.h"

constexpr const char* kStoreRoots[2] = {"/pqn/kelvo/app/KELVO/FLASH/hdd", "/pqn/kelvo/app/KELVO/FLASH/usb"};
constexpr const char* kPvrFolders[2] = {"/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/", "/pqn/kelvo/app/KELVO/FLASH/usb/PVR/"};
constexpr const char* kStoreVolumes[2] = {"hdd", "usb"};

// The store of a path: 1 when it begins with the USB store's root, otherwise 0.
int recordingStoreOf(const std::string& path);
// Media kind of a file name by the first extension its upper-cased name contains, -1 for none.
int recordingClassify(const std::string& name);
// ".TS", ".AU" or ".CAP" by media kind; "" outside 0..2.
const char* recordingExtension(int mediaKind);

// The media and index paths the receiver gives a new recording of `store`.
std::string recordingMediaPathFor(uint32_t id, int mediaKind, int store);
std::string recordingIndexPathFor(uint32_t id, int mediaKind, int store);
// The index of a recording: its stored index path; none for audio and pictures; for a media path
// containing ".ts" or ".TS" that path without its last three characters and "ind.ind".
std::string recordingIndexPath(const Recording& r);
// The metadata file: "<store PVR folder>METADATA/<media base name>.MET", or "<id>.MET" without a media
// path. When that name is already taken by another recording's record, "<id>.MET" (names never collide).
std::string recordingMetadataPath(const Recording& r);
// The folder part of the media path, with its trailing '/'.
std::string recordingFolder(const Recording& r);

// A new 24-bit id: the time masked to 24 bits (a random step when the same second gave one already),
// moved on past ids of the catalogue and ids with a "%08X.MET" file on either store. Never 0.
uint32_t recordingNewId(int64_t now);
// For tests: the seed of the random step.
void recordingSeedIds(uint32_t seed);

// The size text of `bytes`: unit 1 KB, 2 MB, 3 GB, 0 automatic, any other KB with 3 decimals.
std::string recordingSizeText(int64_t bytes, int unit);
// The media file's size as text; a missing file counts as 0.
std::string recordingSizeText(const Recording& r, int unit);

// Creates the PVR folder and its "METADATA/" folder of a store; false when they cannot be made.
bool recordingMakeFolders(int store);
// The names of the "*.MET" files (any case) of a store's metadata folder, sorted.
std::vector<std::string> recordingMetadataFiles(int store);
