#pragma once
// A channel's PIDs, tracks and flags from its program map table.
//
// Video: the first stream of type 0x01, 0x02 or 0x1B (0x1B also marks H.264). Audio tracks, at most
// 32 (more are dropped): types 0x03/0x04 (MPEG, kind 0), 0x0F/0x11 (AAC, kind 2), 0x81 and private
// streams with an AC-3 or enhanced AC-3 descriptor (kind 1), private streams with an AAC descriptor
// (kind 2); the language from the ISO 639 descriptor, three blanks when there is none. Teletext: the
// first private stream with a teletext descriptor, its first subtitle page (type 2, else 5) as
// magazine x 100 + page. Subtitles: every entry of the subtitling descriptors (at most 32; the first
// gives the channel's subtitle PID and pages). A CA descriptor anywhere marks the channel scrambled,
// application signalling marks data broadcast, a VPS line in a VBI data descriptor marks VPS. A
// channel without video but with audio is radio.
#include <cstdint>

#include "broadcast/si/si_store.h"
#include "store/channels/records.h"

constexpr char kNoLanguage[4] = "   ";

// Clears the PMT-derived fields of the channel and fills them from the PMT sections of its program
// (a null table clears them only). The user's track choice (kind bit 7) stays on a track whose PID
// the new table still carries.
void channelReadPmt(Channel* channel, const SiTable* pmt);

// A new channel of the transport for the program: filled from the PMT, or, without one, marked as
// having no PMT (service flags 0x2 and 0x8). Channel number 0xFFFF (unassigned). Null when memory
// runs out.
Channel* channelFromPmt(uint32_t transportId, uint16_t serviceId, const SiTable* pmt);
