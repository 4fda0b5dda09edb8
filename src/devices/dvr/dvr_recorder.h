#pragma once
// The DVR device's recorders: while a slot records, a tap on its tuner's stream captures the recorded
// service into the slot's media file and writes an index entry for each picture a decoder can start
// from. Files are written in pieces as the stream comes, so a recording cut off at any moment is
// readable up to its last piece. A recorder takes its stream at the broadcast rate, as a tuner
// delivers it: the tap holds the reader until each clock reference it writes falls due (a stream
// file is read much faster than that when no picture is decoded from it).
//
// The tap's wait is in short steps, and stop ends it at once.
//
// Locking: each recorder has its own mutex, taken by the tap (on the demultiplexer's reader task) and by
// start, stop and the queries; no other code runs under it, and the tap waits without it. Stop removes
// the tap first, which waits for a running call of it to return.
#include <cstdint>

// Starts capturing service `serviceId` of `tuner` for DVR handle `h`; false when there is nothing to
// capture (no service or files). A running capture of the handle is stopped first.
bool dvr_recorderStart(int32_t h, int tuner, uint16_t serviceId, int32_t mediaHandle, int32_t indexHandle);
// Writes what is left and completes the index file; nothing when the handle does not record.
void dvr_recorderStop(int32_t h);
bool dvr_recorderActive(int32_t h);
// Broadcast seconds captured so far (by the PCR) and packets written; 0 when not recording.
uint32_t dvr_recorderSeconds(int32_t h);
uint32_t dvr_recorderPackets(int32_t h);
