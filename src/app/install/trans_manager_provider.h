#pragma once
// The transports of one delivery kind as table rows (satellite transponders, cable and terrestrial
// multiplexes, IP streams), in id order. A commit that deletes transports also removes their
// channels and takes them off TV control's lists.
#include <string>
#include <vector>

#include "gui/tables/repository_provider.h"

enum TransColumn : int32_t {
  kTransColumnSatellite = 0,
  kTransColumnFrequency = 1,
  kTransColumnPolarisation = 2,
  kTransColumnSymbolRate = 3,
  kTransColumnModulation = 4,
  kTransColumnBandwidth = 5,
  kTransColumnAddress = 6,
  kTransColumnPort = 7,
};

class TransManTableProvider : public RepositoryTableProvider {
 public:
  ORB_CLASS(TransManTableProvider, 135, RepositoryTableProvider)
  // The argument points to the delivery kind (int32_t: 1, 2, 4 or 8).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
  int commitChange(uint32_t id, Object* record, int32_t type) override;
  int commitFinish(int ok) override;

  int32_t kind = 0;
  std::u16string* cell = nullptr;            // the text of the last text cell asked for
  std::vector<uint32_t>* deleted = nullptr;  // transports deleted by the commit under way
};

TransManTableProvider* transManProviderNew(int32_t kind);
// Whether a transport belongs to a delivery kind (by the satellite it names).
bool transportOfKind(uint32_t satelliteId, int32_t kind);
// The delivery-system satellite of the kinds that are not satellite (3700, 3600, 3800); 0 for satellite.
uint32_t kindSatellite(int32_t kind);
// "H", "V", "L", "R" for polarisations 1, 0, 2, 3.
const char16_t* polarisationText(uint8_t polarisation);
// "a.b.c.d" of an IPv4 address kept in network order.
std::u16string addressText(uint32_t address);
// The address of "a.b.c.d" in network order; false for another text.
bool parseAddress(const std::u16string& text, uint32_t* out);
