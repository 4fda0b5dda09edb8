#pragma once
// The parental-lock PIN state shared by every screen: whether the PIN must be entered again, and the
// request that asks the application (which owns the PIN dialog) for it.
#include <cstdint>

struct PinRequest;
// Called with (null, granted, argument) when the PIN is already accepted, else by the PIN dialog.
using PinCallback = int (*)(void* dialog, int32_t granted, void* argument);
// The application's PIN check, or another one given with the request.
using PinChecker = int (*)(const char16_t* pin);

// Pool POOL_FTA_APPLICATION; offered with event kind 16 to the Desktop's windows.
struct PinRequest {
  PinCallback callback = nullptr;
  void* argument = nullptr;
  int32_t skipWhenAccepted = 0;
  int32_t retry = 0;
  int32_t reserved = 0;
  PinChecker checker = nullptr;  // null: the application's own
};

constexpr int32_t kEventPinRequest = 16;
constexpr int32_t kEventPinDialogGone = 17;

// 1: the PIN must be entered; 0: it was accepted. Every ApplicationWindow sets 1.
int32_t pinRequired();
void pinSetRequired(int32_t flag);
// With skip-when-accepted and the PIN accepted, the callback at once with (null, 1, argument) and its
// result. Otherwise the request goes to the Desktop's windows as kind 16 (p1: the request, valid for
// the call only; whoever keeps it copies it); 0.
int pinRequest(PinCallback callback, void* argument, int32_t skipWhenAccepted, int32_t retry, PinChecker checker);
// Tells the Desktop's windows (kind 17) that the PIN dialog is gone; 0.
int pinDialogGone();
