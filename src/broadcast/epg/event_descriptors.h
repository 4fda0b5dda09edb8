#pragma once
// The descriptors of an EIT event: short event (title, short description, language), extended event
// (texts by descriptor number, items first), content (genre), parental rating and component (the
// channel's wide-picture and dual-language flags). Every length is bounded by its descriptor.
#include <cstdint>

#include "broadcast/epg/dvb_event.h"

constexpr uint16_t kServiceWidePicture = 0x40;
constexpr uint16_t kServiceDualLanguage = 0x20;

// The service flags after one component_descriptor body (stream_content, component_type, ...).
uint16_t componentFlags(uint16_t flags, const uint8_t* body, int length);
// Minimum age of a parental rating byte: rating + 3 for 1..16, else 0.
uint8_t minimumAgeOf(uint8_t rating);

// Title, language and flags of a DVBEvent from the first short_event_descriptor of the loop.
void eventTitleFromDescriptors(DVBEvent* event, const uint8_t* loop, int length);
// Every field of a DVBEventLong: title and short description (first 0x4D), extended texts (0x4E), genre
// (0x54), rating (0x55); component descriptors (0x50) update *serviceFlags when it is given.
void eventLongFromDescriptors(DVBEventLong* event, const uint8_t* loop, int length, uint16_t* serviceFlags);
// The text an extended_event_descriptor body gives its slot: for each item, description ": " item
// "\n", then the text. Null when it has none. Free with wstr_free.
char16_t* extendedSlotText(const uint8_t* body, int length);
