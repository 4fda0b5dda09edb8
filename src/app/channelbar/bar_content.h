#pragma once
// What the channel bar shows, worked out apart from the drawing: the texts of its lines, the event
// times and progress, the icon row and the pages of the long text. Plain functions of the facts
// given, so every style draws the same contents and tests read them without a screen.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/pool_allocator.h"

class Channel;
class Transport;
class Satellite;
struct Font;

constexpr int kBarStyleFirst = 1, kBarStyleLast = 4;
// The style this build's configuration gives (it has no setting of its own for it).
constexpr int kBarStyleConfigured = 2;

// Icon ids of the row: the info icon set from 51, and the theme icons the row shares.
enum BarIcon : int32_t {
  kIconFta = 51,
  kIconCas = 52,
  kIconFavourite1 = 53,  // .. 60 for group 8
  kIconAc3 = 62,
  kIconDual = 63,
  kIconTeletext = 89,
  kIconSubtitles = 90,
  kIconLocked = 92,
  kIconMultifeed = 117,
};

// Texts the bar keeps between paints live in the application pool.
using BarText =
    std::basic_string<char16_t, std::char_traits<char16_t>, PoolAllocator<char16_t, POOL_FTA_APPLICATION_ARRAY>>;

// A present or following event as the bar keeps it.
struct BarEvent {
  bool valid = false;
  BarText title, text;              // short text; the long text joined after it
  int64_t start = 0, duration = 0;  // UTC seconds
};

struct BarFacts {
  const Channel* channel = nullptr;
  const Transport* transport = nullptr;
  const Satellite* satellite = nullptr;
  uint32_t favouriteGroup = 0;  // the group bits TV control has selected; 0 none
  bool multifeed = false;
};

// The icons in row order, each only when its condition holds.
std::vector<int32_t> barIcons(const BarFacts& facts);
// "0007 Name"; the empty name shows the no-name text.
std::u16string barNumberAndName(const Channel* channel);
// "V<video> A<audio> P<pcr> T<teletext>"; A0 without audio.
std::u16string barPidLine(const Channel* channel);
// The transport: "TP" frequency, polarisation, symbol rate and FEC for a satellite transport; the
// frequency for terrestrial and cable; address and port for IP. Empty without a transport.
std::u16string barTransportLine(const Transport* transport);
// The text id of a FEC value.
int32_t barFecTextId(uint16_t fec);
// "dd.mm.yyyy" and "hh:mm" of a local time.
std::u16string barDate(int64_t localTime);
std::u16string barClock(int64_t localTime);
// "hh:mm - hh:mm" in local time (offset in seconds).
std::u16string barEventTimes(const BarEvent& event, int64_t localOffset);
// How far the event has run at `now` (UTC), 0..100.
int32_t barEventProgress(const BarEvent& event, int64_t now);
// The long text of the event broken into lines of at most `width` pixels in the font (newlines
// kept); every line at least one character, so a narrow width still ends.
using BarLines = std::vector<BarText, PoolAllocator<BarText, POOL_FTA_APPLICATION_ARRAY>>;
BarLines barWrap(const BarText& text, int32_t width, const Font* font);
// The first line of page `page` (0-based) of `lines` lines, `perPage` a page; the page clamped.
int32_t barPageStart(int32_t lines, int32_t perPage, int32_t page);
