#pragma once
// The installation backup: the user database's record files in one archive, "data/backup.zip", and
// loading an archive of that shape (the backup, or the default database) back through the store's
// checked restore.
#include <cstdint>
#include <string>

class Configuration;

constexpr const char* kBackupPath = "data/backup.zip";

// Writes every kind of the user database that has records (open kinds as they are in memory, the
// others as their files hold them) into the backup archive, deflated, replacing the old archive
// through a temporary file and a rename. 1 done, 0 failed (the old archive untouched).
int backupSave();
// Replaces the user database with the archive's: the archive must be whole (not cut short) and every
// member is read and checked before any file changes, so an archive that is missing or damaged
// changes nothing (0). After a load the receiver follows it (restoreApply).
int backupLoad(const char* archivePath);
// What follows a restore of the user database: TV control's lists rebuilt, the texts of the restored
// menu language, the restored output setting (passed on when it differs from `before`, the
// configuration as it was; always without one).
void restoreApply(const Configuration* before);
// The archive's time of change (seconds since 1970, UTC); 0 when it does not exist.
int64_t backupTime(const char* archivePath);
