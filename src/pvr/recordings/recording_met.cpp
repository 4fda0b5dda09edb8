/*
 * Encodes a Recording into the fixed-size metadata record and decodes it back, field by field at
 * the offsets in met. Texts are 16-bit character fields that keep room for a terminator, and paths
 * are byte fields cut at kPathBytes. The layout version is the last word of a 16-byte marker at
 * the record's end. Encoding always writes the current version; decoding reads any known version
 * and fills in fields that older layouts lacked.
 */
#include "pvr/recordings/recording_met.h"

#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// The top byte is widened before shifting so bit 31 does not reach the sign of an int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A text field of `units` 16-bit characters: at most units - 1 of them and a terminator.
void putText(uint8_t* p, const std::u16string& s, size_t units) {
  // One unit is kept free: with units 5, a six-character text is cut to 4, and bytes 8 and 9 keep
  // the caller's zero as terminator.
  size_t n = std::min(s.size(), units - 1);
  for (size_t i = 0; i < n; ++i) put16(p + 2 * i, static_cast<uint16_t>(s[i]));
}
std::u16string getText(const uint8_t* p, size_t units) {
  std::u16string s;
  // Stops at the first zero or after units - 1 characters, so a field without a terminator is
  // still bounded.
  for (size_t i = 0; i < units - 1; ++i) {
    char16_t c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}
// Bytes past a shorter path keep the zeros from metEncode's memset, which getPath reads as the
// end.
void putPath(uint8_t* p, const std::string& s) { std::memcpy(p, s.data(), std::min(s.size(), kPathBytes)); }
std::string getPath(const uint8_t* p) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), kPathBytes));
}

}  // namespace

void metEncode(const Recording& r, uint8_t out[kMetSize]) {
  using namespace met;
  // Every byte not set below stays zero, including text terminators and the marker's first three
  // words that metVersion requires.
  std::memset(out, 0, kMetSize);
  put16(out + kClass, kClassId);
  put16(out + kSize, static_cast<uint16_t>(kMetSize));
  put32(out + kId, r.id);
  putText(out + kTitle, r.title, kTextUnits + 1);
  putText(out + kChannelText, r.channelText, kTextUnits + 1);
  putPath(out + kMediaPath, r.mediaPath);
  putPath(out + kIndexPath, r.indexPath);
  put32(out + kStart, r.start);
  put32(out + kLastPlayback, r.lastPlayback);
  // Signed durations are stored as their 32-bit pattern and cast back when read.
  put32(out + kDuration, static_cast<uint32_t>(r.duration));
  put32(out + kLock, r.lockFlag);
  put32(out + kScrambled, r.scrambled);
  put32(out + kAltAudio, r.altAudio);
  put32(out + kMediaKind, static_cast<uint32_t>(r.mediaKind));
  put32(out + kChannelId, r.channelId);
  std::memcpy(out + kProgress, r.progress.data(), r.progress.size());
  put32(out + kMark, r.mark);
  put32(out + kKind, static_cast<uint32_t>(r.kind));
  put32(out + kFinished, r.finished ? 1 : 0);
  put32(out + kAudioKind, static_cast<uint32_t>(r.audioKind));
  putText(out + kChannelName, r.channelName, kChannelNameUnits + 1);
  put32(out + kPlayFromTimeshift, r.playFromTimeshift);
  put32(out + kWord1696, r.word1696);
  put32(out + kPlanned, static_cast<uint32_t>(r.plannedDuration));
  // Only the marker's last word is written, as the version.
  put32(out + kMarker + 12, kMetVersion);
}

int metVersion(const uint8_t* data, size_t size) {
  // A short buffer, or a marker with any non-zero leading word, reads as version 0, the oldest
  // layout.
  if (size < kMetSize) return 0;
  const uint8_t* m = data + met::kMarker;
  if (get32(m) != 0 || get32(m + 4) != 0 || get32(m + 8) != 0) return 0;
  uint32_t v = get32(m + 12);
  // A version above kMetVersion is also taken as 0.
  return v <= static_cast<uint32_t>(kMetVersion) ? static_cast<int>(v) : 0;
}

bool metDecode(const uint8_t* d, size_t size, Recording* out) {
  using namespace met;
  if (!d || size < kMetSize) return false;
  // These flags are checked before anything is read, so a rejected record leaves `out` untouched.
  if (get32(d + kLock) > 1 || get32(d + kScrambled) > 1) return false;
  int version = metVersion(d, size);
  Recording r;
  r.id = get32(d + kId);
  r.title = getText(d + kTitle, kTextUnits + 1);
  r.channelText = getText(d + kChannelText, kTextUnits + 1);
  r.mediaPath = getPath(d + kMediaPath);
  r.indexPath = getPath(d + kIndexPath);
  r.start = get32(d + kStart);
  r.lastPlayback = get32(d + kLastPlayback);
  r.duration = static_cast<int32_t>(get32(d + kDuration));
  r.lockFlag = get32(d + kLock);
  r.scrambled = get32(d + kScrambled);
  r.altAudio = get32(d + kAltAudio);
  r.mediaKind = static_cast<int>(get32(d + kMediaKind));
  r.channelId = get32(d + kChannelId);
  std::memcpy(r.progress.data(), d + kProgress, r.progress.size());
  r.mark = get32(d + kMark);
  r.kind = static_cast<int>(get32(d + kKind));
  r.finished = get32(d + kFinished) != 0;
  r.audioKind = static_cast<int>(get32(d + kAudioKind));
  r.channelName = getText(d + kChannelName, kChannelNameUnits + 1);
  r.playFromTimeshift = get32(d + kPlayFromTimeshift);
  r.word1696 = get32(d + kWord1696);
  r.plannedDuration = static_cast<int32_t>(get32(d + kPlanned));
  // Fields that older layouts did not have.
  if (version <= 4) r.plannedDuration = r.duration;
  if (version <= 3) r.playFromTimeshift = r.word1696 = 0;
  if (version <= 1) r.channelName.clear();
  // Version 0 records get audio kind 2 in place of whatever the field held.
  if (version == 0) r.audioKind = 2;
  *out = std::move(r);
  return true;
}
