#pragma once
// The class registry and object model.
//
// Every class has a fixed id (0..270), a name, an init, a destroy and a parent. Objects are C++
// objects deriving from Object; overridable operations are virtual functions. The registry builds
// objects in pool POOL_FTA_APPLICATION_OBJECT: it constructs the most derived C++ class in the block
// (through the class's `construct`), writes the header and runs the init chain, root class first.
// Destruction runs the destroy chain from the most derived class to the root, then the C++
// destructor, and leaves a dead Object (class id 0xFFFF) in the block so that a second destruction
// does nothing.
//
// A C++ class joins the registry with ORB_CLASS and class_registerType<C>():
//
//   class Dialog : public WidgetContainer {
//    public:
//     ORB_CLASS(Dialog, 35, WidgetContainer)
//     static int classInit(Object* self, void* argument);  // calls object_initAsParent first
//     static void classDestroy(Object* self);              // releases what classInit acquired
//   };
//
// A class that declares no classInit or classDestroy of its own inherits its parent's init and has
// no destroy of its own. A class that forgets ORB_CLASS does not compile with the registry, so it can
// never pass for its parent.
//
// A block is always built as the C++ type registered for its class (or, for classes registered by id
// only, the nearest ancestor's). `object_create<C>` refuses to hand out anything else.
#include <cstdint>
#include <new>
#include <type_traits>

using ClassId = uint16_t;
constexpr ClassId kNoClass = 0xFFFF;
constexpr int kClassSlots = 271;

class Object;
using ClassInit = int (*)(Object* object, void* argument);
using ClassDestroy = void (*)(Object* object);
using ClassConstruct = Object* (*)(void* memory);
using ClassRegistration = ClassId (*)(ClassId);

// `orbClassOf` is only declared: its return type names the class the macro stands in, so the registry
// can tell a class's own declaration from one it inherits.
#define ORB_CLASS(Name, Id, ParentType)            \
  using Parent = ParentType;                       \
  static constexpr ClassId kClassId = (Id);        \
  static constexpr const char* kClassName = #Name; \
  auto orbClassOf()->std::remove_reference_t<decltype(*this)>;

class Object {
 public:
  static constexpr ClassId kClassId = 0;
  static constexpr const char* kClassName = "Object";
  auto orbClassOf() -> Object;

  ClassId classId = kNoClass;
  uint16_t size = 0;
  uint32_t serial = 0;

  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Stores a non-null argument in the serial word.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object*) {}
};

// Registers a class. 0 for id 0xFFFF (or an id outside the table), 1 otherwise. An already registered
// slot is left as it is, with one exception: a slot registered by id only takes a C++ type (construct,
// init, destroy) the first time one is registered for it, provided the parent agrees and no block of
// that class has been built as another type; 0 when it cannot. `parentOf` is the parent's registration operation
// (called with 0xFFFF, it returns the parent's id); without it the parent is Object, registered on demand. `construct`
// builds the C++ object in raw memory, which must hold at least `instanceSize` bytes; classes without one use their
// nearest ancestor's.
int class_register(ClassId id, const char* name, ClassInit init, ClassDestroy destroy, ClassRegistration parentOf,
                   ClassConstruct construct = nullptr, int instanceSize = 0);
int class_isRegistered(ClassId id);
const char* class_name(ClassId id);  // "" for 0xFFFF and unnamed slots
ClassId class_parent(ClassId id);
// The operation that builds the class's own C++ type; null for a class registered by id only.
ClassConstruct class_constructor(ClassId id);
// Registers a class of the fixed table by id, parents first, with no operations of its own: used for
// classes that have no C++ type. Returns the id, or 0xFFFF for an unknown id.
ClassId class_registerById(ClassId id);

// Null when `size` is too small for the C++ type the class is built as.
Object* object_new(int size, ClassId classId, void* argument);
// Builds the class by id as the C++ type registered for that very class (its init chain run with the
// argument); null when the class has no C++ type of its own yet (it is absent from this build) or the
// build fails. Lets a part open a screen that another part may or may not have registered.
Object* object_createById(ClassId classId, void* argument);
int object_initInPlace(void* memory, void* argument, ClassId classId);
int object_initAsParent(Object* object, void* argument, ClassId classId);
int object_initAs(ClassId classId, Object* object, void* argument);
void object_finalize(Object* object);
// Runs the destroy chain and frees the block. An object built in place (size 0) is not a pool block:
// it is refused with a diagnostic, left untouched, and the result is 0.
int object_delete(Object* object);
int object_isA(const Object* object, ClassId classId);

// The counted handle. References made from one object (or from each other) share one count; the last
// one to go destroys the target. An object built in place cannot be referenced (its memory is not the
// registry's to free): the reference is refused.
class Reference : public Object {
 public:
  ORB_CLASS(Reference, 1, Object)
  Object* target = nullptr;
  int32_t* count = nullptr;

  static int classInit(Object* self, void* source);
  static void classDestroy(Object* self);
};

Reference* reference_new(Object* target);
void reference_release(Reference* reference);
Object* reference_detach(Reference* reference);
int reference_freeCells();  // count cells of the 8192-cell store not in use

// --- C++ class support ---

template <class C>
Object* class_construct(void* memory) {
  return ::new (memory) C();
}

// True when C declares ORB_CLASS itself rather than inheriting its parent's.
template <class C>
constexpr bool class_declaresOwnId = std::is_same_v<decltype(std::declval<C&>().orbClassOf()), C>;

template <class C>
ClassId class_registerType(ClassId = kNoClass) {
  static_assert(class_declaresOwnId<C>, "this class declares no ORB_CLASS of its own");
  using P = typename C::Parent;
  static_assert(std::is_base_of_v<P, C>, "ORB_CLASS names a parent the class does not derive from");
  static_assert(sizeof(C) < 0x10000, "objects must be smaller than 64 KiB");
  ClassRegistration parentOf = nullptr;
  if constexpr (P::kClassId != 0) parentOf = &class_registerType<P>;
  ClassInit init = C::classInit;
  ClassDestroy destroy = C::classDestroy == P::classDestroy ? nullptr : C::classDestroy;
  return class_register(C::kClassId, C::kClassName, init, destroy, parentOf, &class_construct<C>, sizeof(C))
             ? C::kClassId
             : kNoClass;
}

// Prints the diagnostic of a refused typed operation.
void object_reportTypeMismatch(const char* operation, ClassId id);

// True when the class's id is registered as C itself.
template <class C>
bool class_isRegisteredAs() {
  return class_constructor(C::kClassId) == &class_construct<C>;
}

// Creates a C++ class through the registry, registering it on first use. Null, with a diagnostic, when
// the id is registered as another C++ type.
template <class C>
C* object_create(void* argument = nullptr) {
  if (!class_isRegisteredAs<C>()) class_registerType<C>();
  if (!class_isRegisteredAs<C>()) {
    object_reportTypeMismatch("object_create", C::kClassId);
    return nullptr;
  }
  return static_cast<C*>(object_new(sizeof(C), C::kClassId, argument));
}

// The object as a C, or null: a Reference is resolved to its target (unless C is Reference), which must
// pass the instance-of test for C's class, and that class must be registered as C.
template <class C>
C* object_as(Object* object) {
  static_assert(class_declaresOwnId<C>, "this class declares no ORB_CLASS of its own");
  if constexpr (std::is_same_v<C, Reference>)
    return object && object->classId == Reference::kClassId ? static_cast<Reference*>(object) : nullptr;
  if (object && object->classId == Reference::kClassId) object = static_cast<Reference*>(object)->target;
  if (!object || !object_isA(object, C::kClassId)) return nullptr;
  if constexpr (C::kClassId != 0)
    if (!class_isRegisteredAs<C>()) return nullptr;
  return static_cast<C*>(object);
}
