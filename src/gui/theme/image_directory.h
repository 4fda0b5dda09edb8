#pragma once
// The graphics archive while the theme loads from it: the inner archive in memory and a map from
// entry name to entry (entries without data are left out). Released as soon as loading is done.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "runtime/pool_allocator.h"

struct Image;
struct ZipMember;

class ImageDirectory {
 public:
  // Reads the (nested) archive; a missing or unreadable archive gives an empty directory.
  explicit ImageDirectory(const char* archivePath);
  ~ImageDirectory();
  ImageDirectory(const ImageDirectory&) = delete;
  ImageDirectory& operator=(const ImageDirectory&) = delete;

  bool has(const std::string& path) const;
  // The decoded image of the entry, or null when it is missing or does not decode.
  Image* decode(const std::string& path) const;
  int32_t size() const { return int32_t(entries_.size()); }

 private:
  uint8_t* archive_ = nullptr;
  int32_t archiveSize_ = 0;
  std::map<std::string_view, ZipMember*, std::less<>,
           PoolAllocator<std::pair<const std::string_view, ZipMember*>, POOL_ZIPFILE>>
      entries_;
};
