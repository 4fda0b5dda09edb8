#pragma once
// Shared open files of recordings: the recorder and the player may hold the same media and index file.
// Each path is opened once; later opens share the handle and count users.
//
// Locking: one mutex guards the table and is held while a file is opened or closed; nothing outside
// the mass-storage layer is called with it held.
#include <cstdint>

// The handle of the open file (user count + 1), or a new one opened with the storage mode; -1 on failure.
int32_t dvrFileOpen(const char* path, int32_t mode);
// User count - 1; closes the file at 0. False when the path is not open.
bool dvrFileClose(const char* path);
// Closes by handle (for TV control, which keeps handles).
bool dvrFileCloseHandle(int32_t handle);
bool dvrFileIsOpen(const char* path);
