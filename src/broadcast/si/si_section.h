#pragma once
// Field access on raw sections (header included) and the names the section store files them under.
#include <cstddef>
#include <cstdint>

inline int si_tableId(const uint8_t* s) { return s[0]; }
inline int si_sectionTotal(const uint8_t* s) { return 3 + (((s[1] & 0x0F) << 8) | s[2]); }
inline int si_extension(const uint8_t* s) { return (s[3] << 8) | s[4]; }
inline int si_version(const uint8_t* s) { return (s[5] >> 1) & 0x1F; }
inline int si_sectionNumber(const uint8_t* s) { return s[6]; }
inline int si_lastSectionNumber(const uint8_t* s) { return s[7]; }

// A section fit to store: its length agrees with its header and, except for the TDT (which has
// none), its CRC checks. Damaged sections never replace good ones.
bool si_sectionValid(const uint8_t* s, int length);

// The store name of a section, or false for a table the store does not keep.
bool si_entryName(const uint8_t* s, char* name, size_t size);

// Start time (receiver seconds) of the first event of an EIT section with events, else -1.
int64_t si_firstEventStart(const uint8_t* s);
