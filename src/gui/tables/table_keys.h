#pragma once
// The keys the tables and forms react to, named from the toolkit's key vocabulary in one place.
#include <cstdint>

#include "gui/core/keys.h"

constexpr intptr_t kTableKeyOk = kKeyOk;
constexpr intptr_t kTableKeySpace = ' ';
constexpr intptr_t kTableKeyBackspace = kKeyColour1;  // removes the last search character
constexpr intptr_t kTableKeyShift = kKeyColour2;      // the multi-tap shift key

// Left and right page as well (37/39 and the remote's left/right), as the receiver always did.
inline bool isTablePageUpKey(intptr_t code) { return code == kKeyPageUp || isLeftKey(code); }
inline bool isTablePageDownKey(intptr_t code) { return code == kKeyPageDown || isRightKey(code); }
inline bool isTableUpKey(intptr_t code) { return isUpKey(code); }
inline bool isTableDownKey(intptr_t code) { return isDownKey(code); }
inline bool isTableLetterKey(intptr_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == kTableKeySpace;
}
inline bool isTableDigitKey(intptr_t code) { return isDigitKey(code); }
inline bool isFormLeftKey(intptr_t code) { return isLeftKey(code); }
inline bool isFormRightKey(intptr_t code) { return isRightKey(code); }
