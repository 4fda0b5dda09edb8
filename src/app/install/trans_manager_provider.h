#pragma once
// The transports of one delivery kind as table rows (satellite transponders, cable and terrestrial
// multiplexes, IP streams), in id order. Two filters narrow the rows shown: a satellite (its
// transponders only) and what the transports carry (all, TV channels, radio channels); pending edits
// count (a transponder moved to another satellite leaves a filtered list). A commit that deletes
// transports also removes their channels and takes them off TV control's lists.
#include <set>
#include <string>
#include <vector>

#include "app/install/shown_rows.h"
#include "gui/tables/repository_provider.h"

// What the transports shown carry.
enum TransCarries : int32_t { kCarriesAll = 0, kCarriesTv = 1, kCarriesRadio = 2 };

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
  ORB_SHOWN_ROWS
  bool shows(const Object* record) const;

  int32_t kind = 0;
  uint32_t satellite = 0;                    // the satellite filter; 0 all
  int32_t carries = kCarriesAll;             // the TV/radio filter
  std::set<uint32_t>* carrying = nullptr;    // the transports with stored channels of that kind
  std::u16string* cell = nullptr;            // the text of the last text cell asked for
  std::vector<uint32_t>* deleted = nullptr;  // transports deleted by the commit under way
};

TransManTableProvider* transManProviderNew(int32_t kind);
// Sets both filters (satellite 0: all); the table is the caller's to refresh.
void transManSetFilter(TransManTableProvider* p, uint32_t satellite, int32_t carries);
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
