#include "runtime/object.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/class_table.h"
#include "runtime/pool.h"

namespace {

std::vector<std::string> g_log;
void* const kFail = reinterpret_cast<void*>(0xBAD);

// A small family with the real ids of the toolkit's classes, logging their inits and destroys.
struct Listener : Object {
  ORB_CLASS(EventListener, 38, Object)
  int* destroyed = nullptr;
  virtual std::string kind() const { return "listener"; }
  static int classInit(Object* self, void* argument) {
    if (!object_initAsParent(self, argument, kClassId)) return 0;
    g_log.push_back("init EventListener");
    return 1;
  }
  static void classDestroy(Object* self) {
    g_log.push_back("destroy EventListener");
    auto* me = static_cast<Listener*>(self);
    if (me->destroyed) ++*me->destroyed;
  }
};

struct TestWidget : Listener {
  ORB_CLASS(Widget, 82, Listener)
  std::string kind() const override { return "widget"; }
  static int classInit(Object* self, void* argument) {
    if (!object_initAsParent(self, argument, kClassId)) return 0;
    g_log.push_back("init Widget");
    return argument == kFail ? 0 : 1;
  }
  static void classDestroy(Object*) { g_log.push_back("destroy Widget"); }
};

// No init or destroy of its own: inherits the parent's init and adds no destroy.
struct TestContainer : TestWidget {
  ORB_CLASS(WidgetContainer, 81, TestWidget)
  std::string kind() const override { return "container"; }
};

struct TestDialog : TestContainer {
  ORB_CLASS(Dialog, 35, TestContainer)
  std::string kind() const override { return "dialog"; }
  static int classInit(Object* self, void* argument) {
    if (!object_initAsParent(self, argument, kClassId)) return 0;
    g_log.push_back("init Dialog");
    return 1;
  }
  static void classDestroy(Object*) { g_log.push_back("destroy Dialog"); }
};

// Two C++ types claiming one id, and a small family registered by id before its types arrive.
struct KeyboardA : Object {
  ORB_CLASS(MobileKeyboard, 54, Object)
};
struct KeyboardB : Object {
  ORB_CLASS(MobileKeyboard, 54, Object)
  int extra = 0;
};
struct TestLook : Object {
  ORB_CLASS(Look, 49, Object)
  static int classInit(Object* self, void* argument) {
    if (!object_initAsParent(self, argument, kClassId)) return 0;
    g_log.push_back("init Look");
    return 1;
  }
};
struct TestMenuLook : TestLook {
  ORB_CLASS(MenuLook, 50, TestLook)
};
struct TestMotor : Object {
  ORB_CLASS(MotorPosition, 152, Object)
};
struct TestMotorPart : TestMotor {
  ORB_CLASS(MotorPart, 21, TestMotor)  // a free slot
};

TEST(ClassTable, IdsNamesAndParentsAreConsistent) {
  std::set<std::string> names;
  for (int i = 0; i < kClassTableSize; ++i) {
    const ClassTableEntry& e = kClassTable[i];
    if (i > 0) {
      EXPECT_LT(kClassTable[i - 1].id, e.id);
    }
    EXPECT_LT(e.id, kClassSlots);
    EXPECT_NE(class_tableEntry(e.parent), nullptr) << e.name;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_EQ(class_tableId(e.name), e.id);
  }
  EXPECT_EQ(class_tableEntry(270)->parent, class_tableId("Dialog"));  // TimeZoneDialogSpanish
  EXPECT_EQ(class_tableEntry(18)->parent, 17);                        // DVBEventLong under DVBEvent
  EXPECT_EQ(class_tableEntry(21), nullptr);
}

TEST(ClassRegistry, RegistersTheParentChainFirstAndKeepsTheFirstRegistration) {
  EXPECT_EQ(class_registerById(188), 188);  // EITEPGProvider under EPGProvider under Object
  EXPECT_EQ(class_isRegistered(177), 1);
  EXPECT_STREQ(class_name(177), "EPGProvider");
  EXPECT_EQ(class_parent(188), 177);
  EXPECT_EQ(class_registerById(21), kNoClass);

  EXPECT_EQ(class_register(kNoClass, "x", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(class_isRegistered(kNoClass), 0);
  EXPECT_STREQ(class_name(kNoClass), "");
  EXPECT_EQ(class_register(188, "Other", nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(class_name(188), "EITEPGProvider");

  // A C++ family registers root first and agrees with the fixed table.
  EXPECT_EQ(class_registerType<TestDialog>(), 35);
  for (ClassId id : {35, 81, 82, 38}) {
    EXPECT_EQ(class_isRegistered(id), 1);
    EXPECT_STREQ(class_name(id), class_tableEntry(id)->name);
    EXPECT_EQ(class_parent(id), class_tableEntry(id)->parent);
  }
}

TEST(ObjectModel, CreationRunsInitsRootFirstAndDestroysMostDerivedFirst) {
  g_log.clear();
  TestDialog* d = object_create<TestDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->classId, 35);
  EXPECT_EQ(d->size, sizeof(TestDialog));
  EXPECT_EQ(d->kind(), "dialog");  // the most derived C++ type is built in the block
  EXPECT_EQ(g_log, (std::vector<std::string>{"init EventListener", "init Widget", "init Dialog"}));

  g_log.clear();
  object_finalize(d);
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy Dialog", "destroy Widget", "destroy EventListener"}));
  EXPECT_EQ(d->classId, kNoClass);
  g_log.clear();
  object_finalize(d);  // a second destruction does nothing
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(object_delete(d), 1);
  EXPECT_EQ(object_delete(nullptr), 0);
}

TEST(ObjectModel, FailedInitDestroysAndFreesTheBlock) {
  class_registerType<TestContainer>();
  PoolStats before = pool_stats(POOL_FTA_APPLICATION_OBJECT);
  g_log.clear();
  EXPECT_EQ(object_new(sizeof(TestContainer), TestContainer::kClassId, kFail), nullptr);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"init EventListener", "init Widget", "destroy Widget", "destroy EventListener"}));
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse, before.bytesInUse);
}

TEST(ObjectModel, ABlockTooSmallForTheClassIsRefused) {
  class_registerType<TestDialog>();
  PoolStats before = pool_stats(POOL_FTA_APPLICATION_OBJECT);
  g_log.clear();
  // The dialog's C++ type would not fit: nothing is built past the block's end, no init runs.
  for (int size : {static_cast<int>(sizeof(Object)), static_cast<int>(sizeof(TestDialog)) - 1, 0, -8})
    EXPECT_EQ(object_new(size, TestDialog::kClassId, nullptr), nullptr) << size;
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).allocCount, before.allocCount);
  Object* bigger = object_new(sizeof(TestDialog) + 16, TestDialog::kClassId, nullptr);
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(bigger->size, sizeof(TestDialog) + 16);
  object_delete(bigger);
}

TEST(ObjectModel, ATypedRegistrationUpgradesARecordMadeById) {
  ASSERT_EQ(class_registerById(TestMenuLook::kClassId), TestMenuLook::kClassId);  // and Look under it
  EXPECT_EQ(class_constructor(TestMenuLook::kClassId), nullptr);
  g_log.clear();
  TestMenuLook* look = object_create<TestMenuLook>();
  ASSERT_NE(look, nullptr);
  EXPECT_NE(dynamic_cast<TestMenuLook*>(static_cast<Object*>(look)), nullptr);  // built as its own type
  EXPECT_EQ(g_log, std::vector<std::string>{"init Look"});
  EXPECT_TRUE(class_isRegisteredAs<TestLook>());
  EXPECT_STREQ(class_name(TestMenuLook::kClassId), "MenuLook");
  object_delete(look);
}

TEST(ObjectModel, CreateByIdBuildsOnlyAClassWithATypeOfItsOwn) {
  // Registered by id only (or not at all): nothing is built, not even the nearest ancestor's type.
  ASSERT_EQ(class_registerById(TestDialog::kClassId), TestDialog::kClassId);
  EXPECT_EQ(object_createById(TestDialog::kClassId, nullptr), nullptr);
  EXPECT_EQ(object_createById(kNoClass, nullptr), nullptr);
  // Once the type is registered the id builds it, with the argument through the init chain.
  ASSERT_EQ(class_registerType<TestDialog>(), TestDialog::kClassId);
  g_log.clear();
  Object* built = object_createById(TestDialog::kClassId, nullptr);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(dynamic_cast<TestDialog*>(built)->kind(), "dialog");
  EXPECT_EQ(built->size, sizeof(TestDialog));
  EXPECT_EQ(g_log.back(), "init Dialog");
  object_delete(built);
  EXPECT_EQ(object_createById(TestDialog::kClassId, kFail), nullptr);  // a failing init builds nothing
}

TEST(ObjectModel, CreateNeverHandsOutAnotherType) {
  // The id belongs to the type registered first.
  KeyboardA* a = object_create<KeyboardA>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(object_create<KeyboardB>(), nullptr);
  EXPECT_EQ(object_as<KeyboardA>(a), a);
  EXPECT_EQ(object_as<KeyboardB>(a), nullptr);
  object_delete(a);

  // Blocks already built for the id as Object: the class can no longer take a type of its own.
  ASSERT_EQ(class_registerById(TestMotor::kClassId), TestMotor::kClassId);
  Object* untyped = object_new(sizeof(TestMotor), TestMotor::kClassId, nullptr);
  ASSERT_NE(untyped, nullptr);
  EXPECT_EQ(class_registerType<TestMotor>(), kNoClass);
  EXPECT_EQ(object_create<TestMotor>(), nullptr);
  EXPECT_EQ(object_as<TestMotor>(untyped), nullptr);
  // Nor can a class below it: it would hang from the wrong parent.
  EXPECT_EQ(object_create<TestMotorPart>(), nullptr);
  EXPECT_EQ(class_isRegistered(TestMotorPart::kClassId), 0);
  EXPECT_EQ(object_delete(untyped), 1);
}

TEST(ObjectModel, TypedAccessChecksInstanceOf) {
  TestDialog* d = object_create<TestDialog>();
  Listener* plain = object_create<Listener>();
  Reference* ref = reference_new(d);
  ASSERT_TRUE(d && plain && ref);
  EXPECT_EQ(object_as<TestDialog>(ref), d);  // through the reference
  EXPECT_EQ(object_as<TestWidget>(ref), d);
  EXPECT_EQ(object_as<Listener>(d), d);
  EXPECT_EQ(object_as<TestDialog>(plain), nullptr);
  EXPECT_EQ(object_as<TestDialog>(nullptr), nullptr);
  EXPECT_EQ(object_as<Reference>(ref), ref);
  EXPECT_EQ(object_as<Reference>(d), nullptr);
  reference_detach(ref);
  EXPECT_EQ(object_as<TestDialog>(ref), nullptr);  // no target any more
  for (Object* o : {static_cast<Object*>(ref), static_cast<Object*>(d), static_cast<Object*>(plain)}) object_delete(o);
}

TEST(ObjectModel, AnObjectBuiltInPlaceIsNeitherFreedNorReferenced) {
  alignas(Listener) unsigned char memory[sizeof(Listener)] = {};
  class_registerType<Listener>();
  ASSERT_EQ(object_initInPlace(memory, nullptr, Listener::kClassId), 1);
  auto* inPlace = reinterpret_cast<Listener*>(memory);
  PoolStats before = pool_stats(POOL_FTA_APPLICATION_OBJECT);
  int cells = reference_freeCells();
  EXPECT_EQ(object_delete(inPlace), 0);
  EXPECT_EQ(reference_new(inPlace), nullptr);
  EXPECT_EQ(inPlace->classId, Listener::kClassId);  // left untouched
  // The refused reference's own block came and went; nothing else was freed.
  PoolStats after = pool_stats(POOL_FTA_APPLICATION_OBJECT);
  EXPECT_EQ(after.allocCount - after.freeCount, before.allocCount - before.freeCount);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
  EXPECT_EQ(reference_freeCells(), cells);
  object_finalize(inPlace);
}

TEST(ObjectModel, SerialsAndInPlaceInit) {
  class_registerById(0);
  Object* a = object_new(sizeof(Object), 0, nullptr);
  Object* b = object_new(sizeof(Object), 0, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_GE(a->serial, 0xFFFFu);
  EXPECT_EQ(b->serial, a->serial + 1);
  // Object's init keeps a non-null argument in the serial word.
  Object* c = object_new(sizeof(Object), 0, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(c->serial, 0x1234u);
  for (Object* o : {a, b, c}) object_delete(o);

  alignas(Listener) unsigned char memory[sizeof(Listener)] = {};
  class_registerType<Listener>();
  EXPECT_EQ(object_initInPlace(nullptr, nullptr, Listener::kClassId), 0);
  EXPECT_EQ(object_initInPlace(memory, nullptr, Listener::kClassId), 1);
  auto* inPlace = reinterpret_cast<Listener*>(memory);
  EXPECT_EQ(inPlace->classId, Listener::kClassId);
  EXPECT_EQ(inPlace->kind(), "listener");
  object_finalize(inPlace);
  EXPECT_EQ(inPlace->classId, kNoClass);
}

TEST(ObjectModel, InstanceOf) {
  class_registerById(51);  // Menu
  TestDialog* d = object_create<TestDialog>();
  Reference* ref = reference_new(d);
  ASSERT_TRUE(d && ref);
  struct Case {
    const Object* object;
    ClassId asked;
    int expected;
  };
  const Case cases[] = {
      {d, 35, 1},   {d, 81, 1},   {d, 82, 1},  {d, 38, 1},  {d, 0, 1},    {d, 51, 0},      {d, 1, 0},
      {ref, 35, 1}, {ref, 82, 1}, {ref, 0, 1}, {ref, 1, 0}, {ref, 51, 0}, {nullptr, 0, 0}, {nullptr, 35, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(object_isA(c.object, c.asked), c.expected) << "class " << c.asked;

  // A reference whose target is itself a reference.
  Reference* outer = reference_new(ref);
  Object* realTarget = outer->target;
  outer->target = ref;
  EXPECT_EQ(object_isA(outer, 35), 1);
  EXPECT_EQ(object_isA(outer, 1), 1);
  EXPECT_EQ(object_isA(outer, 82), 0);
  outer->target = realTarget;
  reference_release(outer);
  reference_release(ref);
}

TEST(Reference, SharedCountDestroysTheTargetWithTheLastReference) {
  int destroyed = 0;
  Listener* target = object_create<Listener>();
  target->destroyed = &destroyed;
  Reference* first = reference_new(target);
  Reference* second = reference_new(first);  // from a reference: shares its target and count
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->target, target);
  EXPECT_EQ(second->count, first->count);
  EXPECT_EQ(*first->count, 2);
  reference_release(first);
  EXPECT_EQ(destroyed, 0);
  reference_release(second);
  EXPECT_EQ(destroyed, 1);

  EXPECT_EQ(reference_new(nullptr), nullptr);

  // Detaching drops the count without destroying.
  Listener* kept = object_create<Listener>();
  kept->destroyed = &destroyed;
  Reference* r = reference_new(kept);
  EXPECT_EQ(reference_detach(r), kept);
  EXPECT_EQ(reference_detach(r), nullptr);
  reference_release(r);
  EXPECT_EQ(destroyed, 1);
  object_delete(kept);
}

TEST(Reference, CountsComeFromThePoolWhenTheStoreIsFull) {
  class_registerById(0);
  Object* target = object_new(sizeof(Object), 0, nullptr);
  std::vector<Reference*> refs;
  // Each reference made from the plain object takes a cell of its own.
  while (reference_freeCells() > 0) refs.push_back(reference_new(target));
  int64_t before = pool_stats(POOL_FTA_APPLICATION).bytesInUse;
  Reference* extra = reference_new(target);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION).bytesInUse - before, 4);
  reference_detach(extra);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION).bytesInUse, before);
  reference_release(extra);
  for (Reference* r : refs) reference_detach(r), reference_release(r);
  EXPECT_GT(reference_freeCells(), 8000);
  object_delete(target);
}

}  // namespace
