#pragma once
// The set-up of the benchmarks that draw screens over records of their own: the theme and texts of the
// built root, then a fresh scratch root with an empty data folder for the records.
#include <filesystem>
#include <string>

#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"

inline void useBuiltTheme() {
  host_setRoot(std::string(ORB_BINARY_DIR) + "/root");
  themeStart(0);
  resInit();
}

// A fresh root named `name` in the temporary folder, made the host's root; its path.
inline std::filesystem::path useScratchRoot(const char* name) {
  const auto scratch = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch / "data");
  host_setRoot(scratch.string());
  return scratch;
}
