#pragma once
// The listeners and subjects alive right now, by serial number. Walks that call handlers remember
// serials, not pointers, and look each one up again before use: a handler may destroy any widget,
// list or subject on the way.
#include <cstdint>

#include "runtime/object.h"

void live_add(Object* object);
void live_remove(Object* object);
// The live object with that serial, or null.
Object* live_find(uint32_t serial);
// The serial of a live object at that address, or kNoSerial: never reads through the pointer.
uint32_t live_serialOf(const void* pointer);

// The live object with that serial as a C, or null.
template <class C>
C* live_findAs(uint32_t serial) {
  return object_as<C>(live_find(serial));
}
