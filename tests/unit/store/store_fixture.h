/*
 * Gives each store test a fresh root with a data folder, and resets the shared repository registry
 * and channel-database hooks both when built and when torn down, so registrations from one test
 * never reach the next. Helper methods write zip archives and 16-byte file headers into that root.
 * Free builders create satellites, transports and channels with plain defaults. recordBytes writes
 * any record through its kind's writer, so tests assemble record files from the same bytes the
 * store produces.
 */
#pragma once
// A fresh receiver root with a "data" folder and no open repositories, and small record builders.
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/files/zip.h"
#include "store/channels/channel_db.h"
#include "store/channels/database.h"
#include "support/temp_root.h"

class StoreTest : public TempRootTest {
 protected:
  StoreTest() {
    std::filesystem::create_directories(root() / "data");
    repositoryCloseAll();
    channelDbSetHooks({});
  }
  ~StoreTest() override {
    repositoryCloseAll();
    channelDbSetHooks({});
  }

  // Writes a flat archive of the given members (name, bytes) into the root.
  void writeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    // Each member points into the caller's strings, which must outlive the write; a failed
    // assertion returns from this helper only, not from the test.
    std::vector<ZipWriteMember> m;
    for (auto& [name, bytes] : members)
      m.push_back({name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()), 0});
    ASSERT_EQ(zip_writeArchive(path.c_str(), m.data(), static_cast<int32_t>(m.size())), 1);
  }

  // Sixteen zero bytes with the version little-endian in bytes 12-15, so header(1) ends 01 00 00
  // 00.
  static std::string header(uint32_t version) {
    std::string h(16, '\0');
    for (int i = 0; i < 4; ++i) h[12 + i] = static_cast<char>(version >> (8 * i));
    return h;
  }
};

inline Satellite* makeSatellite(uint32_t id, int32_t position, int32_t lnb0 = -1, int32_t lnb1 = -1) {
  auto* s = recordNew<Satellite>(id);
  s->name = u"Sat";
  s->position = position;
  s->lnbId[0] = lnb0;
  s->lnbId[1] = lnb1;
  return s;
}

inline Transport* makeTransport(uint32_t id, uint32_t satellite, uint32_t frequency, uint8_t polarisation = 0) {
  auto* t = recordNew<Transport>(id);
  t->satelliteId = satellite;
  t->frequency = frequency;
  t->polarisation = polarisation;
  t->symbolRate = 27500;
  t->fec = 4;
  return t;
}

inline Channel* makeChannel(uint32_t id, uint32_t transport, uint16_t number, const char16_t* name,
                            bool radio = false) {
  auto* c = recordNew<Channel>(id);
  c->transportId = transport;
  c->number = c->firstNumber = number;
  c->name = name;
  c->radio = radio;
  return c;
}

// The bytes of a record as its kind writes it.
template <class T>
std::string recordBytes(const T* record) {
  RecordOut out;
  kindOf<T>().writer(out, record);
  return std::string(out.data().begin(), out.data().end());
}
