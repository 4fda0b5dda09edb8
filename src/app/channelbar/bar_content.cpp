/*
 * Turns a channel's record, its transport, its events and a wrap width into the strings, icon ids
 * and numbers the channel bar draws. Number formatting goes through snprintf into a 64-byte buffer
 * widened to UTF-16, with at most three long values a call. Nothing here draws or keeps state;
 * results depend only on the arguments and the resource strings looked up.
 */
#include "app/channelbar/bar_content.h"

#include <algorithm>
#include <cstdio>

#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"

namespace {

// Widens byte by byte, so only ASCII input keeps its meaning.
std::u16string ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// Every pattern receives three long values; unused ones are ignored, and output past 63 characters
// is cut.
std::u16string format(const char* pattern, long a, long b = 0, long c = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
  return ascii(buffer);
}

bool hasSubtitles(const Channel& c) {
  // Subtitles count as present with a subtitle PID, a subtitle list, or a teletext PID together
  // with a subtitle page.
  return c.subtitlePid != 0 || !c.subtitles.empty() || (c.teletextPid != 0 && c.teletextSubtitlePage != 0);
}

bool hasAc3(const Channel& c) {
  // A track whose kind has bit 0 set is taken as AC-3.
  return std::any_of(c.audio.begin(), c.audio.end(), [](const Track& t) { return (t.kind & 1) != 0; });
}

}  // namespace

std::vector<int32_t> barIcons(const BarFacts& facts) {
  std::vector<int32_t> icons;
  const Channel* c = facts.channel;
  if (!c) return icons;
  icons.push_back(c->scrambled ? kIconCas : kIconFta);
  // The selected group's icon, when the channel is in it.
  for (int n = 0; n < 8; ++n)
    if ((facts.favouriteGroup >> n & 1) && (c->favourites >> n & 1)) {
      // The lowest group set in both masks wins: selected bits 0b0110 with channel bits 0b0100
      // give n 2, so icon 55.
      icons.push_back(kIconFavourite1 + n);
      break;
    }
  if (c->flag0) icons.push_back(kIconLocked);
  if (c->teletextPid) icons.push_back(kIconTeletext);
  if (hasSubtitles(*c)) icons.push_back(kIconSubtitles);
  if (hasAc3(*c)) icons.push_back(kIconAc3);
  if (c->serviceFlags & kServiceDualAudio) icons.push_back(kIconDual);
  if (facts.multifeed) icons.push_back(kIconMultifeed);
  return icons;
}

std::u16string barNumberAndName(const Channel* channel) {
  if (!channel) return {};
  std::u16string name(channel->name.begin(), channel->name.end());
  // The number is padded to four digits: 7 gives "0007 ", while 12345 stays "12345 ".
  return format("%04ld ", channel->number) + (name.empty() ? std::u16string(resString(STR_NO_NAME)) : name);
}

std::u16string barPidLine(const Channel* c) {
  if (!c) return {};
  const long audio = c->audio.empty() ? 0 : c->audio.front().pid;
  // Split into two format calls because each takes at most three values.
  return format("V%ld A%ld ", c->videoPid, audio) + format("P%ld T%ld", c->pcrPid, c->teletextPid);
}

int32_t barFecTextId(uint16_t fec) {
  // FEC values are single bits; any value not listed, combined bits included, maps to the 9/10
  // text.
  switch (fec) {
    case 0:
      return STR_FEC_AUTO;
    case 1:
      return STR_FEC_1_2;
    case 2:
      return STR_FEC_2_3;
    case 4:
      return STR_FEC_3_4;
    case 8:
      return STR_FEC_5_6;
    case 16:
      return STR_FEC_7_8;
    case 32:
      return STR_FEC_8_9;
    case 64:
      return STR_FEC_3_5;
    default:
      return STR_FEC_9_10;
  }
}

std::u16string barTransportLine(const Transport* t) {
  if (!t) return {};
  switch (deliveryOf(t->satelliteId)) {
    case DeliverySystem::satellite:
      // Polarisation 1 is horizontal, any other value vertical.
      return std::u16string(resString(STR_TRANSPONDER)) + format("%ld ", t->frequency) +
             (t->polarisation == 1 ? u"H " : u"V ") + format("%ld ", t->symbolRate) + resString(barFecTextId(t->fec));
    case DeliverySystem::ip: {
      const uint32_t a = t->frequency;  // network order
      // The lowest byte is printed first; the symbol rate field holds the port here.
      return format("%ld.%ld.", a & 0xFF, a >> 8 & 0xFF) + format("%ld.%ld:", a >> 16 & 0xFF, a >> 24 & 0xFF) +
             format("%ld", t->symbolRate);
    }
    default:
      // 474000 gives "474.000 MHz".
      return format("%ld.%03ld MHz", t->frequency / 1000, t->frequency % 1000);
  }
}

std::u16string barDate(int64_t t) {
  // Floor division, so times before the epoch fall on the previous day: t -1 gives day -1, not 0.
  const int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  // Civil date from days since 1970-01-01.
  const int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  // Traced for t 0: z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, so day 1, month 1 and
  // year 1970.
  const long day = long(doy - (153 * mp + 2) / 5 + 1), month = long(mp < 10 ? mp + 3 : mp - 9);
  const long year = long(yoe + era * 400 + (month <= 2));
  return format("%02ld.%02ld.%04ld", day, month, year);
}

std::u16string barClock(int64_t t) {
  // The double modulo keeps negative times in the day: -60 gives 86340, shown as 23:59.
  const int64_t s = ((t % 86400) + 86400) % 86400;
  return format("%02ld:%02ld", long(s / 3600), long(s / 60 % 60));
}

std::u16string barEventTimes(const BarEvent& e, int64_t offset) {
  if (!e.valid) return {};
  // The offset shifts both ends; an event across midnight reads like 23:30 - 00:30.
  return barClock(e.start + offset) + u" - " + barClock(e.start + e.duration + offset);
}

int32_t barEventProgress(const BarEvent& e, int64_t now) {
  // 0 before the start, without a duration or for an invalid event, 100 from the end on, else the
  // truncated percentage: start 1000, duration 3600, now 1900 gives 25.
  if (!e.valid || e.duration <= 0 || now <= e.start) return 0;
  if (now >= e.start + e.duration) return 100;
  return int32_t((now - e.start) * 100 / e.duration);
}

BarLines barWrap(const BarText& text, int32_t width, const Font* font) {
  BarLines lines;
  size_t at = 0;
  while (at < text.size()) {
    const char16_t* rest = text.c_str() + at;
    // Without a font only the line ends break the text.
    const size_t end0 = text.find(u'\n', at);
    // With a font, n is what fitChars gives for the rest; without one, the run up to the next
    // newline or the end.
    int32_t n = font ? fitChars(rest, width, font) : int32_t((end0 == BarText::npos ? text.size() : end0) - at);
    // At least one character a line, so the loop always advances even when nothing fits.
    if (n <= 0) n = 1;
    size_t end = std::min(text.size(), at + size_t(n));
    lines.emplace_back(text, at, end - at);
    // A newline ending the fitted chunk is dropped from the line.
    if (!lines.back().empty() && lines.back().back() == u'\n') lines.back().pop_back();
    at = end;
    // The blank or line end that broke the line belongs to neither line.
    if (at < text.size() && (text[at] == u' ' || text[at] == u'\n')) at++;
  }
  // Empty text gives no lines.
  return lines;
}

int32_t barPageStart(int32_t lines, int32_t perPage, int32_t page) {
  if (perPage <= 0 || lines <= 0 || page <= 0) return 0;
  // Index of the last page; a page past it shows the last: 10 lines, 4 a page, page 5 gives last 2
  // and start 8.
  const int32_t last = (lines - 1) / perPage;
  return std::min(page, last) * perPage;
}
