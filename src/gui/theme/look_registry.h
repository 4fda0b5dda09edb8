#pragma once
// Shared look instances: each look class (and variant, for classes with several instances) has one
// instance, registered and built on first request and destroyed at shut-down.
#include "gui/core/look.h"

// Remembers a destroy function for looksShutdown (once per instance).
void lookRemember(void (*destroy)());
// Destroys every shared look instance built so far.
void looksShutdown();

template <class L, int Variant = 0>
L*& lookSlot() {
  static L* slot = nullptr;
  return slot;
}

template <class L, int Variant = 0>
void lookDestroy() {
  L*& slot = lookSlot<L, Variant>();
  object_delete(slot);
  slot = nullptr;
}

// The shared instance; `argument` goes to the class's init when the instance is built.
template <class L, int Variant = 0>
L* lookInstance(void* argument = nullptr) {
  L*& slot = lookSlot<L, Variant>();
  if (!slot && (slot = object_create<L>(argument))) lookRemember(&lookDestroy<L, Variant>);
  return slot;
}
