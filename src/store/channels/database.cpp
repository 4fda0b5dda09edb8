#include "store/channels/database.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/files/file.h"
#include "store/channels/channel_db.h"
#include "store/records/record_file.h"

namespace {

constexpr const char* kRestoreOrder[] = {"Configuration", "Network",   "CalendarEntry", "Favourites", "LNB",
                                         "Satellite",     "Transport", "Channel",       "Timer"};
constexpr const char* kCloseOrder[] = {"CalendarEntry", "Configuration", "Network", "Timer",    "Channel",
                                       "Favourites",    "Transport",     "LNB",     "Satellite"};

std::mutex g_opensLock;
std::map<std::string, DatabaseOpen>& registeredOpens() {
  static std::map<std::string, DatabaseOpen> opens;
  return opens;
}

const RecordKind* channelKind(const std::string& name) {
  for (const RecordKind* k : {&kindOf<Satellite>(), &kindOf<Transport>(), &kindOf<LNB>(), &kindOf<Channel>(),
                              &kindOf<Favourite>(), &kindOf<Network>(), &kindOf<CalendarEntry>()})
    if (name == k->name) return k;
  return nullptr;
}

void openKind(const std::string& name) {
  if (const RecordKind* kind = channelKind(name)) {
    kindOpen(*kind);
    if (kind->afterRestore) kind->afterRestore();
    return;
  }
  DatabaseOpen open = nullptr;
  {
    std::lock_guard guard(g_opensLock);
    auto it = registeredOpens().find(name);
    if (it != registeredOpens().end()) open = it->second;
  }
  if (open) open();
}

// The members of the archive that a restore would use, inflated; false when the archive cannot be
// loaded or a member is damaged.
bool loadMembers(const char* archivePath, std::map<std::string, std::vector<uint8_t>>& members) {
  std::vector<uint8_t> archive;
  if (!archivePath || !archiveLoad(archivePath, false, archive)) return false;
  for (const char* name : kRestoreOrder) {
    std::vector<uint8_t> data;
    int found = archiveMember(archive.data(), static_cast<int32_t>(archive.size()), std::string(name) + ".dat", data);
    if (found < 0) {
      printf("\n\t[REPOSITORY] %s: member %s.dat is damaged, nothing restored\n", archivePath, name);
      return false;
    }
    if (found) members[name] = std::move(data);
  }
  return true;
}

}  // namespace

void databaseRegisterOpen(const char* name, DatabaseOpen open) {
  if (!name) return;
  std::lock_guard guard(g_opensLock);
  registeredOpens()[name] = open;
}

void databaseCloseAll(int deleteFiles) {
  storeLock();
  for (const char* name : kCloseOrder)
    if (!repositoryClose(name, deleteFiles) && deleteFiles) file_remove(repositoryPath(name).c_str());
  storeUnlock();
}

int databaseArchiveCheck(const char* archivePath) {
  std::map<std::string, std::vector<uint8_t>> members;
  return loadMembers(archivePath, members) ? 1 : 0;
}

int databaseRestoreAll(const char* archivePath) {
  std::map<std::string, std::vector<uint8_t>> members;
  if (!loadMembers(archivePath, members)) return 0;
  storeLock();
  int ok = 1;
  for (const char* name : kRestoreOrder) {
    auto it = members.find(name);
    if (it != members.end()) {
      // An open kind is closed first so that its open reads the restored file.
      repositoryClose(name, 0);
      const std::vector<uint8_t>& data = it->second;
      if (!file_writeAll(repositoryPath(name).c_str(), data.data(), static_cast<int32_t>(data.size()))) ok = 0;
    }
    openKind(name);
  }
  storeUnlock();
  return ok;
}

const char* defaultDatabasePath() { return "data/default.zip"; }

int databaseDefaultsNeeded() {
  for (const char* name : {"Favourites", "LNB", "Satellite", "Transport"})
    if (file_size(repositoryPath(name).c_str(), nullptr) <= 16) return 1;
  return 0;
}

int databaseLoadDefaults(const char* archivePath) {
  if (!databaseArchiveCheck(archivePath)) return 0;
  storeLock();
  databaseCloseAll(1);
  int ok = databaseRestoreAll(archivePath);
  storeUnlock();
  return ok;
}
