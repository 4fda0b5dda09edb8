#pragma once
// The packages the receiver assembles from its files (the user database, the backup archive, the
// software), reading a whole file into the update pool, and installing the record files a package
// carries through the store's checked restore.
#include <cstdint>

#include "store/packages/package.h"

// The whole file in a block of POOL_FTA_APPLICATION_UPDATE (free it with packageFreeBlock); null for a
// missing, unreadable or empty file.
uint8_t* readWholeFile(const char* path, int32_t* size);

// Word 0 = 0, word 1 = the hardware code, and eight entries of types 16 to 23 (version 1, second code
// 0xFFFF), each the whole record file of its kind (an absent file gives an entry without data).
// 0, or -1 when memory runs out (the package is then empty).
int userDbPackage(Package* package);
// One entry of type 24 with the whole of "data/backup.zip" (without data when there is none).
int backupPackage(Package* package);
// Entries of types 2, 4 and 3 from the software image; this system has none, so the package stays
// empty and the result is -1.
int softwarePackage(Package* package);

// The repository name of a record-file entry type (16 to 23), else null.
const char* packageKindName(int32_t type);

enum PackageInstall : int32_t {
  kInstallDone = 0,
  kInstallNothing = 1,  // no entry this system installs
  kInstallRefused = 2,  // an entry is damaged: nothing changed
  kInstallFailed = 3,   // a file could not be written
};
// Installs the record files (types 16 to 23) and the backup archive (type 24: the user database is
// restored from it) of a decoded package. Every such entry is checked first, each record file read
// whole by its kind's readers (an entry's zero padding is told from its records); only when all are
// sound does the store's restore write them and reopen the kinds. Entries without data and software
// parts are left alone. The caller refreshes what shows the lists.
PackageInstall packageInstall(const Package* package);
