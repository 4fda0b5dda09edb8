#pragma once
// The configuration as everybody uses it: one accessor for the record, storing a changed copy, the
// repository wrappers, the language codes, local time, the build constants, the settings applied to
// the layers that act on them, and the parental decision.
//
// configGet hands out a counted handle on the stored record. configStore puts a new record in its
// place, so a handle taken earlier keeps the values it had (a consistent snapshot for the task that
// holds it); take a new one to see a change. Settings screens edit a copy (configCopy) and store it.
#include <cstdint>

#include "store/config/configuration.h"
#include "store/records/record_kind.h"

class Channel;

template <>
const RecordKind& kindOf<Configuration>();

// The configuration record, created with the defaults (and added) when there is none. Null only when
// memory runs out; callers then use the defaults.
RecordRef<Configuration> configGet();
// A new record with the defaults of the profile and the update location resolved in the channel
// database; not added. Null when memory runs out.
Configuration* configDefaults();
// A new record holding the values of the stored one (the defaults when there is none); the caller
// owns it (object_delete).
Configuration* configCopy();
// Makes the values of `copy` the stored configuration and saves the file with layout version 14. 1
// when the file was written whole; 0 otherwise, and then the old file and the old values in memory
// are kept (a handle taken before still sees them, and so does the next configGet).
int configStore(const Configuration* copy);
int configReopen();
int configClose();
int configCloseAndDelete();
int configRestore(const char* archivePath);

// "en", "ge", ... and "eng", "deu", ... by index; "" for an index of 11 or more or without a record.
const char* menuLanguageCodeOf(int32_t index);
const char* audioLanguageCodeOf(int32_t index);
const char* menuLanguageCode(const Configuration* config);
const char* audioLanguageCode(const Configuration* config);

// (daylight-saving offset + time offset) x 36 seconds; 0 without a record.
int64_t localOffsetSeconds(const Configuration* config);
// The receiver's UTC clock plus the local offset; UTC without a record.
int64_t localNow(const Configuration* config);
// The time plus the local offset of the stored configuration.
int64_t toLocal(int64_t time);
// The time offset in its units of 36 s, the remainder dropped.
void setTimeOffsetSeconds(Configuration* config, int32_t seconds);

uint32_t masterCode();
int productVariant();
int tunerInputCount();
int tunerInputType(int input);  // 0 outside the inputs
int countInputsOfType(int type);

// The layers that act on settings register these; unset hooks do nothing (no programme known).
struct ConfigHooks {
  void (*outputSetting)(int value) = nullptr;       // the video layer
  void (*tunerConfiguration)(int value) = nullptr;  // TV control
  void (*antennaSupply)(int value) = nullptr;       // TV control
  // The rating byte of the channel's current programme; false when there is none.
  bool (*currentRating)(const Channel* channel, uint8_t* rating) = nullptr;
};
void configSetHooks(const ConfigHooks& hooks);

// Each passes the new value on when it differs from the old copy (always without an old copy).
void applyOutputSetting(const Configuration* now, const Configuration* old);
void applyTunerConfiguration(const Configuration* now, const Configuration* old);
void applyAntennaSupply(const Configuration* now, const Configuration* old);

// What a stored copy changes is put into effect by the layer that owns it: the video format, the
// audio language, the OSD time-out and the menu language each have one hook, registered at start-up.
// A hook gets the record now stored and the values it replaced (null: everything is new) and acts on
// the fields it owns. Hooks are called outside every lock of the configuration.
enum ConfigApplyKind : int { kApplyVideo = 0, kApplyAudio = 1, kApplyOsdTime = 2, kApplyLanguage = 3, kApplyKinds = 4 };
using ConfigApplyHook = void (*)(const Configuration* now, const Configuration* old);
void configSetApplyHook(ConfigApplyKind kind, ConfigApplyHook hook);  // null: none
// The output setting, the tuner configuration and the antenna supply as above, then every hook.
void configApplyChanges(const Configuration* now, const Configuration* old);
// configStore, then, when the file was written, configApplyChanges against the values it replaced.
// The copy stays the caller's. 1 when stored.
int configStoreAndApply(const Configuration* copy);

// The parental decision for a programme: the limit, the channel lock, and the programme's rating byte
// (hasProgramme false when none is known). A programme without an age rating decides nothing by
// itself: the channel lock still applies; limit 1 blocks everything.
bool parentalBlocked(uint32_t limit, bool channelLockOn, bool channelLocked, bool hasProgramme, uint8_t rating);
// The decision for the channel's current programme under the stored configuration.
bool isProgrammeBlocked(const Channel* channel);
