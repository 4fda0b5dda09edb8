/*
 * Prints one start-up line per resource that cannot be used: the data folder, an unusable archive,
 * and each system font size that fails to load. An archive is called missing or damaged by whether
 * a plain file of that name exists.
 */
#include "app/system/resource_report.h"

#include <cstdio>

#include "graphics/files/file.h"
#include "graphics/fonts/font.h"
#include "host/root.h"

namespace {

constexpr int32_t kSystemFontSizes[] = {36, 24, 18};

}  // namespace

void resources_reportFolder() {
  if (file_kind("data") != kFileKindDirectory)
    std::printf("resources: the receiver root %s has no data folder\n", host_root().c_str());
}

void resources_reportArchive(const char* archive, bool usable, const char* loses) {
  if (usable) return;
  bool present = file_kind(archive) == kFileKindFile;
  std::printf("resources: %s is %s: %s\n", archive, present ? "damaged" : "missing", loses);
}

void resources_reportFonts() {
  bool allLoaded = true;
  // The && stops asking after the first missing font, so the second loop asks every size again to
  // name each one.
  for (int32_t size : kSystemFontSizes) allLoaded = allLoaded && font_systemFont(size);
  // Loose font files may stand in for the archive: it only matters when a font is missing.
  resources_reportArchive(kFontArchive, allLoaded, "no system fonts from it, texts stay blank");
  for (int32_t size : kSystemFontSizes)
    if (!font_systemFont(size)) std::printf("resources: system font of %d pixels not loaded\n", size);
}
