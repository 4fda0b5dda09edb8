#pragma once
// A tap on a tuner's stream: every packet the reader meets goes to the tap before the filters, so the
// decoders receive their elementary streams. The tap runs on the reader task and may wait there (the
// decoders pace the stream this way); it must return promptly once its owner stops wanting packets.
//
// Besides the two tuners' streams there is the DVR source: the stream of a recording being played,
// which the DVR device hands in packet by packet (demux_tapPacket with kDemuxDvrSource).
//
// Locking: no lock is held while the tap runs. demux_setTap may be called from any task; when it
// replaces or removes a tap it returns only after any call of the old tap has returned, so the old
// tap's context may then be freed.
#include <cstdint>

constexpr int kDemuxDvrSource = 2;
constexpr int kDemuxTapSources = 3;  // tuner 0, tuner 1 and the DVR source

using DemuxTap = void (*)(int tuner, const uint8_t* packet, void* context);

// Each tuner has kDemuxTapSlots taps, called in slot order: slot 0 belongs to the video decoders, 1 to 3
// to the DVR device's recorders, kDemuxAudioTapSlot to the audio decoder, kDemuxTeletextTapSlot to
// the teletext decoder and kDemuxSubtitleTapSlot to the subtitle decoder.
constexpr int kDemuxTapSlots = 7;
constexpr int kDemuxAudioTapSlot = 4, kDemuxTeletextTapSlot = 5, kDemuxSubtitleTapSlot = 6;

// A null tap removes the source's tap (slot 0). -1 for a bad source.
int demux_setTap(int tuner, DemuxTap tap, void* context);
// The same for a slot; -1 for a bad source or slot.
int demux_setTapAt(int tuner, int slot, DemuxTap tap, void* context);
// Called by the reader for each packet of the tuner's stream, and by the DVR device for each packet
// of a recording it plays.
void demux_tapPacket(int tuner, const uint8_t* packet);
