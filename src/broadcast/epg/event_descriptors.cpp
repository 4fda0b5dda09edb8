/*
 * Decodes the descriptors of an EIT event into DVBEvent and DVBEventLong fields.
 * eit_forEachDescriptor walks the loop, and each tag is dispatched as follows. The first short
 * event descriptor gives the language, title and short text. Extended event descriptors fill
 * numbered slots of an array sized by the first one seen. Content gives the genre nibble, the
 * first parental rating gives the rating and minimum age, and component descriptors adjust the
 * service flags. Length-prefixed fields go through takeField, which clips each one to its
 * enclosing length, and slot texts are built in POOL_FTA_APPLICATION_ARRAY.
 */
#include "broadcast/epg/event_descriptors.h"

#include <cstring>

#include "broadcast/epg/eit_events.h"
#include "runtime/pool.h"
#include "runtime/text/dvbtext.h"
#include "runtime/text/wstr.h"

namespace {

// A length-prefixed field at body[at]: its bytes, cut to the end of the body. Advances at.
struct Field {
  const uint8_t* bytes;
  int length;
};

// Past the end it returns an empty field and leaves at unchanged. A length byte claiming more than
// remains is cut: at = 3 in a 10-byte body with length byte 20 gives 6 bytes at body + 4 and
// leaves at at 10.
Field takeField(const uint8_t* body, int length, int& at) {
  if (at >= length) return {nullptr, 0};
  int n = body[at++];
  if (n > length - at) n = length - at;
  Field f{body + at, n};
  at += n;
  return f;
}

// An empty field decodes to null rather than to an empty string.
char16_t* decode(Field f) { return f.length > 0 ? dvbtext_decodeField(f.bytes, f.length) : nullptr; }

// A growing wide string in POOL_FTA_APPLICATION_ARRAY.
struct Text {
  char16_t* s = nullptr;
  int32_t length = 0;

  // Each append allocates a fresh block of length + n + 1 chars and copies both parts into it; if
  // the allocation fails, the part is dropped and the text stays as it was.
  void append(const char16_t* part) {
    int32_t n = wstr_length(part);
    if (n == 0) return;
    auto* grown = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, (length + n + 1) * 2));
    if (!grown) return;
    if (s) std::memcpy(grown, s, static_cast<size_t>(length) * 2);
    std::memcpy(grown + length, part, static_cast<size_t>(n) * 2);
    wstr_free(s);
    s = grown;
    length += n;
    s[length] = 0;
  }
  // Takes ownership of part and frees it once appended.
  void appendOwned(char16_t* part) {
    append(part);
    wstr_free(part);
  }
};

void takeShortEvent(DVBEvent* event, const uint8_t* body, int length, char16_t** shortText) {
  // The body holds a 3-byte language code, then the name field, then the text field.
  if (length < 3) return;
  std::memcpy(event->language, body, 3);
  event->language[3] = 0;
  int at = 3;
  Field name = takeField(body, length, at);
  Field text = takeField(body, length, at);
  event->title = decode(name);
  if (shortText) *shortText = decode(text);
}

void takeExtended(DVBEventLong* event, const uint8_t* body, int length) {
  if (length < 5) return;  // number, language and the item list's length at least
  // The first byte holds this descriptor's number in the high nibble and the last number in the
  // low one; 0x13, for example, is descriptor 1 of 0 to 3.
  int number = body[0] >> 4, last = body[0] & 0x0F;
  if (!event->extended) {
    // One slot more than there are descriptors, zero-filled so that unfilled slots read as null;
    // last 3 gives 5 slots.
    int slots = last + 2;
    event->extended =
        static_cast<char16_t**>(pool_allocZeroed(POOL_FTA_APPLICATION_ARRAY, slots * int32_t(sizeof(char16_t*))));
    if (!event->extended) return;
    event->extendedSlots = slots;
  }
  // The array was sized by the first descriptor; numbers beyond it are ignored, filled slots kept.
  if (number >= event->extendedSlots || event->extended[number]) return;
  event->extended[number] = extendedSlotText(body, length);
}

}  // namespace

uint16_t componentFlags(uint16_t flags, const uint8_t* body, int length) {
  if (length < 2) return flags;
  // stream_content is the low nibble of byte 0, and component_type is byte 1.
  int content = body[0] & 0x0F, type = body[1];
  auto wide = [&](bool on) { flags = on ? flags | kServiceWidePicture : flags & ~kServiceWidePicture; };
  auto dual = [&](bool on) { flags = on ? flags | kServiceDualLanguage : flags & ~kServiceDualLanguage; };
  // Content 1 clears the wide flag for types 1, 5, 9 and 13 and sets it for the others, and
  // content 5 does the same for types 1 and 5. Content 2 sets dual-language only for types 2 and
  // 4, and content 6 clears it. Any other content leaves the flags unchanged.
  if (content == 1)
    wide(!(type == 1 || type == 5 || type == 9 || type == 13));
  else if (content == 5)
    wide(!(type == 1 || type == 5));
  else if (content == 2)
    dual(type == 2 || type == 4);
  else if (content == 6)
    dual(false);
  return static_cast<uint16_t>(flags);
}

// Example: rating 5 gives 8, while 0 and anything from 17 up give 0.
uint8_t minimumAgeOf(uint8_t rating) { return rating >= 1 && rating <= 16 ? static_cast<uint8_t>(rating + 3) : 0; }

char16_t* extendedSlotText(const uint8_t* body, int length) {
  if (length < 5) return nullptr;
  // Byte 0 holds the numbers, bytes 1-3 the language, and byte 4 the length of the item list.
  int at = 4;  // number/last, language
  int items = body[at++];
  // The item list is clipped to the body.
  int itemsEnd = at + items < length ? at + items : length;
  Text slot;
  static const char16_t kBetween[] = u": ", kAfter[] = u"\n";
  while (at < itemsEnd) {
    // Fields are read against itemsEnd, so an item never reaches into the text that follows the
    // list.
    Field description = takeField(body, itemsEnd, at);
    Field item = takeField(body, itemsEnd, at);
    slot.appendOwned(decode(description));
    slot.append(kBetween);
    slot.appendOwned(decode(item));
    slot.append(kAfter);
  }
  at = itemsEnd;
  // The text field follows the item list, read against the full body length.
  slot.appendOwned(decode(takeField(body, length, at)));
  // Null when nothing was appended.
  return slot.s;
}

void eventTitleFromDescriptors(DVBEvent* event, const uint8_t* loop, int length) {
  if (!event) return;
  bool shortSeen = false;
  eit_forEachDescriptor(loop, length, [&](int tag, const uint8_t* body, int n) {
    // The comma marks the short event as seen before taking it, so later 0x4D descriptors are
    // ignored.
    if (tag == 0x4D && !shortSeen) shortSeen = true, takeShortEvent(event, body, n, nullptr);
  });
}

void eventLongFromDescriptors(DVBEventLong* event, const uint8_t* loop, int length, uint16_t* serviceFlags) {
  if (!event) return;
  bool shortSeen = false, ratingSeen = false;
  eit_forEachDescriptor(loop, length, [&](int tag, const uint8_t* body, int n) {
    if (tag == 0x4D && !shortSeen) {
      shortSeen = true;
      takeShortEvent(event, body, n, &event->shortText);
    } else if (tag == 0x4E) {
      takeExtended(event, body, n);
    } else if (tag == 0x54 && n >= 1) {
      // Keeps only the level-1 nibble, and a later content descriptor overwrites an earlier one.
      event->genre = body[0] >> 4;
    } else if (tag == 0x55 && n >= 4 && !ratingSeen) {
      ratingSeen = true;  // the first entry of the first descriptor
      event->rawRating = body[3];
      event->minimumAge = minimumAgeOf(body[3]);
    } else if (tag == 0x50 && serviceFlags) {
      *serviceFlags = componentFlags(*serviceFlags, body, n);
    }
  });
}
