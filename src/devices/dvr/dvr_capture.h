#pragma once
// The capture of one service from a tuned transport stream: its PMT's elementary streams and PCR pass
// through, preceded by a PAT rewritten to name only that service; every other PID is dropped. PAT and
// PMT may each span several packets. The capture starts with the first whole PAT and PMT, so the file
// is decodable from its first packet, and it records an index entry at each video picture a decoder
// can start from (MPEG-2 I pictures and sequence headers, H.264 IDR pictures and sequence parameter
// sets, HEVC random-access pictures and video parameter sets).
//
// A stream file that loops starts its clock again: the capture keeps the recording's time running on
// by moving the PCR, PTS and DTS of each later loop by the jump, so the file plays as one piece.
//
// Not thread-safe: one task feeds a capture.
#include <bitset>
#include <cstdint>
#include <vector>

#include "devices/dvr/dvr_index.h"
#include "devices/dvr/dvr_psi.h"

class DvrCapture {
 public:
  explicit DvrCapture(uint16_t serviceId) : serviceId_(serviceId) {}

  // Feeds one packet of the stream; what the file receives is appended to `out` (whole packets).
  void feed(const uint8_t* packet, std::vector<uint8_t>& out);
  // Index entries whose end is known (moved out); the last one stays open until the next starts.
  std::vector<DvrIndexEntry> takeClosedEntries();
  // The entry still open, ending at the last packet written; not in use when there is none.
  DvrIndexEntry openEntry() const;
  uint32_t packets() const { return packets_; }
  // Seconds of broadcast time (by the PCR) since the first PCR written.
  uint32_t seconds() const;
  bool hasVideo() const { return videoPid_ != 0; }
  // The clock reference last written (90 kHz, running on across loops of the stream), once for each
  // one written; false when none was written since the last call.
  bool takeClock(uint64_t* pcr90k);

 private:
  void learnPat(const std::vector<uint8_t>& section);
  void learnPmt(const std::vector<uint8_t>& section);
  void writePat(std::vector<uint8_t>& out);
  void emit(const uint8_t* packet, std::vector<uint8_t>& out);
  void shiftTimes(uint8_t* packet) const;

  uint16_t serviceId_;
  uint16_t transportId_ = 0;
  uint16_t pmtPid_ = 0, pcrPid_ = 0, videoPid_ = 0;
  uint8_t videoType_ = 0;
  std::bitset<8192> keep_;
  SectionCollector pat_, pmt_;
  bool patWritten_ = false, pmtStarted_ = false, pmtWritten_ = false;
  uint8_t patCounter_ = 0;
  uint32_t packets_ = 0;
  bool pcrSeen_ = false, newPcr_ = false;
  uint64_t firstPcr_ = 0, lastPcr_ = 0;  // 90 kHz, shifted
  uint64_t shift_ = 0;                   // added to the stream's times since its clock jumped
  std::vector<DvrIndexEntry> closed_;
  DvrIndexEntry open_;
};

// Whether a packet of a video PID (stream type `videoType`) begins a picture a decoder can start from.
bool dvr_startsKeyPicture(const uint8_t* packet, uint8_t videoType);

// The PCR duration in seconds of a transport-stream file of the receiver root (first to last PCR of
// the first PID that carries one); 0 when there is none.
uint32_t dvrMediaSeconds(const char* path);
