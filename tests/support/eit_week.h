#pragma once
// A week of EIT schedule for a multiplex: every service has an event every 30 minutes, each with a
// title, a short text, an extended text with two items, a genre, a rating and a component, in one
// section per three-hour segment (tables 0x50 for days 0-3, 0x51 for days 4-7), as broadcasters send.
#include <algorithm>
#include <string>
#include <vector>

#include "support/eit_build.h"

namespace eit {

constexpr int kWeekDays = 7;
constexpr int kEventsPerSegment = 6;

inline std::vector<Bytes> weekSchedule(int services, uint32_t firstMidnight) {
  std::vector<Bytes> sections;
  const std::string blurb =
      "An evening of stories from the coast, with guests from the harbour towns and music from the band.";
  for (int s = 0; s < services; ++s)
    for (int segment = 0; segment < kWeekDays * 8; ++segment) {
      Header h;
      h.table = static_cast<uint8_t>(0x50 + segment / 32);
      h.sid = static_cast<uint16_t>(0x100 + s), h.tsid = 1092, h.onid = 1;
      h.number = static_cast<uint8_t>((segment % 32) * 8);
      int segments = std::min(32, kWeekDays * 8 - segment / 32 * 32);  // of this table
      h.last = static_cast<uint8_t>((segments - 1) * 8), h.segmentLast = h.number, h.lastTable = 0x51;
      std::vector<Event> events;
      for (int i = 0; i < kEventsPerSegment; ++i) {
        int n = segment * kEventsPerSegment + i;
        Event e;
        e.id = static_cast<uint16_t>(n + 1);
        e.start = firstMidnight + static_cast<uint32_t>(n) * 1800;
        e.duration = 1800;
        std::string title = "Programme " + std::to_string(n) + " on " + std::to_string(s);
        Bytes d = shortEvent(text(title), text(blurb));
        Bytes x = extendedEvent(0, 0, {{text("Presenter"), text("Sam Reed")}, {text("Year"), text("2013")}},
                                text(blurb + " " + blurb));
        for (const Bytes& part :
             {x, content(static_cast<uint8_t>(0x10 + (n % 11) * 16)), rating(0x09), component(1, 3)})
          d.insert(d.end(), part.begin(), part.end());
        e.descriptors = d;
        events.push_back(e);
      }
      sections.push_back(section(h, events));
    }
  return sections;
}

}  // namespace eit
