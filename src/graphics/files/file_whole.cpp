// Whole-file reads and replacing writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "graphics/files/file.h"
#include "host/root.h"
#include "runtime/pool.h"

// *size is zeroed before any check, so it is 0 on every failure path.
uint8_t* file_readAll(const char* path, int32_t pool, int32_t* size) {
  if (size) *size = 0;
  if (!size) return nullptr;
  int32_t handle = file_open(path, kFileBinary, nullptr);
  if (handle < 0) return nullptr;
  // The length comes from seeking to the end, so a file longer than INT32_MAX fails here and gives
  // null.
  int32_t length = file_seek(handle, 0, kFileSeekEnd);
  uint8_t* data = nullptr;
  // The block is allocated only after rewinding to position 0 succeeds.
  if (length >= 0 && file_seek(handle, 0, kFileSeekSet) == 0) data = static_cast<uint8_t*>(pool_alloc(pool, length));
  // A short read frees the block, so a caller never receives partial content.
  if (data && file_read(handle, data, length) != length) {
    pool_free(pool, data, length);
    data = nullptr;
  }
  file_close(handle);
  if (data) *size = length;
  return data;
}

namespace {

// A temporary name beside `host`, so that a rename or link stays on one file system.
std::string tempBeside(const std::string& host) {
  // The process id keeps names apart between processes, and the atomic counter keeps them apart
  // between calls within one process.
  static std::atomic<unsigned> counter{0};
  return host + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

bool writeFully(int fd, const uint8_t* data, int32_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    // A write that reports zero bytes is treated as failure, which keeps the loop from spinning.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<int32_t>(n);
  }
  return true;
}

}  // namespace

int32_t file_writeAll(const char* path, const void* data, int32_t size) {
  if (!path || size < 0 || (!data && size > 0)) return 0;
  std::string target = host_mapPath(path);
  if (target.empty()) return 0;
  struct stat st;
  // lstat is used so that a symbolic link is seen as a link rather than as its target.
  bool exists = lstat(target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // Written through: the link's target is replaced and the link itself stays.
    char* resolved = realpath(target.c_str(), nullptr);
    if (!resolved) return 0;  // a link to nowhere
    target = resolved;
    std::free(resolved);
    // From here on, exists and st describe the resolved target, not the link.
    exists = stat(target.c_str(), &st) == 0;
  }
  mode_t mode = S_IRUSR | S_IWUSR;
  if (exists) {
    // A file made read-only stays as it is (the rename would replace it regardless of its mode).
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0)
      return 0;
    // The new file takes over all permission bits of the old one, including setuid, setgid and
    // sticky.
    mode = st.st_mode & 07777;
  }
  std::string temp = tempBeside(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return 0;
  // fchmod sets the mode exactly, since the open's mode is narrowed by the umask. fsync runs
  // before the rename, so the new name never points at data not yet on disk.
  bool ok = fchmod(fd, mode) == 0 && writeFully(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
  // The close runs even after an earlier failure, so the descriptor is never leaked.
  ok = ::close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  // On failure only the temporary file is removed, and the target is left untouched.
  if (!ok) unlink(temp.c_str());
  return ok ? 1 : 0;
}

int32_t file_copyNew(const char* from, const char* to) {
  if (!from || !to) return 0;
  std::string source = host_mapPath(from), target = host_mapPath(to);
  if (source.empty() || target.empty()) return 0;
  struct stat st;
  // Any entry under the target name, even a dangling link, gives -1 before the source is opened.
  if (lstat(target.c_str(), &st) == 0) return -1;
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  std::string temp = tempBeside(target);
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  bool ok = out >= 0;
  uint8_t piece[32768];
  while (ok) {
    ssize_t n = ::read(in, piece, sizeof(piece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read of 0 is end of file and ends the copy as success; a negative read is failure.
      ok = n == 0;
      break;
    }
    ok = writeFully(out, piece, static_cast<int32_t>(n));
  }
  ::close(in);
  // When the temporary file could not be created, only the input needed closing.
  if (out < 0) return 0;
  ok = fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  // link() never replaces: a copy made meanwhile under that name is kept.
  int result = 0;
  // link fails with EEXIST when a file has appeared under the target name since the first check;
  // that case gives -1.
  if (ok) result = ::link(temp.c_str(), target.c_str()) == 0 ? 1 : errno == EEXIST ? -1 : 0;
  // The temporary name is removed in every case; after success the data stay reachable through the
  // target's link.
  unlink(temp.c_str());
  return result;
}
