/*
 * Maps the receiver's file operations onto POSIX descriptors inside the receiver root.
 * fileHost_open translates the flags, maps the path, opens the file and records the descriptor in
 * a bitset shared under one mutex. Read, write, seek and length refuse any descriptor not recorded
 * there, and close clears the record before closing. Reads and writes loop until the whole length
 * is done, end of file is reached or an error occurs, and they retry on EINTR.
 */
#include "graphics/files/file_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>

#include "graphics/files/file.h"
#include "host/root.h"

namespace {

// Descriptors this layer opened. Only these may be read, written or closed through a handle, so a
// stale or made-up handle can never reach stdin, stdout or a descriptor owned by someone else.
std::mutex g_lock;
// Has one bit per possible host handle. Only fileHost_open sets a bit and only fileHost_close
// clears one.
std::bitset<kFileHostLimit> g_open;

bool isOpen(int32_t fd) {
  // The range is checked before test(), which must not see an index outside the bitset.
  if (fd < 0 || fd >= kFileHostLimit) return false;
  std::lock_guard<std::mutex> guard(g_lock);
  return g_open.test(static_cast<size_t>(fd));
}

}  // namespace

int fileHost_flags(int32_t receiverFlags) {
  int flags = 0;
  // The low two bits are the access mode; the value 3 has no meaning and is refused.
  switch (receiverFlags & 3) {
    case kFileReadOnly:
      flags = O_RDONLY;
      break;
    case kFileWriteOnly:
      flags = O_WRONLY;
      break;
    case kFileReadWrite:
      flags = O_RDWR;
      break;
    default:
      return -1;
  }
  if (receiverFlags & kFileAppend) flags |= O_APPEND;
  if (receiverFlags & kFileCreate) flags |= O_CREAT;
  if (receiverFlags & kFileTruncate) flags |= O_TRUNC;
  if (receiverFlags & kFileExclusive) flags |= O_EXCL;
  // Binary and text mode mean nothing here: the host never translates line ends.
  return flags | O_CLOEXEC;
}

int32_t fileHost_open(const char* path, int32_t flags) {
  int hostFlags = fileHost_flags(flags);
  if (!path || hostFlags < 0) return -1;
  std::string host = host_mapPath(path);
  if (host.empty()) return -1;
  int fd;
  // The open is retried while a signal interrupts it. A created file gets owner read and write
  // only.
  do fd = ::open(host.c_str(), hostFlags, S_IRUSR | S_IWUSR);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // Directories are not files to this layer; a descriptor past the host range would be taken for
  // an archive or carousel handle.
  if (fd >= kFileHostLimit || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // The descriptor is recorded only after every check has passed, so a rejected descriptor never
  // appears open.
  std::lock_guard<std::mutex> guard(g_lock);
  g_open.set(static_cast<size_t>(fd));
  return fd;
}

int32_t fileHost_close(int32_t fd) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (fd < 0 || fd >= kFileHostLimit || !g_open.test(static_cast<size_t>(fd))) return -1;
    // The record is cleared under the lock before close, so it is already gone by the time the
    // host can reuse the number.
    g_open.reset(static_cast<size_t>(fd));
  }
  return ::close(fd) == 0 ? 0 : -1;
}

int32_t fileHost_read(int32_t fd, void* buffer, int32_t length) {
  if (!isOpen(fd) || length < 0 || (!buffer && length > 0)) return -1;
  int32_t done = 0;
  while (done < length) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    // A failure after some bytes reports the partial count; a later call will meet the error
    // again.
    if (n < 0) return done > 0 ? done : -1;
    // End of file stops the loop, so fewer bytes than asked can come back.
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t fileHost_write(int32_t fd, const void* data, int32_t length) {
  if (!isOpen(fd) || length < 0 || (!data && length > 0)) return -1;
  int32_t done = 0;
  while (done < length) {
    ssize_t n = ::write(fd, static_cast<const char*>(data) + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure, which keeps the loop from spinning.
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t fileHost_seek(int32_t fd, int32_t offset, int32_t origin) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!isOpen(fd) || origin < 0 || origin > 2) return -1;
  off_t pos = lseek(fd, offset, kWhence[origin]);
  // A position beyond INT32_MAX gives -1, although the descriptor has already moved there.
  return pos < 0 || pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

int64_t fileHost_length(int32_t fd) {
  struct stat st;
  if (!isOpen(fd) || fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int32_t fileHost_size(const char* path) {
  if (!path) return -1;
  std::string host = host_mapPath(path);
  struct stat st;
  // Directories and files larger than INT32_MAX are reported as -1, the same as missing ones.
  if (host.empty() || stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || st.st_size > INT32_MAX) return -1;
  return static_cast<int32_t>(st.st_size);
}
