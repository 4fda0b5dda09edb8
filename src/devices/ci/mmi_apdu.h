#pragma once
// The objects a common-interface module and the receiver exchange for the module's menus: a
// three-byte tag, a length field (one byte below 0x80, else 0x80 + n and n length bytes, most
// significant first) and the body. Reading never goes past the bytes it is given: a length that
// does not fit the object, a length field of more than three bytes or a text that overruns its
// object makes the object malformed (or ends a list of texts there).
#include <cstdint>
#include <vector>

#include "runtime/pool_allocator.h"

// Object bytes, charged to the module-menu pool (a refused block throws std::bad_alloc).
using MmiBuffer = std::vector<uint8_t, PoolAllocator<uint8_t, POOL_FTA_APPLICATION_MMI>>;

enum MmiTag : uint32_t {
  kTagEnterMenu = 0x9F8022,
  kTagCloseMmi = 0x9F8800,
  kTagDisplayControl = 0x9F8801,
  kTagDisplayReply = 0x9F8802,
  kTagTextLast = 0x9F8803,
  kTagTextMore = 0x9F8804,
  kTagEnq = 0x9F8807,
  kTagAnsw = 0x9F8808,
  kTagMenuLast = 0x9F8809,
  kTagMenuAnsw = 0x9F880B,
  kTagListLast = 0x9F880C,
};

// The receive buffer of the link: no object is longer.
constexpr int32_t kMmiObjectMax = 1024;

struct ApduView {
  uint32_t tag = 0;
  const uint8_t* body = nullptr;
  int32_t length = 0;  // of the body
  int32_t size = 0;    // of the whole object: tag, length field and body
};

// Reads the object at the start of data[0, size). False when it is malformed.
bool apduRead(const uint8_t* data, int32_t size, ApduView* out);
// Appends an object with the body to *out (the length field as short as it can be).
void apduAppend(MmiBuffer* out, uint32_t tag, const uint8_t* body, int32_t length);
MmiBuffer apduMake(uint32_t tag, const MmiBuffer& body = {});

// A text: the body of a text_last object, or the joined bodies of a text_more chain that ends in
// text_last; the bytes as they are (the pages widen them one byte per character).
struct MmiText {
  bool present = false;
  MmiBuffer bytes;
};

// The texts of a menu_last or list_last body: title, subtitle and bottom text (a position that holds
// no text gives none) and the choices. A choice count of 255 means "as many as the object holds".
// Choices stop at the end of the object, at the first position that holds no text, or at 255 (an
// answer names its choice in one byte).
struct MmiMenuParts {
  MmiText title, subtitle, bottom;
  std::vector<MmiBuffer, PoolAllocator<MmiBuffer, POOL_FTA_APPLICATION_MMI>> choices;
};
// False for a body too short to hold the choice count.
bool mmiParseMenu(const uint8_t* body, int32_t length, MmiMenuParts* out);

struct MmiEnquiryParts {
  bool blind = false;
  int32_t answerLength = 0;
  MmiBuffer text;
};
// False for a body shorter than its two leading bytes.
bool mmiParseEnquiry(const uint8_t* body, int32_t length, MmiEnquiryParts* out);

// The display_reply body for a display_control body: set_mmi_mode (1) with high-level MMI (1) is
// acknowledged {0x01, 0x01}; set_mmi_mode with another mode gets {0xF1} (mode not supported); any
// other command {0xF0} (command unknown).
MmiBuffer mmiDisplayReply(const uint8_t* body, int32_t length);

// What the receiver sends.
MmiBuffer mmiCloseObject();      // close_mmi, immediate
MmiBuffer mmiEnterMenuObject();  // enter_menu
MmiBuffer mmiMenuAnswerObject(uint8_t choiceRef);
// answ: answ_id 1 with the text, or answ_id 0 (cancel) alone when `text` is null.
MmiBuffer mmiAnswerObject(const char* text, int32_t length);
