// The configuration record in its file: the object image of 184 bytes, then the PAT check entries.
// Older layouts are shorter prefixes of the same image; the fields they lack keep their defaults.
#include <array>
#include <type_traits>
#include <utility>

#include "store/config/configuration.h"
#include "store/records/record_kind.h"

namespace {

// Reads the fields that lie inside the layout (`limit` bytes from the record's start); fields beyond
// it keep their values. The position counts every field, read or not.
struct FieldReader {
  RecordIn& in;
  int limit;
  int pos = 8;
  uint32_t patCount = 0;

  template <class T>
  void num(T& field) {
    using U = std::make_unsigned_t<T>;
    pos += static_cast<int>(sizeof(T));
    if (pos > limit) return;
    U raw = 0;
    if constexpr (sizeof(T) == 1)
      in.u8(raw);
    else if constexpr (sizeof(T) == 2)
      in.u16(raw);
    else
      in.u32(raw);
    field = static_cast<T>(raw);
  }
  void pad(int n) {
    pos += n;
    if (pos <= limit) in.skip(n);
  }
  void patChecks(const PatCheckList&) {
    num(patCount);
    pad(4);  // the in-memory pointer of the original image
  }
};

struct FieldWriter {
  RecordOut& out;

  template <class T>
  void num(const T& field) {
    using U = std::make_unsigned_t<T>;
    U raw = static_cast<U>(field);
    if constexpr (sizeof(T) == 1)
      out.u8(raw);
    else if constexpr (sizeof(T) == 2)
      out.u16(raw);
    else
      out.u32(raw);
  }
  void pad(int n) { out.zeros(n); }
  void patChecks(const PatCheckList& list) {
    out.u32(static_cast<uint32_t>(list.size()));
    out.u32(0);
  }
};

// The image after its 8-byte header, field by field in file order (offsets in the comments).
template <class Io, class V>
void fields(Io& io, V& v) {
  io.num(v.menuLanguage);        // 8
  io.num(v.audioLanguage);       // 10
  io.num(v.timeOffset);          // 12
  io.num(v.tunerConfiguration);  // 14
  io.num(v.antennaSupply);       // 16
  io.pad(2);                     // 18
  for (auto* b : {&v.tvStandard, &v.video21, &v.videoOutput22, &v.videoOutput23, &v.video24, &v.video25, &v.standbyKind,
                  &v.standbyOption, &v.colourTheme, &v.osdTime, &v.outputSetting, &v.firstInstallation})
    io.num(*b);                                                                                     // 20..31
  io.num(v.longitude);                                                                              // 32
  io.num(v.latitude);                                                                               // 34
  io.num(v.pin);                                                                                    // 36
  for (auto* b : {&v.lockAsksPin, &v.channelLock, &v.lockRecording, &v.lockMultifeed}) io.num(*b);  // 40..43
  io.num(v.recordingDuration);                                                                      // 44
  io.num(v.timeshiftOff);                                                                           // 48
  io.num(v.setting52);                                                                              // 52
  io.num(v.update.mode);                                                                            // 56
  for (auto& w : v.update.words) io.num(w);
  io.num(v.update.satelliteId);  // 72
  io.num(v.update.transportId);  // 76
  for (auto* w :
       {&v.powerState, &v.useLcn, &v.restartCount, &v.setting92, &v.renumber, &v.channelBarMode, &v.setting104,
        &v.level108, &v.level112, &v.parentalLimit, &v.marginBefore, &v.marginAfter, &v.pipCorner, &v.diskOption})
    io.num(*w);               // 80..132
  io.num(v.clockDay);         // 136
  io.num(v.clockMonth);       // 138
  io.num(v.clockYear);        // 140
  io.pad(2);                  // 142
  io.num(v.clockHour);        // 144
  io.num(v.clockMinute);      // 146
  io.num(v.clockSecond);      // 148
  io.num(v.nitVersion);       // 150
  io.num(v.nitCrcSum);        // 152
  io.num(v.setting156);       // 156
  io.patChecks(v.patChecks);  // 160, 164
  io.num(v.video168);         // 168
  io.num(v.platformFlag);     // 172
  io.num(v.setting176);       // 176
  io.num(v.daylightOffset);   // 180
}

bool readPatChecks(RecordIn& in, uint32_t count, PatCheckList& list) {
  // A count the rest of the file cannot hold is damage, not a reason to allocate gigabytes.
  if (count > kMaxPatChecks || int64_t{count} * 8 > in.remaining()) return false;
  list.resize(count);
  for (PatCheck& p : list) {
    in.u32(p.transportId);
    in.u32(p.crcSum);
  }
  return !in.failed();
}

template <uint32_t Version>
Object* readVersion(RecordIn& in) {
  uint32_t id = 0;
  if (!readImageHeader(in, Configuration::kClassId, id) || id != 1) return nullptr;
  auto* c = recordNew<Configuration>(id);
  if (!c) return nullptr;
  const ConfigProfile& profile = configProfile();
  configSetDefaults(*c, profile);
  FieldReader reader{in, configLayoutSize(Version)};
  fields(reader, static_cast<ConfigValues&>(*c));
  // Only the current layout carries the entries; older ones never stored them.
  if (Version == kConfigVersion && !in.failed() && !readPatChecks(in, reader.patCount, c->patChecks)) {
    object_delete(c);
    return nullptr;
  }
  configForceOnLoad(*c, profile);
  return recordFinish(in, c);
}

template <uint32_t... V>
constexpr auto versionTable(std::integer_sequence<uint32_t, V...>) {
  return std::array<RecordVersion, sizeof...(V) + 1>{
      RecordVersion{kConfigVersion - V, readVersion<kConfigVersion - V>}..., RecordVersion{0, nullptr}};
}
constexpr auto kTable = versionTable(std::make_integer_sequence<uint32_t, kConfigVersion + 1>{});

}  // namespace

const RecordVersion* configVersions() { return kTable.data(); }

int configLayoutSize(uint32_t version) { return version >= 12 ? kConfigImage : 88 + 8 * static_cast<int>(version); }

int configWrite(RecordOut& out, const Object* record) {
  auto* c = static_cast<const Configuration*>(record);
  if (c->patChecks.size() > kMaxPatChecks) return 0;
  writeImageHeader(out, Configuration::kClassId, kConfigImage, 1);
  FieldWriter writer{out};
  fields(writer, static_cast<const ConfigValues&>(*c));
  for (const PatCheck& p : c->patChecks) {
    out.u32(p.transportId);
    out.u32(p.crcSum);
  }
  return 1;
}
