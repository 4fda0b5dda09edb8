#pragma once
// A tap on a tuner's stream: every packet the reader meets goes to the tap before the filters, so the
// decoders receive their elementary streams. The tap runs on the reader task and may wait there (the
// decoders pace the stream this way); it must return promptly once its owner stops wanting packets.
//
// Locking: no lock is held while the tap runs. demux_setTap may be called from any task; when it
// replaces or removes a tap it returns only after any call of the old tap has returned, so the old
// tap's context may then be freed.
#include <cstdint>

using DemuxTap = void (*)(int tuner, const uint8_t* packet, void* context);

// Each tuner has kDemuxTapSlots taps, called in slot order: slot 0 belongs to the video decoders, 1 to 3
// to the DVR device's recorders, kDemuxAudioTapSlot to the audio decoder and kDemuxTeletextTapSlot to
// the teletext decoder.
constexpr int kDemuxTapSlots = 6;
constexpr int kDemuxAudioTapSlot = 4, kDemuxTeletextTapSlot = 5;

// A null tap removes the tuner's tap (slot 0). -1 for a bad tuner.
int demux_setTap(int tuner, DemuxTap tap, void* context);
// The same for a slot; -1 for a bad tuner or slot.
int demux_setTapAt(int tuner, int slot, DemuxTap tap, void* context);
// Called by the reader for each packet of the tuner's stream.
void demux_tapPacket(int tuner, const uint8_t* packet);
