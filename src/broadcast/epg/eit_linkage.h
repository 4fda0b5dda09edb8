#pragma once
// The linked services a channel's present/following information offers: in the first present/
// following section (table 0x4E, section 0), every linkage descriptor (0x4A) of linkage type 0xD8 that
// follows a private data specifier (0x5F) of value 1 in an event's descriptor loop. Plain parsing of
// the bytes given; every length is bounded by the section.
#include <cstdint>

constexpr uint8_t kLinkageTypeService = 0xD8;
constexpr uint32_t kLinkagePrivateSpecifier = 1;
constexpr int kLinkedServicesMax = 8, kLinkagePrivateMax = 32;

struct LinkedService {
  uint16_t originalNetworkId = 0, transportStreamId = 0, serviceId = 0;
  uint8_t privateLength = 0;
  uint8_t privateData[kLinkagePrivateMax] = {};
};

// The linked services of the section (up to `max`, in the order they come; a repeat of the same three
// ids counted once); 0 for a section of another table or number, or a short or damaged one.
int eitLinkedServices(const uint8_t* section, int length, LinkedService* out, int max);
