#include "store/channels/database.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "graphics/files/file.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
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

using Members = std::map<std::string, std::vector<uint8_t>>;

// Tells the repositories the readers of every kind the store owns, so members can be checked.
void describeKinds() {
  for (const RecordKind* k :
       {&kindOf<Satellite>(), &kindOf<Transport>(), &kindOf<LNB>(), &kindOf<Channel>(), &kindOf<Favourite>(),
        &kindOf<Network>(), &kindOf<CalendarEntry>(), &kindOf<Configuration>()})
    kindDescribe(*k);
}

bool collectId(const Object* record, void* ids) {
  static_cast<std::vector<uint32_t>*>(ids)->push_back(record->serial);
  return true;
}

// The transports a restored Channel member may name: those of the archive's Transport member, or,
// without one, the stored ones.
struct TransportIds {
  std::vector<uint32_t> ids;
};

bool channelNamesKnownTransport(const Object* record, void* known) {
  const auto& ids = static_cast<TransportIds*>(known)->ids;
  uint32_t id = static_cast<const Channel*>(record)->transportId;
  return ids.empty() || std::binary_search(ids.begin(), ids.end(), id);
}

// Whether the member reads soundly with its kind's readers. A kind whose readers nobody described
// (its owner is not built in) is said once and its member left out.
int checkMember(const char* archivePath, const char* name, const std::vector<uint8_t>& data, TransportIds& transports) {
  bool (*each)(const Object*, void*) = nullptr;
  void* user = nullptr;
  if (std::string(name) == "Transport") {
    transports.ids.clear();
    each = collectId;
    user = &transports.ids;
  } else if (std::string(name) == "Channel") {
    std::sort(transports.ids.begin(), transports.ids.end());
    each = channelNamesKnownTransport;
    user = &transports;
  }
  int sound = repositoryDecode(name, data.data(), data.size(), each, user);
  if (sound < 0) {
    static std::mutex saidLock;
    static std::set<std::string> said;
    std::lock_guard guard(saidLock);
    if (said.insert(name).second)
      printf("\n\t[REPOSITORY] %s: no reader is registered for %s.dat, so that member is not restored\n", archivePath,
             name);
  } else if (sound == 0) {
    printf("\n\t[REPOSITORY] %s: member %s.dat does not read soundly, nothing restored\n", archivePath, name);
  }
  return sound;
}

// The stored transports restored channels may name when the files bring no Transport of their own.
void storedTransportIds(TransportIds& transports) {
  storeLock();
  List* stored = repositoryIsOpen("Transport") ? Records<Transport>::list() : nullptr;
  for (ListPos p = firstPos(stored); p; p = nextPos(stored, p)) {
    ListValue v = nullptr;
    valueAt(stored, p, &v);
    transports.ids.push_back(recordOf(v)->serial);
  }
  clearAndDestroy(stored);
  object_delete(stored);
  storeUnlock();
}

// The members of the archive that a restore would use, inflated and read through their kinds'
// readers, before anything is touched; false when the archive cannot be loaded or any member is
// damaged or holds a record that cannot be right.
bool loadMembers(const char* archivePath, Members& members, bool keepsStoredTransports) {
  std::vector<uint8_t> archive;
  if (!archivePath || !archiveLoad(archivePath, false, archive)) return false;
  describeKinds();
  TransportIds transports;
  // Without a Transport member, restored channels must name the stored transports (of an open
  // repository: the check opens nothing, so it writes nothing).
  if (keepsStoredTransports) storedTransportIds(transports);
  for (const char* name : kRestoreOrder) {
    std::vector<uint8_t> data;
    int found = archiveMember(archive.data(), static_cast<int32_t>(archive.size()), std::string(name) + ".dat", data);
    if (found < 0) {
      printf("\n\t[REPOSITORY] %s: member %s.dat is damaged, nothing restored\n", archivePath, name);
      return false;
    }
    if (!found) continue;
    int sound = checkMember(archivePath, name, data, transports);
    if (sound == 0) return false;
    if (sound > 0) members[name] = std::move(data);
  }
  return true;
}

// Writes each member over its record file and opens every kind, in the restore order. Kinds without a
// member keep their file, or, with `emptyTheRest`, start empty.
int writeMembers(const Members& members, bool emptyTheRest) {
  int ok = 1;
  for (const char* name : kRestoreOrder) {
    auto it = members.find(name);
    // An open kind is closed first so that its open reads the restored file.
    repositoryClose(name, 0);
    if (it != members.end()) {
      const std::vector<uint8_t>& data = it->second;
      if (!file_writeAll(repositoryPath(name).c_str(), data.data(), static_cast<int32_t>(data.size()))) ok = 0;
    } else if (emptyTheRest) {
      file_remove(repositoryPath(name).c_str());
    }
    openKind(name);
  }
  return ok;
}

}  // namespace

void databaseRegisterOpen(const char* name, DatabaseOpen open) {
  if (!name) return;
  std::lock_guard guard(g_opensLock);
  registeredOpens()[name] = open;
}

void databaseDescribeKinds() { describeKinds(); }

int databaseRestoreFiles(const char* source, const std::map<std::string, std::vector<uint8_t>>& files) {
  describeKinds();
  TransportIds transports;
  if (!files.count("Transport")) storedTransportIds(transports);
  Members members;
  for (const char* name : kRestoreOrder) {
    auto it = files.find(name);
    if (it == files.end()) continue;
    int sound = checkMember(source, name, it->second, transports);
    if (sound == 0) return -1;
    if (sound > 0) members[name] = it->second;
  }
  if (members.empty()) return -1;
  storeLock();
  int ok = writeMembers(members, false);
  storeUnlock();
  return ok;
}

void databaseCloseAll(int deleteFiles) {
  storeLock();
  for (const char* name : kCloseOrder)
    if (!repositoryClose(name, deleteFiles) && deleteFiles) file_remove(repositoryPath(name).c_str());
  storeUnlock();
}

int databaseArchiveCheck(const char* archivePath) {
  Members members;
  return loadMembers(archivePath, members, true) ? 1 : 0;
}

int databaseRestoreAll(const char* archivePath) {
  Members members;
  if (!loadMembers(archivePath, members, true)) return 0;
  storeLock();
  int ok = writeMembers(members, false);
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
  Members members;
  if (!loadMembers(archivePath, members, false)) return 0;
  storeLock();
  // Every file that holds records is kept aside before the defaults replace it; when one cannot be,
  // nothing is replaced (the copies already made are harmless).
  for (const char* name : kCloseOrder) {
    std::string path = repositoryPath(name);
    if (file_size(path.c_str(), nullptr) > 16 &&
        recordFileKeepAside(path, ".old", "replaced by the default database").empty()) {
      storeUnlock();
      return 0;
    }
  }
  databaseCloseAll(0);
  int ok = writeMembers(members, true);
  storeUnlock();
  return ok;
}
