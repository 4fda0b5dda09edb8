#pragma once
// Record readers and writers of the channel database kinds (little-endian, field by field; pointer
// words written as 0 and skipped on reading). Readers return a new record or null for bytes that do
// not hold one; writers append the record and return 1.
#include "store/records/record_bytes.h"
#include "store/records/repository.h"

Object* satelliteRead(RecordIn& in);
int satelliteWrite(RecordOut& out, const Object* record);
Object* transportRead(RecordIn& in);    // version 1
Object* transportReadV0(RecordIn& in);  // version 0
int transportWrite(RecordOut& out, const Object* record);
Object* lnbRead(RecordIn& in);
int lnbWrite(RecordOut& out, const Object* record);
Object* channelRead(RecordIn& in);    // version 1
Object* channelReadV0(RecordIn& in);  // version 0
int channelWrite(RecordOut& out, const Object* record);
Object* favouriteRead(RecordIn& in);
int favouriteWrite(RecordOut& out, const Object* record);
Object* networkRead(RecordIn& in);
int networkWrite(RecordOut& out, const Object* record);
Object* calendarEntryRead(RecordIn& in);
int calendarEntryWrite(RecordOut& out, const Object* record);

// Image sizes of the object-image kinds.
constexpr uint16_t kSatelliteImage = 44;
constexpr uint16_t kLnbImage = 400;
constexpr uint16_t kFavouriteImage = 12;
constexpr uint16_t kNetworkImage = 72;
constexpr uint16_t kCalendarEntryImage = 24;
constexpr int kTransportRecord = 20;
constexpr int kChannelRecord = 36;
constexpr int kChannelRecordV0 = 28;
