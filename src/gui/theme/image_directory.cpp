/*
 * Indexes the members of a nested zip archive by name so theme images can be inflated and decoded
 * one at a time; the inner archive buffer and one member per name are kept until destruction.
 */
#include "gui/theme/image_directory.h"

#include "graphics/files/zip.h"
#include "graphics/images/image.h"

ImageDirectory::ImageDirectory(const char* archivePath) {
  archive_ = zip_loadNested(archivePath, &archiveSize_);
  ZipCursor cursor = zip_cursor(archive_, archiveSize_);
  while (ZipMember* member = zip_nextMember(&cursor)) {
    // Keys view the member's own name, so each member stays allocated as long as its entry; an
    // empty member or a later duplicate is freed at once.
    if (member->uncompressedSize == 0 || !entries_.emplace(std::string_view(member->name), member).second)
      zip_freeMember(member);  // empty, or a second entry of a name: the first one counts
  }
}

ImageDirectory::~ImageDirectory() {
  for (auto& entry : entries_) zip_freeMember(entry.second);
  entries_.clear();
  if (archive_) zip_freeData(archive_, archiveSize_);
}

bool ImageDirectory::has(const std::string& path) const { return entries_.count(std::string_view(path)) != 0; }

Image* ImageDirectory::decode(const std::string& path) const {
  auto found = entries_.find(std::string_view(path));
  if (found == entries_.end()) return nullptr;
  // Inflated anew on each call and freed right after decoding.
  uint8_t* bytes = zip_inflateMember(found->second);
  if (!bytes) return nullptr;
  Image* image = image_decode(bytes, found->second->uncompressedSize);
  zip_freeData(bytes, int32_t(found->second->uncompressedSize));
  return image;
}
