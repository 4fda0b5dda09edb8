/*
 * Keeps the PIN-required flag atomically. A PIN request becomes a pool-allocated PinRequest
 * offered as an event to the Desktop's windows and freed as soon as the offer returns.
 */
#include "gui/windows/pin.h"

#include <atomic>

#include "gui/core/event_delivery.h"
#include "runtime/pool.h"

namespace {
// Starts at 1, so the PIN is required until one is accepted.
std::atomic<int32_t> g_pinRequired{1};
}

int32_t pinRequired() { return g_pinRequired.load(); }
void pinSetRequired(int32_t flag) { g_pinRequired = flag; }

int pinRequest(PinCallback callback, void* argument, int32_t skipWhenAccepted, int32_t retry, PinChecker checker) {
  // With skip-when-accepted and the PIN accepted, the callback runs with a null dialog and granted
  // 1; with no callback the result is 0.
  if (skipWhenAccepted && pinRequired() == 0) return callback ? callback(nullptr, 1, argument) : 0;
  void* block = pool_alloc(POOL_FTA_APPLICATION, sizeof(PinRequest));
  // A failed allocation returns 0 without offering anything.
  if (!block) return 0;
  auto* request = ::new (block) PinRequest{callback, argument, skipWhenAccepted, retry, 0, checker};
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(request);
  eventOffer(nullptr, kEventPinRequest, &payload);
  pool_free(POOL_FTA_APPLICATION, block, sizeof(PinRequest));
  return 0;
}

int pinDialogGone() {
  eventOffer(nullptr, kEventPinDialogGone, nullptr);
  return 0;
}
