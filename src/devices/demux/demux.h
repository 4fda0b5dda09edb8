#pragma once
// The demultiplexer: one reader per tuner loops over that tuner's stream file and hands sections and
// payload to the filters of the shared filter table. A filter reads the stream of its owner's tuner
// (owners 0 and 1 are the tuner inputs; any other owner reads tuner 0's stream).
#include <cstddef>
#include <cstdint>

constexpr int kDemuxFilters = 128;
constexpr int kDemuxStreams = 2;
constexpr int kDemuxBufferSize = 8192;
constexpr uint32_t kDemuxNoTimeout = 0x0FFFFFFF;
constexpr uint16_t kDemuxNoPid = 0xFFFF;

// Filter types.
constexpr uint16_t DEMUX_IDLE = 0, DEMUX_PAYLOAD = 1, DEMUX_PAYLOAD_DECODER = 2, DEMUX_PAYLOAD_CLIENT = 3,
                   DEMUX_SECTION = 4;
// Table selectors besides a table id 0..254.
constexpr uint16_t kSelectAny = 255, kSelectAnyButMatch = 0xFFFF, kSelectEitPfSchedActual = 0x405F,
                   kSelectEitAll = 0x406F, kSelectSchedActual = 0x505F, kSelectSchedAll = 0x506F;
constexpr uint32_t DEMUX_CONTINUOUS = 0, DEMUX_ONE_SHOT = 2;

struct SectionFilterSettings {
  uint16_t type = DEMUX_SECTION;
  uint16_t pid = kDemuxNoPid;
  uint16_t tableSelector = kSelectAny;
  uint8_t match[8] = {};
  uint8_t mask[8] = {};
  uint32_t timeout = kDemuxNoTimeout;  // ms
  uint32_t mode = DEMUX_CONTINUOUS;
};

// section is null (length 0) for a time-out or a release; the bytes live only during the call.
using DemuxCallback = void (*)(int filter, const uint8_t* section, int length);

// Whether a table id passes a selector (matchByte is match[0], used by kSelectAnyButMatch).
bool demux_selectorAccepts(uint16_t selector, uint8_t tableId, uint8_t matchByte);

int demux_setStream(const char* path);  // tuner 0's stream; the first stream request starts the readers
// Closes the tuner's stream and opens path (binary, read only) when not null: a non-negative handle,
// or -1 (always -1 for a null path or a bad tuner).
int demux_setStreamOf(int tuner, const char* path);

int demux_allocFilter(int32_t owner);
int demux_allocSectionFilter(int32_t owner);
int demux_setFilter(int filter, const SectionFilterSettings* settings);
int demux_setCallback(int filter, DemuxCallback callback);
int demux_setTimeout(int filter, uint32_t ms);
int demux_setKey(int filter, const uint8_t key[8], int parity);
int demux_start(int filter);
int demux_stop(int filter);
int demux_free(int filter);
int demux_releaseOwner(int32_t owner);
int demux_hasFilter(uint16_t pid, int32_t owner);  // -1 when the owner already filters the PID
int demux_getFilter(int filter, SectionFilterSettings* settings);
uint16_t demux_filterPid(int filter);
int32_t demux_filterOwner(int filter);
int demux_allocatedCount();
// Waits (1 ms steps, at most about one second) until a type 1 or 3 filter holds n bytes, copies them
// out and returns n; -1 for a bad filter, n above the ring size, or when the bytes do not come.
int demux_readPayload(int filter, uint8_t* buffer, int n);

// One 188-byte packet of the tuner's stream through the filters, as the reader does (benchmarks and
// fuzzing drive the filters without a file this way).
void demux_processPacket(int tuner, const uint8_t* packet);
// `count` packets back to back, each as demux_processPacket takes it.
void demux_processPackets(int tuner, const uint8_t* packets, size_t count);
// The clock of the time-outs, in milliseconds (null: the time since the process started). A replay
// that must do the same work on every run holds it still.
using DemuxClock = int64_t (*)();
void demux_setClock(DemuxClock clock);
