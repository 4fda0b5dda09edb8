#pragma once
// The key codes the tables and forms react to, in one place. The arrow and OK codes come from the
// toolkit's key definitions; the page keys (33/34 and the remote's channel keys) and the search keys
// are the tables' own.
#include <cstdint>

#include "gui/widgets/input_keys.h"

constexpr intptr_t kTableKeyOk = kKeyOk;
constexpr intptr_t kTableKeySpace = ' ';
constexpr intptr_t kTableKeyBackspace = 403;  // removes the last search character
constexpr intptr_t kTableKeyShift = 404;      // the multi-tap shift key

// Left and right page as well (37/39 and the remote's left/right), as the receiver always did.
inline bool isTablePageUpKey(intptr_t code) { return code == 33 || code == 37 || code == kRemoteLeft; }
inline bool isTablePageDownKey(intptr_t code) { return code == 34 || code == 39 || code == kRemoteRight; }
inline bool isTableUpKey(intptr_t code) { return isUpKey(code); }
inline bool isTableDownKey(intptr_t code) { return isDownKey(code); }
inline bool isTableLetterKey(intptr_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == kTableKeySpace;
}
inline bool isTableDigitKey(intptr_t code) { return isDigitKey(code); }
inline bool isFormLeftKey(intptr_t code) { return isLeftKey(code); }
inline bool isFormRightKey(intptr_t code) { return isRightKey(code); }
