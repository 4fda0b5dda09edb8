#pragma once
// The arrow keys as widgets take them: the PC arrows and the remote's cursor keys alike.
#include <cstdint>

constexpr intptr_t kKeyOk = 10;
constexpr intptr_t kRemoteRight = 3921, kRemoteLeft = 3922, kRemoteUp = 3923, kRemoteDown = 3924;

inline bool isLeftKey(intptr_t code) { return code == 37 || code == kRemoteLeft; }
inline bool isRightKey(intptr_t code) { return code == 39 || code == kRemoteRight; }
inline bool isUpKey(intptr_t code) { return code == 38 || code == kRemoteUp; }
inline bool isDownKey(intptr_t code) { return code == 40 || code == kRemoteDown; }
inline bool isDigitKey(intptr_t code) { return code >= '0' && code <= '9'; }
