#pragma once
// A fresh receiver root with an empty data folder, the build profile, and no hooks.
#include <filesystem>
#include <string>

#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "support/temp_root.h"

class ConfigTest : public TempRootTest {
 protected:
  ConfigTest() {
    std::filesystem::create_directories(root() / "data");
    repositoryCloseAll();
    configSetProfile(nullptr);
    configSetHooks({});
  }
  ~ConfigTest() override {
    repositoryCloseAll();
    configSetProfile(nullptr);
    configSetHooks({});
  }

  static std::string header(uint32_t version) {
    std::string h(16, '\0');
    for (int i = 0; i < 4; ++i) h[12 + i] = static_cast<char>(version >> (8 * i));
    return h;
  }
  static std::string recordBytes(const Configuration* c) {
    RecordOut out;
    configWrite(out, c);
    return std::string(out.data().begin(), out.data().end());
  }
  // Reads the configuration file again, as the next start does.
  static RecordRef<Configuration> reload() {
    repositoryCloseAll();
    return configGet();
  }
  static uint32_t u32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return v;
  }
};
