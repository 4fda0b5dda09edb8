#pragma once
// Writes the menu language into a receiver root's configuration, as the language setting does, for
// tests that start the receiver in a chosen language. Links with orb_store and orb_host.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "host/root.h"
#include "store/config/config.h"
#include "store/records/repository.h"

inline void saveMenuLanguage(const std::filesystem::path& root, uint16_t index) {
  host_setRoot(root.string());
  Configuration* c = configCopy();
  ASSERT_NE(c, nullptr);
  c->menuLanguage = index;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  repositoryCloseAll();
  host_setRoot(".");
}
