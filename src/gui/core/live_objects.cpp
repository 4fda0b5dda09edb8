/*
 * Registers live objects in two hash maps under one mutex, serial to object and address to serial.
 * A serial can then be resolved without trusting a saved pointer, and an address mapped to a
 * serial without reading through it.
 */
#include "gui/core/live_objects.h"

#include <mutex>
#include <unordered_map>

#include "gui/core/ui_event.h"
#include "runtime/object.h"

namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<uint32_t, Object*> bySerial;
  std::unordered_map<const void*, uint32_t> byAddress;
};

Registry& registry() {
  // Deliberately leaked, so lookups still work during static destruction.
  static Registry* r = new Registry;  // never destroyed: objects may die after static destructors ran
  return *r;
}

}  // namespace

void live_add(Object* object) {
  if (!object) return;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  // Re-adding under a serial that is already present replaces the object it maps to.
  r.bySerial[object->serial] = object;
  r.byAddress[object] = object->serial;
}

void live_remove(Object* object) {
  if (!object) return;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.byAddress.find(object);
  if (it == r.byAddress.end()) return;
  auto bySerial = r.bySerial.find(it->second);
  // The serial entry goes only if it still maps to this object, so another object later registered
  // under the same serial stays findable.
  if (bySerial != r.bySerial.end() && bySerial->second == object) r.bySerial.erase(bySerial);
  r.byAddress.erase(it);
}

Object* live_find(uint32_t serial) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.bySerial.find(serial);
  return it == r.bySerial.end() ? nullptr : it->second;
}

uint32_t live_serialOf(const void* pointer) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.byAddress.find(pointer);
  return it == r.byAddress.end() ? kNoSerial : it->second;
}
