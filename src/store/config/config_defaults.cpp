// The defaults of a fresh configuration and the values every load forces, by product variant.
#include <atomic>

#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/config/configuration.h"

namespace {

const ConfigProfile kBuildProfile{};
// Null means the build profile. The pointer is not owned: configProfile hands out a reference to
// the profile, so a profile set here must outlive every use.
std::atomic<const ConfigProfile*> g_profile{nullptr};

bool variantIn(int variant, std::initializer_list<int> set) {
  for (int v : set)
    if (v == variant) return true;
  return false;
}

}  // namespace

const ConfigProfile& buildProfile() { return kBuildProfile; }

const ConfigProfile& configProfile() {
  const ConfigProfile* p = g_profile.load();
  return p ? *p : kBuildProfile;
}

void configSetProfile(const ConfigProfile* profile) { g_profile = profile; }

int countInputsOfType(const ConfigProfile& profile, int type) {
  int n = 0;
  // Only the first four inputs count, as inputTypes has four entries. Example: the build profile,
  // with two inputs of type 1, gives 2 for type 1 and 0 for any other type.
  for (int i = 0; i < profile.inputCount && i < 4; ++i) n += profile.inputTypes[i] == type;
  return n;
}

// Unknown variants get -1. Example: the build profile, variant 5, gets 2; variant 9 gets 2 only
// with exactly two type-1 inputs, and 7 otherwise.
int16_t tunerConfigurationDefault(const ConfigProfile& p) {
  int v = p.variant;
  if (v == 1) return 0;
  if (v == 2) return 3;
  if (variantIn(v, {3, 4})) return 5;
  if (variantIn(v, {7, 8, 14})) return 7;
  if (v == 6) return 4;
  if (variantIn(v, {11, 13, 17})) return countInputsOfType(p, 4) == 2 ? 4 : 7;
  if (v == 5) return 2;
  if (variantIn(v, {9, 10, 12, 15, 16})) return countInputsOfType(p, 1) == 2 ? 2 : 7;
  return -1;
}

int16_t tunerConfigurationForced(const ConfigProfile& p, int16_t stored) {
  int v = p.variant;
  if (v == 1) return 0;
  if (v == 2) return 3;
  if (variantIn(v, {3, 4})) return 5;
  if (v == 6) return 2;
  if (variantIn(v, {9, 10, 12})) return countInputsOfType(p, 1) == 2 ? stored : 7;
  if (variantIn(v, {11, 13})) return countInputsOfType(p, 4) == 2 ? 4 : 7;
  if (variantIn(v, {7, 8, 14})) return 7;
  // Variants not listed above, such as the build's 5, keep the stored value.
  return stored;
}

uint8_t outputSettingDefault(int variant) {
  if (variantIn(variant, {2, 6, 11, 13, 17})) return 1;
  if (variantIn(variant, {3, 4, 7, 8, 14})) return 2;
  return 0;
}

void configSetDefaults(ConfigValues& values, const ConfigProfile& profile) {
  // Resetting first gives every field not set below its initializer from ConfigValues, including
  // an empty PAT check list and an unresolved update location.
  values = ConfigValues{};
  values.tunerConfiguration = tunerConfigurationDefault(profile);
  values.outputSetting = outputSettingDefault(profile.variant);
  if (profile.outputKind == 2) values.videoOutput22 = values.videoOutput23 = 3;
  values.colourTheme = profile.colourTheme;
  values.platformFlag = profile.platformFlag;
}

void configForceOnLoad(ConfigValues& values, const ConfigProfile& profile) {
  // Runs after a load's fields are read in readVersion, so these values override whatever the file
  // held.
  values.colourTheme = profile.colourTheme;
  values.platformFlag = profile.platformFlag;
  values.channelBarMode = kChannelBarMode;
  values.tunerConfiguration = tunerConfigurationForced(profile, values.tunerConfiguration);
  if (profile.variant == 3) values.useLcn = 1;
}

UpdateLocation resolveUpdateLocation(uint32_t satelliteId, uint32_t frequency) {
  UpdateLocation location;
  if (!satelliteById(satelliteId)) return location;
  location.satelliteId = static_cast<int32_t>(satelliteId);
  Filter* filter = transportFilterSatellite(static_cast<int32_t>(satelliteId));
  List* transports = filter ? Records<Transport>::list(filter) : nullptr;
  // The list is in id order: the first match is the lowest id.
  uint32_t first = 0, match = 0;
  for (ListPos p = firstPos(transports); p; p = nextPos(transports, p)) {
    ListValue v = nullptr;
    valueAt(transports, p, &v);
    auto* t = static_cast<Transport*>(recordOf(v));
    // Serial 0 stands for none found; transports are only read with nonzero ids.
    if (!first) first = t->serial;
    if (!match && t->frequency == frequency) match = t->serial;
  }
  // Example: transports 3 at 11700, 5 at 12604 and 9 at 12604 give 5 when asked for 12604, and 3
  // when asked for 10000.
  location.transportId = match ? match : first;
  clearAndDestroy(transports);
  object_delete(transports);
  object_delete(filter);
  return location;
}
