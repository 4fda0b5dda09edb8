#pragma once
// The key vocabulary: every remote-control key code the toolkit and the screens test for, defined
// once, and the tests that treat the PC keys and the remote's keys alike. Key events carry the code
// in p1 and kKeyPressed or kKeyReleased in p2.
#include <cstdint>

constexpr intptr_t kKeyPressed = 401;
constexpr intptr_t kKeyReleased = 402;

constexpr intptr_t kKeyBack = 8;
constexpr intptr_t kKeyOk = 10;
constexpr intptr_t kKeyExit = 27;
constexpr intptr_t kKeyPageUp = 33;
constexpr intptr_t kKeyPageDown = 34;
constexpr intptr_t kKeyLeft = 37;
constexpr intptr_t kKeyUp = 38;
constexpr intptr_t kKeyRight = 39;
constexpr intptr_t kKeyDown = 40;
constexpr intptr_t kKeyColour1 = 403;  // red: delete forward in text input
constexpr intptr_t kKeyColour2 = 404;  // green: help again, next step
constexpr intptr_t kKeyColour3 = 405;
constexpr intptr_t kKeyColour4 = 406;
constexpr intptr_t kKeyMenu = 3860;  // leaves a screen like EXIT
// The remote's cursor keys.
constexpr intptr_t kRemoteRight = 3921, kRemoteLeft = 3922, kRemoteUp = 3923, kRemoteDown = 3924;

inline bool isLeftKey(intptr_t code) { return code == kKeyLeft || code == kRemoteLeft; }
inline bool isRightKey(intptr_t code) { return code == kKeyRight || code == kRemoteRight; }
inline bool isUpKey(intptr_t code) { return code == kKeyUp || code == kRemoteUp; }
inline bool isDownKey(intptr_t code) { return code == kKeyDown || code == kRemoteDown; }
inline bool isDigitKey(intptr_t code) { return code >= '0' && code <= '9'; }
inline bool isExitKey(intptr_t code) { return code == kKeyExit || code == kKeyMenu; }
