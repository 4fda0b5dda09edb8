/*
 * Keeps one storage handle per path with a count of its users, so several holders of the same file
 * share one open. dvrFileOpen either adds a user to an existing entry or opens the file and
 * records it. Both close functions drop one user through release, which closes the handle and
 * forgets the path when the count reaches zero. Every access to the table runs under its mutex.
 */
#include "pvr/recordings/dvr_file.h"

#include <map>
#include <mutex>
#include <string>

#include "devices/storage/storage.h"

namespace {

struct Open {
  int32_t handle = -1;
  int users = 0;
};
struct Table {
  std::mutex lock;
  std::map<std::string, Open> byPath;
};
Table& g() {
  static Table t;
  return t;
}

// The caller must hold the table lock. When the last user goes, the entry is erased and the
// iterator must not be used again.
void release(std::map<std::string, Open>::iterator it) {
  if (--it->second.users > 0) return;
  storage_close(it->second.handle);
  g().byPath.erase(it);
}

}  // namespace

int32_t dvrFileOpen(const char* path, int32_t mode) {
  if (!path || !*path) return -1;
  std::lock_guard guard(g().lock);
  auto it = g().byPath.find(path);
  // A path that is already open reuses its handle and ignores `mode`, even if that mode differs
  // from the first open.
  if (it != g().byPath.end()) {
    ++it->second.users;
    return it->second.handle;
  }
  int32_t handle = storage_open(path, mode);
  // A failed open leaves no entry behind, so a later call tries the storage layer again.
  if (handle < 0) return -1;
  g().byPath[path] = Open{handle, 1};
  return handle;
}

bool dvrFileClose(const char* path) {
  if (!path) return false;
  std::lock_guard guard(g().lock);
  auto it = g().byPath.find(path);
  if (it == g().byPath.end()) return false;
  release(it);
  return true;
}

bool dvrFileCloseHandle(int32_t handle) {
  std::lock_guard guard(g().lock);
  // This is a linear scan. The first entry holding the handle loses one user, just as a close by
  // its path would.
  for (auto it = g().byPath.begin(); it != g().byPath.end(); ++it)
    if (it->second.handle == handle) {
      release(it);
      return true;
    }
  return false;
}

bool dvrFileIsOpen(const char* path) {
  if (!path) return false;
  std::lock_guard guard(g().lock);
  return g().byPath.count(path) != 0;
}
