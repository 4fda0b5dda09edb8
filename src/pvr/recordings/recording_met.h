#pragma once
// The 2048-byte metadata record of a recording (the ".MET" file), little-endian, field by field.
// Older layouts (versions 0 to 4) are read and brought to the current one; writing always gives the
// current layout.
#include <cstddef>
#include <cstdint>

#include "pvr/recordings/recording.h"

// Field offsets of the record.
namespace met {
constexpr size_t kClass = 0, kSize = 2, kId = 4, kTitle = 8, kChannelText = 520, kMediaPath = 1032, kIndexPath = 1288,
                 kStart = 1544, kLastPlayback = 1548, kDuration = 1552, kLock = 1556, kScrambled = 1560,
                 kAltAudio = 1564, kMediaKind = 1568, kChannelId = 1572, kProgress = 1576, kMark = 1612, kKind = 1616,
                 kFinished = 1620, kAudioKind = 1624, kChannelName = 1628, kPlayFromTimeshift = 1692, kWord1696 = 1696,
                 kPlanned = 1700, kMarker = 2032;
constexpr uint16_t kClassId = 11;
}  // namespace met

void metEncode(const Recording& r, uint8_t out[kMetSize]);
// False (and `out` untouched) for fewer than 2048 bytes or a lock or scrambled flag other than 0 and 1.
// A record whose marker names no known version is read as version 0.
bool metDecode(const uint8_t* data, size_t size, Recording* out);
// The layout version named by the record's last 16 bytes (0 when none matches).
int metVersion(const uint8_t* data, size_t size);
