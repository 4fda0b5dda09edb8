/*
 * Maps a tuning request to a recorded transport-stream file by scanning a fixed table in order.
 * The first row wins if its frequency equals the request and its front-end type and selector each
 * match or are wildcards. Rows that share a frequency are told apart only by those two fields.
 */
#include "devices/tuner/stream_table.h"

namespace {

// Wildcard front-end type. The real types are 1, 2 and 4, so 0 never collides with them.
constexpr int kAnyFrontEnd = 0;
// Wildcard selector, with all bits set.
constexpr uint32_t kAnySelector = 0xFFFFFFFF;

// One table row: the exact frequency, the front-end type or wildcard, the selector or wildcard,
// and the receiver path of the file.
struct StreamRow {
  uint32_t frequency;
  int frontEnd;
  uint32_t selector;
  const char* file;
};

// Exact frequency, optional front-end type or selector, one file per row.
constexpr StreamRow kRows[] = {
    {10719000, kAnyFrontEnd, kAnySelector, "\\streams\\sat\\hotbird_10719.ts"},
    {10744000, kAnyFrontEnd, kAnySelector, "\\streams\\sat\\astra_10744.ts"},
    {10800000, kAnyFrontEnd, kAnySelector, "\\streams\\test\\dyn_versions.ts"},
    {10801000, kAnyFrontEnd, kAnySelector, "\\streams\\test\\no_sdt.ts"},
    {10802000, kAnyFrontEnd, kAnySelector, "\\streams\\test\\defects.ts"},
    {10803000, kAnyFrontEnd, kAnySelector, "\\streams\\test\\packed_psi.ts"},
    {10804000, kAnyFrontEnd, kAnySelector, "\\streams\\test\\big_transponder.ts"},
    {11811000, kAnyFrontEnd, kAnySelector, "\\streams\\sat\\hispasat_11811.ts"},
    {12476000, kAnyFrontEnd, 0, "\\streams\\sat\\astra_12480.ts"},
    {12476000, kAnyFrontEnd, 1, "\\streams\\sat\\hotbird_12480.ts"},
    {12604000, kAnyFrontEnd, kAnySelector, "\\streams\\sat\\astra_12604.ts"},
    {459000000, kFrontEndCable, kAnySelector, "\\streams\\cab\\ts1.ts"},
    {498000000, kFrontEndCable, kAnySelector, "\\streams\\cab\\ts4.ts"},
    {602000000, kAnyFrontEnd, kAnySelector, "\\streams\\ter\\AC3_france_600.ts"},
    {762000000, kAnyFrontEnd, kAnySelector, "\\streams\\ter\\TDT_Francia.ts"},
};

}  // namespace

// Example: 12476000 with selector 1 skips the selector-0 row and returns the second file, while
// selector 5 returns null. 459000000 asked for by a satellite front end (1) fails the type check
// and also returns null.
const char* tuner_streamFile(uint32_t frequency, int frontEndType, uint32_t selector) {
  for (const StreamRow& row : kRows) {
    if (row.frequency != frequency) continue;
    if (row.frontEnd != kAnyFrontEnd && row.frontEnd != frontEndType) continue;
    if (row.selector != kAnySelector && row.selector != selector) continue;
    // The first match returns, so a wildcard row placed before a specific row for the same
    // frequency would hide it.
    return row.file;
  }
  return nullptr;
}
