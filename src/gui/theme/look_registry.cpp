/*
 * Collects the destroy functions of shared looks and runs them at shut-down, newest first.
 */
#include "gui/theme/look_registry.h"

#include <vector>

namespace {

std::vector<void (*)()>& destroyers() {
  static std::vector<void (*)()> list;
  return list;
}

}  // namespace

void lookRemember(void (*destroy)()) { destroyers().push_back(destroy); }

void looksShutdown() {
  std::vector<void (*)()> list;
  // Swapped out first, so looks built while destroying land in a fresh list.
  list.swap(destroyers());
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}
