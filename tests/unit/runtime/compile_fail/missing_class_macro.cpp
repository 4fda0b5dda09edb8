// Must not compile: the derived class forgot ORB_CLASS and would pass for its parent.
#include "runtime/object.h"

struct Base : Object {
  ORB_CLASS(Look, 49, Object)
};
struct Forgotten : Base {};

Forgotten* make() { return object_create<Forgotten>(); }
