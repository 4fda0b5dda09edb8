/*
 * Manages the one configuration record, id 1, and the effects of storing it. configGet,
 * configStore and configReopen hold the store lock across opening, lookup and change, and
 * configGet adds a defaults record when none is stored. configStore either saves the stored record
 * in place or swaps in a fresh copy, putting the old record back when adding or saving fails.
 * configStoreAndApply then passes the changed values to the hooks, whose tables are guarded by
 * g_hooksLock and copied out before any call.
 */
#include "store/config/config.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>

#include "graphics/files/file.h"
#include "runtime/time/clock.h"
#include "store/channels/records.h"
#include "store/records/record_file.h"

namespace {

constexpr const char* kName = "Configuration";
const RecordKind kKind{kName, Configuration::kClassId, configVersions(), nullptr, configWrite, nullptr, nullptr};

const char* const kMenuCodes[] = {"en", "ge", "fr", "es", "it", "pt", "tk", "ar", "sv", "cs", "sk"};
const char* const kAudioCodes[] = {"eng", "deu", "fra", "spa", "ita", "por", "tur", "ara", "swe", "cze", "slo"};
// Both code tables have this many entries, and every lookup checks the index against it.
constexpr int32_t kLanguages = 11;

std::mutex g_hooksLock;
ConfigHooks g_hooks;
ConfigApplyHook g_applyHooks[kApplyKinds] = {};

// Returns a copy, so a hook is called after the lock is released.
ConfigHooks hooks() {
  std::lock_guard guard(g_hooksLock);
  return g_hooks;
}

// Opens the repository; one that cannot be opened has its file kept aside and starts empty (a file
// that cannot be kept aside stays, and the open fails).
bool open() {
  if (Records<Configuration>::open()) return true;
  kindClose(kKind, 0);
  std::string path = repositoryPath(kName);
  if (recordFileKeepAside(path, ".bad", "could not be opened").empty()) return false;
  file_remove(path.c_str());
  return Records<Configuration>::open();
}

// The values configGet and configStore always keep.
void keepPlatformValues(ConfigValues& v) {
  v.colourTheme = configProfile().colourTheme;
  v.channelBarMode = kChannelBarMode;
}

// Copying the PAT check list can throw bad_alloc; the half-built record is deleted and null
// returned instead of letting the exception out.
Configuration* newCopy(const ConfigValues& values) {
  auto* c = recordNew<Configuration>(1);
  if (!c) return nullptr;
  try {
    static_cast<ConfigValues&>(*c) = values;
  } catch (const std::bad_alloc&) {
    object_delete(c);
    return nullptr;
  }
  return c;
}

}  // namespace

template <>
const RecordKind& kindOf<Configuration>() {
  return kKind;
}

Configuration* configDefaults() {
  const ConfigProfile& profile = configProfile();
  auto* c = recordNew<Configuration>(1);
  if (!c) return nullptr;
  configSetDefaults(*c, profile);
  c->update = resolveUpdateLocation(profile.updateSatellite, profile.updateFrequency);
  return c;
}

RecordRef<Configuration> configGet() {
  // The lock spans lookup and creation, so two callers cannot both add a defaults record.
  storeLock();
  RecordRef<Configuration> c;
  if (open()) {
    c = Records<Configuration>::get(1);
    if (!c) {
      Configuration* fresh = configDefaults();
      // When the add fails the record is deleted, the next get finds nothing, and configGet
      // returns null.
      if (fresh && !Records<Configuration>::add(fresh)) object_delete(fresh);
      c = Records<Configuration>::get(1);
    }
  }
  // Written only when they differ, so readers of an unchanged record never race with this.
  if (c && (c->colourTheme != configProfile().colourTheme || c->channelBarMode != kChannelBarMode))
    keepPlatformValues(*c.get());
  storeUnlock();
  return c;
}

Configuration* configCopy() {
  RecordRef<Configuration> c = configGet();
  return c ? newCopy(*c.get()) : configDefaults();
}

int configStore(const Configuration* copy) {
  if (!copy) return 0;
  storeLock();
  int ok = 0;
  if (open()) {
    RecordRef<Configuration> stored = Records<Configuration>::get(1);
    // The caller passed the stored record itself, so only the file needs writing; any other
    // pointer goes through a fresh copy.
    if (stored.get() == copy) {
      keepPlatformValues(*stored.get());
      // A versioned save always writes the current layout's header.
      ok = Records<Configuration>::save();
    } else if (Configuration* fresh = newCopy(*copy)) {
      keepPlatformValues(*fresh);
      // The old record leaves before the new one is added, as both carry id 1; the handle stored
      // keeps the old one alive for the paths that put it back.
      if (stored) Records<Configuration>::remove(stored.get());
      if (!Records<Configuration>::add(fresh)) {
        // Out of memory: the old record stays, and so does the old file.
        object_delete(fresh);
        if (stored) Records<Configuration>::add(stored);
      } else if (Records<Configuration>::save()) {
        ok = 1;
      } else {
        // The file kept the old values: the record in memory goes back to them, so what is in
        // effect is what is stored.
        Records<Configuration>::remove(fresh);
        if (stored) Records<Configuration>::add(stored);
      }
    }
  }
  storeUnlock();
  return ok;
}

int configReopen() {
  storeLock();
  Records<Configuration>::close();
  int ok = open() ? 1 : 0;
  storeUnlock();
  return ok;
}
int configClose() { return Records<Configuration>::close(); }
int configCloseAndDelete() { return Records<Configuration>::closeAndDelete(); }
int configRestore(const char* archivePath) { return Records<Configuration>::openAfterRestore(archivePath); }

const char* menuLanguageCodeOf(int32_t index) { return index >= 0 && index < kLanguages ? kMenuCodes[index] : ""; }
const char* audioLanguageCodeOf(int32_t index) { return index >= 0 && index < kLanguages ? kAudioCodes[index] : ""; }
const char* menuLanguageCode(const Configuration* c) { return c ? menuLanguageCodeOf(c->menuLanguage) : ""; }
const char* audioLanguageCode(const Configuration* c) { return c ? audioLanguageCodeOf(c->audioLanguage) : ""; }

int64_t localOffsetSeconds(const Configuration* c) {
  // Converted to 64 bits before the sum. Example: a daylight offset of 100 and a time offset of
  // -50 give 50 x 36 = 1800 seconds.
  return c ? (int64_t{c->daylightOffset} + int64_t{c->timeOffset}) * 36 : 0;
}
int64_t localNow(const Configuration* c) { return clock_now() + localOffsetSeconds(c); }
int64_t toLocal(int64_t time) { return time + localOffsetSeconds(configGet().get()); }
void setTimeOffsetSeconds(Configuration* c, int32_t seconds) {
  // Division truncates toward zero: 3610 gives 100 and -3610 gives -100.
  if (c) c->timeOffset = static_cast<int16_t>(seconds / 36);
}

uint32_t masterCode() { return kMasterCode; }
int productVariant() { return configProfile().variant; }
int tunerInputCount() { return configProfile().inputCount; }
int tunerInputType(int input) {
  const ConfigProfile& p = configProfile();
  return input >= 0 && input < p.inputCount && input < 4 ? p.inputTypes[input] : 0;
}
int countInputsOfType(int type) { return countInputsOfType(configProfile(), type); }

void configSetHooks(const ConfigHooks& h) {
  std::lock_guard guard(g_hooksLock);
  g_hooks = h;
}

// The value the video layer takes for each output setting.
constexpr int kOutputTable[] = {0, 1, 2};

void applyOutputSetting(const Configuration* now, const Configuration* old) {
  if (!now || (old && old->outputSetting == now->outputSetting)) return;
  // Settings of 3 and above have no table entry and are not passed on.
  if (now->outputSetting >= std::size(kOutputTable)) return;
  if (auto f = hooks().outputSetting) f(kOutputTable[now->outputSetting]);
}

void applyTunerConfiguration(const Configuration* now, const Configuration* old) {
  if (!now || (old && old->tunerConfiguration == now->tunerConfiguration)) return;
  if (auto f = hooks().tunerConfiguration) f(now->tunerConfiguration);
}

void applyAntennaSupply(const Configuration* now, const Configuration* old) {
  if (!now || (old && old->antennaSupply == now->antennaSupply)) return;
  if (auto f = hooks().antennaSupply) f(now->antennaSupply);
}

void configSetApplyHook(ConfigApplyKind kind, ConfigApplyHook hook) {
  if (kind < 0 || kind >= kApplyKinds) return;
  std::lock_guard guard(g_hooksLock);
  g_applyHooks[kind] = hook;
}

void configApplyChanges(const Configuration* now, const Configuration* old) {
  if (!now) return;
  applyOutputSetting(now, old);
  applyTunerConfiguration(now, old);
  applyAntennaSupply(now, old);
  // The hooks are copied under the lock and called outside it, so a hook may call
  // configSetApplyHook or configSetHooks without blocking on the non-recursive mutex.
  ConfigApplyHook copies[kApplyKinds];
  {
    std::lock_guard guard(g_hooksLock);
    std::copy(std::begin(g_applyHooks), std::end(g_applyHooks), copies);
  }
  for (ConfigApplyHook hook : copies)
    if (hook) hook(now, old);
}

int configStoreAndApply(const Configuration* copy) {
  if (!copy) return 0;
  // Taken before storing, so the hooks compare against the replaced values; when memory runs out
  // it is null, and every hook treats all fields as new.
  Configuration* old = configCopy();
  const int stored = configStore(copy);
  if (stored) configApplyChanges(copy, old);
  object_delete(old);
  return stored;
}

bool parentalBlocked(uint32_t limit, bool channelLockOn, bool channelLocked, bool hasProgramme, uint8_t rating) {
  if (limit == 1) return true;
  if (hasProgramme) {
    // Ratings 1 to 16 stand for ages 4 to 19; any other byte gives age 0, so only rating 31 can
    // still block.
    int age = rating >= 1 && rating <= 16 ? rating + 3 : 0;
    // Each limit blocks above its age, then applies the stricter rules below it.
    switch (limit) {
      // Example: limit 3 with rating 10 gives age 13 and blocks; rating 5 gives age 8, passes
      // cases 3 to 5 and leaves the decision to the channel lock. Limit 0 and limits above 5 skip
      // the ratings.
      case 2:
        if (age > 6) return true;
        [[fallthrough]];
      case 3:
        if (age > 12) return true;
        [[fallthrough]];
      case 4:
        if (age > 17) return true;
        [[fallthrough]];
      case 5:
        if (rating == 31) return true;
        break;
      default:
        break;
    }
  }
  // Reached when no rating blocks: both the global lock setting and the channel's own flag must be
  // on.
  return channelLockOn && channelLocked;
}

bool isProgrammeBlocked(const Channel* channel) {
  RecordRef<Configuration> c = configGet();
  if (!c || !channel) return false;
  uint8_t rating = 0;
  auto current = hooks().currentRating;
  // Without a registered hook no programme is known, and only limit 1 and the channel lock can
  // block.
  bool hasProgramme = current && current(channel, &rating);
  return parentalBlocked(c->parentalLimit, c->channelLock != 0, channel->flag0, hasProgramme, rating);
}
