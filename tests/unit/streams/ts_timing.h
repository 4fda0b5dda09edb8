#pragma once
// Timing of one loop of a constant-rate stream file, measured from the packets alone: packet i
// leaves at i * loop / packets. Gaps are circular, since a reader loops the file.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "ts_reader.h"

namespace tsr {

struct LoopTiming {
  size_t packets = 0, nullPackets = 0, tablePackets = 0;
  // Largest gap between PCRs of a PID, and the largest difference between a PCR and the time of its
  // packet at the constant rate (27 MHz ticks, PCRs counted from the first one).
  std::map<unsigned, double> pcrGapMs;
  double pcrDriftTicks = 0;
  // Largest and smallest gap between starts of one section (PID, table id, extension, version byte
  // and section number).
  std::map<std::tuple<unsigned, unsigned, unsigned, unsigned>, double> sectionGapMs;
  std::map<std::tuple<unsigned, unsigned, unsigned, unsigned>, double> sectionMinGapMs;
};

inline double circularMaxGap(std::vector<double> at, double loop) {
  if (at.empty()) return 0;
  std::sort(at.begin(), at.end());
  double gap = at.front() + loop - at.back();
  for (size_t i = 1; i < at.size(); ++i) gap = std::max(gap, at[i] - at[i - 1]);
  return gap;
}

inline double circularMinGap(std::vector<double> at, double loop) {
  if (at.size() < 2) return loop;
  std::sort(at.begin(), at.end());
  double gap = at.front() + loop - at.back();
  for (size_t i = 1; i < at.size(); ++i) gap = std::min(gap, at[i] - at[i - 1]);
  return gap;
}

// `tablePids`: the PIDs whose payload is sections. `offset`: junk bytes before the first packet.
inline LoopTiming measureLoop(const Bytes& file, size_t offset, double loopMs, const std::vector<unsigned>& tablePids) {
  LoopTiming out;
  const Bytes ts(file.begin() + static_cast<long>(offset), file.end());
  out.packets = ts.size() / 188;
  const double slotMs = loopMs / static_cast<double>(out.packets);
  std::map<unsigned, std::vector<double>> pcrs;
  std::map<std::tuple<unsigned, unsigned, unsigned, unsigned>, std::vector<double>> starts;
  bool firstPcr = true;
  uint64_t pcr0 = 0;
  for (size_t i = 0; i < out.packets; ++i) {
    const uint8_t* p = &ts[i * 188];
    Packet h = header(p);
    const double at = static_cast<double>(i) * slotMs;
    if (h.pid == 0x1FFF) ++out.nullPackets;
    if (h.adaptation && p[4] >= 7 && (p[5] & 0x10)) {
      uint64_t base = (uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) | (uint64_t(p[9]) << 1) |
                      (p[10] >> 7);
      uint64_t ticks = base * 300 + (((p[10] & 1u) << 8) | p[11]);
      if (firstPcr) pcr0 = ticks - static_cast<uint64_t>(at * 27000.0), firstPcr = false;
      out.pcrDriftTicks = std::max(out.pcrDriftTicks, std::abs(double(ticks - pcr0) - at * 27000.0));
      pcrs[h.pid].push_back(at);
    }
    if (std::find(tablePids.begin(), tablePids.end(), h.pid) == tablePids.end()) continue;
    ++out.tablePackets;
    if (!h.start || !h.payload || h.offset >= 188) continue;
    // Sections starting in this packet: after the pointer field, back to back until stuffing.
    size_t pos = h.offset + 1 + p[h.offset];
    while (pos + 8 <= 188 && p[pos] != 0xFF) {
      starts[{h.pid, p[pos], (p[pos + 3] << 8) | p[pos + 4], (p[pos + 5] << 8) | p[pos + 6]}].push_back(at);
      pos += sectionLength(p + pos);
    }
  }
  for (auto& [pid, at] : pcrs) out.pcrGapMs[pid] = circularMaxGap(at, loopMs);
  for (auto& [key, at] : starts) {
    out.sectionGapMs[key] = circularMaxGap(at, loopMs);
    out.sectionMinGapMs[key] = circularMinGap(at, loopMs);
  }
  return out;
}

}  // namespace tsr
