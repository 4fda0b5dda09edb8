#include "app/install/backup_archive.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "broadcast/tv/tv_control.h"
#include "graphics/files/zip.h"
#include "gui/theme/resources.h"
#include "host/root.h"
#include "runtime/time/clock.h"
#include "store/channels/database.h"
#include "store/config/config.h"
#include "store/records/record_bytes.h"
#include "store/records/repository.h"

namespace {

// The kinds a restore reads back, in its order.
const char* const kKinds[] = {"Configuration", "Network",   "CalendarEntry", "Favourites", "LNB",
                              "Satellite",     "Transport", "Channel",       "Timer"};

// The bytes of a kind's record file as a save would write them now; empty when it has none.
std::vector<uint8_t> kindBytes(const char* name) {
  if (repositoryIsOpen(name)) {
    RecordOut out;
    return repositorySerialize(name, out) ? out.data() : std::vector<uint8_t>();
  }
  std::ifstream file(host_mapPath(repositoryPath(name)), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

int backupSave() {
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<std::string> names;
  storeLock();
  for (const char* kind : kKinds) {
    std::vector<uint8_t> b = kindBytes(kind);
    if (b.size() <= size_t(kRecordHeaderSize)) continue;
    bytes.push_back(std::move(b));
    names.push_back(std::string(kind) + ".dat");
  }
  storeUnlock();
  if (bytes.empty()) return 0;
  std::vector<ZipWriteMember> members;
  for (size_t i = 0; i < bytes.size(); i++)
    members.push_back({names[i].c_str(), bytes[i].data(), int32_t(bytes[i].size()), clock_now()});
  return zip_writeArchive(kBackupPath, members.data(), int32_t(members.size())) == 1;
}

int backupLoad(const char* archivePath) {
  if (!databaseRestoreAll(archivePath)) return 0;
  // No copy of the configuration before: taking one would open (and write) it even when the load
  // fails; the output setting is passed on whatever it was.
  restoreApply(nullptr);
  return 1;
}

void restoreApply(const Configuration* before) {
  tvRefreshLists();
  RecordRef<Configuration> now = configGet();
  resReset();
  resSelectLanguage(menuLanguageCode(now.get()));
  applyOutputSetting(now.get(), before);
}

int64_t backupTime(const char* archivePath) {
  struct stat st {};
  return ::stat(host_mapPath(archivePath).c_str(), &st) == 0 ? int64_t(st.st_mtime) : 0;
}
