// Host-only operations on paths inside the receiver root.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "graphics/files/file.h"
#include "host/root.h"

// Each operation here first maps the path into the receiver root. A null path, or one that fails
// to map, gives 0 without touching the host.
int32_t file_remove(const char* path) {
  std::string host = path ? host_mapPath(path) : std::string();
  return !host.empty() && unlink(host.c_str()) == 0 ? 1 : 0;
}

int32_t file_makeDirectory(const char* path) {
  std::string host = path ? host_mapPath(path) : std::string();
  // The mode 0755 is further narrowed by the process umask.
  return !host.empty() && mkdir(host.c_str(), 0755) == 0 ? 1 : 0;
}

int32_t file_removeDirectory(const char* path) {
  std::string host = path ? host_mapPath(path) : std::string();
  return !host.empty() && rmdir(host.c_str()) == 0 ? 1 : 0;
}

int32_t file_kind(const char* path) {
  std::string host = path ? host_mapPath(path) : std::string();
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0) return kFileKindNone;
  // stat follows links, and anything that is not a directory, such as a device, counts as a file.
  return S_ISDIR(st.st_mode) ? kFileKindDirectory : kFileKindFile;
}
