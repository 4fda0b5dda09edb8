#include "store/packages/package_files.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "graphics/files/file.h"
#include "runtime/pool.h"
#include "store/channels/database.h"
#include "store/records/repository.h"

namespace {

constexpr const char* kBackupArchive = "data/backup.zip";
// Where a carried backup archive is put while the database is restored from it.
constexpr const char* kCarriedBackup = "data/package_backup.zip";

struct KindType {
  int32_t type;
  const char* name;
};
constexpr KindType kKinds[] = {
    {kEntrySatellite, "Satellite"}, {kEntryTransport, "Transport"},         {kEntryLnb, "LNB"},
    {kEntryChannel, "Channel"},     {kEntryConfiguration, "Configuration"}, {kEntryFavourites, "Favourites"},
    {kEntryTimer, "Timer"},         {kEntryCalendar, "CalendarEntry"}};

// Adds the whole file as an entry (without data when it is absent); false when memory runs out.
bool addFileEntry(Package* package, int32_t type, const char* path) {
  int32_t size = 0;
  uint8_t* data = readWholeFile(path, &size);
  PackageEntry* entry = packageAddEntry(package, type, 1, kDatabaseCode, data, size);
  packageFreeBlock(data, size);
  return entry != nullptr;
}

// The record file an entry carries: its data padded to 4 bytes ends with up to three zero bytes that
// belong to no record, so the longest length whose bytes read soundly wins.
std::vector<uint8_t> recordFileOf(const char* name, const PackageEntry& entry) {
  std::vector<uint8_t> bytes(entry.data, entry.data + entry.length);
  for (int cut = 0; cut <= 3 && size_t(cut) < bytes.size(); cut++) {
    if (cut > 0 && bytes[bytes.size() - size_t(cut)] != 0) break;
    if (repositoryDecode(name, bytes.data(), bytes.size() - size_t(cut)) > 0) {
      bytes.resize(bytes.size() - size_t(cut));
      break;
    }
  }
  return bytes;
}

// The length of the zip archive an entry carries: it ends with its end-of-central-directory record
// (22 bytes and the comment), after which only the entry's zero padding may follow.
int32_t archiveLength(const PackageEntry& entry) {
  const uint8_t* d = entry.data;
  for (int32_t cut = 0; cut <= 3 && cut < entry.length; cut++) {
    if (cut > 0 && d[entry.length - cut] != 0) break;
    const int32_t end = entry.length - cut;
    for (int32_t comment = 0; comment <= 0xFFFF && end - 22 - comment >= 0; comment++) {
      const uint8_t* e = d + end - 22 - comment;
      if (e[0] == 'P' && e[1] == 'K' && e[2] == 5 && e[3] == 6 && (e[20] | e[21] << 8) == comment) return end;
    }
  }
  return entry.length;
}

}  // namespace

uint8_t* readWholeFile(const char* path, int32_t* size) {
  int32_t length = 0;
  uint8_t* data = path ? file_readAll(path, POOL_FTA_APPLICATION_UPDATE, &length) : nullptr;
  if (data && length == 0) {
    pool_free(POOL_FTA_APPLICATION_UPDATE, data, 0);
    data = nullptr;
  }
  if (size) *size = data ? length : 0;
  return data;
}

int userDbPackage(Package* package) {
  if (!package) return -1;
  package->word0 = 0;
  package->word1 = kHardwareCode;
  for (const KindType& k : kKinds) {
    if (!addFileEntry(package, k.type, repositoryPath(k.name).c_str())) {
      packageFreeEntries(package);
      return -1;
    }
  }
  return 0;
}

int backupPackage(Package* package) {
  if (!package) return -1;
  package->word0 = 0;
  package->word1 = kHardwareCode;
  if (addFileEntry(package, kEntryBackup, kBackupArchive)) return 0;
  packageFreeEntries(package);
  return -1;
}

int softwarePackage(Package* package) {
  if (!package) return -1;
  package->word0 = 0;
  package->word1 = kHardwareCode;
  // No software image on this system: the package stays empty and is released at once.
  packageFreeEntries(package);
  return -1;
}

const char* packageKindName(int32_t type) {
  for (const KindType& k : kKinds)
    if (k.type == type) return k.name;
  return nullptr;
}

PackageInstall packageInstall(const Package* package) {
  if (!package) return kInstallNothing;
  if (package->word1 != kHardwareCode)
    printf("\n\t[UPDATE] packageInstall: the package is for hardware %04X, this is %04X; installing anyway\n",
           package->word1, kHardwareCode);
  databaseDescribeKinds();
  std::map<std::string, std::vector<uint8_t>> files;
  const PackageEntry* backup = nullptr;
  for (int32_t i = 0; i < package->count && i < kPackageSlots; i++) {
    const PackageEntry* e = package->entries[i];
    if (!e || e->length <= 0) continue;
    if (e->type == kEntryBackup) {
      backup = e;
    } else if (const char* name = packageKindName(e->type)) {
      if (files.count(name)) {
        printf("\n\t[UPDATE] packageInstall: two entries for %s, nothing installed\n", name);
        return kInstallRefused;
      }
      files[name] = recordFileOf(name, *e);
    }
  }
  if (files.empty() && !backup) return kInstallNothing;
  // The carried archive is checked before anything changes, as the record files are by their restore.
  if (backup) {
    if (!file_writeAll(kCarriedBackup, backup->data, archiveLength(*backup))) return kInstallFailed;
    if (!databaseArchiveCheck(kCarriedBackup)) {
      file_remove(kCarriedBackup);
      printf("\n\t[UPDATE] packageInstall: the backup archive is damaged, nothing installed\n");
      return kInstallRefused;
    }
  }
  PackageInstall result = kInstallDone;
  if (!files.empty()) {
    const int restored = databaseRestoreFiles("update package", files);
    if (restored < 0) result = kInstallRefused;
    if (restored == 0) result = kInstallFailed;
  }
  if (result == kInstallDone && backup && !databaseRestoreAll(kCarriedBackup)) result = kInstallFailed;
  if (backup) file_remove(kCarriedBackup);
  return result;
}
