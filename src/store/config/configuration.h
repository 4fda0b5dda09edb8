#pragma once
// The configuration record: every user setting of the receiver in one record (id 1) of the repository
// "Configuration", and the build profile (product variant, tuner inputs, platform values) that
// chooses several of its defaults and the values forced whenever it is loaded.
#include <cstdint>
#include <vector>

#include "runtime/object.h"
#include "runtime/pool_allocator.h"
#include "store/records/repository.h"

// Where the software-update service is broadcast; also the update request of the update checks.
struct UpdateLocation {
  uint32_t mode = 12;
  uint32_t words[3] = {};
  int32_t satelliteId = -1;
  uint32_t transportId = 0;
};

// The sum of the CRC_32 of a transport's PAT sections, as last seen by the scanner.
struct PatCheck {
  uint32_t transportId = 0;
  uint32_t crcSum = 0;
};
using PatCheckList = std::vector<PatCheck, PoolAllocator<PatCheck, POOL_FTA_APPLICATION_ARRAY>>;
// More entries than any receiver has transports: a larger count in a file is damage.
constexpr uint32_t kMaxPatChecks = 4096;

constexpr uint32_t kDefaultPin = 0;      // 0000
constexpr uint32_t kMasterCode = 9999;   // accepted by every PIN check
constexpr uint32_t kChannelBarMode = 2;  // the only channel-bar mode this receiver uses
constexpr uint32_t kConfigVersion = 14;  // the layout written
constexpr int kConfigImage = 184;        // bytes of the fixed part of the layout

// The values of the record, apart from the object header. Plain data, so a copy is one assignment.
struct ConfigValues {
  uint16_t menuLanguage = 0;   // index into the menu-language table
  uint16_t audioLanguage = 0;  // index into the audio-language table
  int16_t timeOffset = 0;      // local time offset, units of 36 s
  int16_t tunerConfiguration = 2;
  int16_t antennaSupply = 0;
  uint8_t tvStandard = 0;  // 2: 480-line output
  uint8_t video21 = 2;
  uint8_t videoOutput22 = 0;
  uint8_t videoOutput23 = 21;
  uint8_t video24 = 0;
  uint8_t video25 = 2;
  uint8_t standbyKind = 0;
  uint8_t standbyOption = 1;
  uint8_t colourTheme = 0;  // recomputed from the platform
  uint8_t osdTime = 3;      // seconds
  uint8_t outputSetting = 0;
  uint8_t firstInstallation = 1;
  int16_t longitude = 0;
  int16_t latitude = 0;
  uint32_t pin = kDefaultPin;
  uint8_t lockAsksPin = 0;    // the lock toggles ask for the PIN
  uint8_t channelLock = 0;    // locked channels are blocked
  uint8_t lockRecording = 0;  // recordings, timers, guide
  uint8_t lockMultifeed = 0;
  uint32_t recordingDuration = 14400;  // seconds; 0 counts as 14400
  uint32_t timeshiftOff = 0;
  uint32_t setting52 = 0;
  UpdateLocation update;
  uint32_t powerState = 0;  // 0..3
  uint32_t useLcn = 1;
  uint32_t restartCount = 0;
  uint32_t setting92 = 0;
  uint32_t renumber = 0;
  uint32_t channelBarMode = kChannelBarMode;
  uint32_t setting104 = 0;
  uint32_t level108 = 127;
  uint32_t level112 = 127;
  uint32_t parentalLimit = 0;  // 0 off, 1 everything, 2..4 above 6, 12, 17 years, 5 raw rating 31
  uint32_t marginBefore = 0;   // minutes
  uint32_t marginAfter = 0;
  uint32_t pipCorner = 1;
  uint32_t diskOption = 0;
  uint16_t clockDay = 1, clockMonth = 1, clockYear = 2008;
  uint16_t clockHour = 0, clockMinute = 0, clockSecond = 0;
  int16_t nitVersion = -1;  // of the software-update transport
  uint32_t nitCrcSum = 0;
  uint32_t setting156 = 0;
  PatCheckList patChecks;
  uint32_t video168 = 0;
  uint32_t platformFlag = 0;  // recomputed from the platform
  uint32_t setting176 = 0;
  int32_t daylightOffset = 0;  // units of 36 s
};

class Configuration : public Object, public ConfigValues {
 public:
  ORB_CLASS(Configuration, 23, Object)
};

// What the build is: the product variant (1..17 known), the tuner inputs and their types, and the
// platform's values. The receiver is built as variant 5 with two satellite inputs (type 1).
struct ConfigProfile {
  int variant = 5;
  int inputCount = 2;
  int inputTypes[4] = {1, 1, 0, 0};
  int outputKind = 0;  // 2: both video output settings default to 3
  uint8_t colourTheme = 0;
  uint32_t platformFlag = 0;
  // The software-update location looked up for the defaults.
  uint32_t updateSatellite = 192;
  uint32_t updateFrequency = 12604;  // MHz (satellite) or kHz (terrestrial)
};
const ConfigProfile& buildProfile();
// The profile the configuration uses: the build's, unless another was set (null: the build's again).
const ConfigProfile& configProfile();
void configSetProfile(const ConfigProfile* profile);

int countInputsOfType(const ConfigProfile& profile, int type);
// The tuner configuration a fresh record gets, and the one a loaded record ends with.
int16_t tunerConfigurationDefault(const ConfigProfile& profile);
int16_t tunerConfigurationForced(const ConfigProfile& profile, int16_t stored);
uint8_t outputSettingDefault(int variant);

// Every field as a fresh record has it, the update location left unresolved (-1, 0).
void configSetDefaults(ConfigValues& values, const ConfigProfile& profile);
// The values every load forces or recomputes: colour theme, platform flag, channel-bar mode, the
// tuner configuration of the variant and, for variant 3, the LCN option.
void configForceOnLoad(ConfigValues& values, const ConfigProfile& profile);
// The update location in the channel database: the satellite's first transport at the frequency,
// else its first transport; {-1, 0} when the satellite does not exist.
UpdateLocation resolveUpdateLocation(uint32_t satelliteId, uint32_t frequency);

// The record codec: readers of layout versions 0..14 (newest first, ending with an entry without
// reader) and the writer of version 14.
const RecordVersion* configVersions();
int configWrite(RecordOut& out, const Object* record);
// Bytes of the fixed part in a layout version (88 for version 0, 8 more per version up to 184).
int configLayoutSize(uint32_t version);
