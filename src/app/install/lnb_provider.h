#pragma once
// The LNBs as table rows, in id order: tuner input, number, oscillators and the satellite each
// serves on its input. Besides the LNB records it keeps which satellite an LNB is to serve; a commit
// stores both (the LNB file, then the satellites' LNB ids), and a deleted LNB serves no satellite.
#include <map>
#include <string>
#include <vector>

#include "gui/tables/repository_provider.h"

enum LnbColumn : int32_t {
  kLnbColumnInput = 0,
  kLnbColumnNumber = 1,
  kLnbColumnOscillators = 2,
  kLnbColumnSatellite = 3,
};

class LNBTableProvider : public RepositoryTableProvider {
 public:
  ORB_CLASS(LNBTableProvider, 139, RepositoryTableProvider)
  static int classInit(Object* self, void* argument);  // no argument: the LNB repository
  static void classDestroy(Object* self);

  int getValue(TablePos pos, int32_t offset, int32_t column, const void** out) override;
  int getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) override;
  int commitChange(uint32_t id, Object* record, int32_t type) override;
  int commitFinish(int ok) override;

  std::u16string* cell = nullptr;
  std::map<uint32_t, uint32_t>* served = nullptr;  // LNB id -> satellite to serve (0: none), pending
  std::vector<uint32_t>* deleted = nullptr;        // LNBs deleted by the commit under way
};

LNBTableProvider* lnbProviderNew();
// The satellite the LNB serves on its input: pending, else stored (the lowest id); 0 for none.
uint32_t lnbServedSatellite(LNBTableProvider* p, uint32_t lnbId);
// Has the LNB serve the satellite (0: none) once the changes are committed.
void lnbSetServedSatellite(LNBTableProvider* p, uint32_t lnbId, uint32_t satelliteId);
// A free id for a new LNB of a tuner input: input << 16 | the lowest low half held by no stored LNB,
// row or pending change; 0 when there is none.
uint32_t lnbNewId(LNBTableProvider* p, uint16_t input);
