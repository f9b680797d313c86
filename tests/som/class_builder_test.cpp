// Class building and method lookup, on small classes made for the test.
#include <gtest/gtest.h>

#include "som/som.h"

namespace {

// Handed to the builder cast to somClassDataStructure, so the class object has to stay the first
// member, with the method tokens after it.
struct BaseClassData {
  SOMClass* classObject;
  somMToken describe;
  somMToken add;
};
// Filled in by the builds and shared by the tests in this file. Each test therefore builds the
// classes it needs itself and doesn't count on another having run first.
BaseClassData baseClassData{};
somCClassDataStructure baseCClassData{};
somClassDataStructure childClassData{};
somCClassDataStructure childCClassData{};

using DescribeFn = const char* (*)(SOMObject*);
using AddFn = long (*)(SOMObject*, long, long);

const char* BaseDescribe(SOMObject*) {
  return "base";
}
long BaseAdd(SOMObject*, long a, long b) {
  return a + b;
}

const char* ChildDescribe(SOMObject*) {
  return "child";
}
// The override reaches its parent with its own arguments and builds on the answer.
long ChildAdd(SOMObject* self, long a, long b) {
  // Parent numbers start at 1. For 2 and 3 the parent answers 5 and this method 50; a failed
  // lookup would show as -1 instead of a crash.
  auto parent = reinterpret_cast<AddFn>(
      somParentNumResolve(childCClassData.parentMtab, 1, baseClassData.add));
  return parent ? 10 * parent(self, a, b) : -1;
}

// The tables hold one general function pointer type. Whoever resolves a method must cast it back
// to its exact signature, as DescribeFn and AddFn do, before calling it.
template <class Fn>
somMethodPtr Method(Fn fn) {
  return reinterpret_cast<somMethodPtr>(fn);
}

// Builds version 1.2 of a root class with two methods of its own and 16 bytes of instance data
// beyond SOMObject. It may be called repeatedly: a later call answers the class already built.
SOMClass* BuildBase() {
  static const somStaticClassInfo info{"TestBase",
                                       nullptr,
                                       0,
                                       0,
                                       1,
                                       2,
                                       0,
                                       nullptr,
                                       reinterpret_cast<somClassDataStructure*>(&baseClassData),
                                       &baseCClassData};
  // Each entry gives the address of a token, not its value, because the build is what issues the
  // token and stores it there.
  static const somNewMethod methods[] = {{&baseClassData.describe, Method(BaseDescribe)},
                                         {&baseClassData.add, Method(BaseAdd)}};
  return somBuildClassWithMethods(&info, 1, 2, 2, methods, sizeof(SOMObject) + 16);
}

// The base has to come first: the parent is found by name, and the override entries point at
// tokens that hold nothing useful until the base is built. The child adds no methods, so a plain
// somClassDataStructure is enough for it.
SOMClass* BuildChild() {
  BuildBase();
  static const somOverrideMethod overrides[] = {{&baseClassData.describe, Method(ChildDescribe)},
                                                {&baseClassData.add, Method(ChildAdd)}};
  static const somStaticClassInfo info{"TestChild",     "TestBase",      1, 2, 1, 2, 2, overrides,
                                       &childClassData, &childCClassData};
  return somBuildClass(1, &info, 1, 2);
}

TEST(ClassBuilder, OverridesAnswerThroughTheTableAndReachTheirParent) {
  SOMClass* base = BuildBase();
  // This builds the base a second time, so the comparisons with `base` below also rely on a
  // repeated build giving the same class.
  SOMClass* child = BuildChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(childClassData.classObject, child);
  EXPECT_EQ(baseClassData.classObject, base);
  EXPECT_EQ(somFindClassByName("TestChild"), child);
  EXPECT_STREQ(somClassName(child), "TestChild");
  EXPECT_EQ(somGetParent(child), base);
  EXPECT_NE(baseClassData.describe, baseClassData.add);

  SOMObject* object = somNewObject(child);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->classObject, child);
  // Tokens issued for the base are looked up in the child's class, which must yield the overrides:
  // "child", and 10 * (2 + 3) = 50.
  auto describe = reinterpret_cast<DescribeFn>(somResolveByToken(child, baseClassData.describe));
  auto add = reinterpret_cast<AddFn>(somResolveByToken(child, baseClassData.add));
  EXPECT_STREQ(describe(object), "child");
  EXPECT_EQ(add(object, 2, 3), 50);
  // Going through the parent table skips the override, even though the object passed is a child.
  auto parentDescribe = reinterpret_cast<DescribeFn>(
      somParentNumResolve(childCClassData.parentMtab, 1, baseClassData.describe));
  EXPECT_STREQ(parentDescribe(object), "base");
  // Only one parent exists.
  EXPECT_EQ(somParentNumResolve(childCClassData.parentMtab, 2, baseClassData.describe), nullptr);
  somFreeObject(object);
}

// A token taken before the second build must still resolve after it, so the build may not issue
// new values into baseClassData.
TEST(ClassBuilder, BuildingAgainAnswersTheSameClassAndKeepsItsTokens) {
  SOMClass* first = BuildChild();
  somMToken describe = baseClassData.describe;
  EXPECT_EQ(BuildChild(), first);
  EXPECT_EQ(baseClassData.describe, describe);
}

// Each row breaks one thing against TestBase 1.2: no such parent, a minor version above the one
// built, another major version, or an override of a token no build gave out. The first three rows
// have an override count of 0, so the bad token can't be what refuses them.
TEST(ClassBuilder, RefusesDescriptionsItCannotHonour) {
  BuildBase();
  static somClassDataStructure data{};
  static somMToken neverIssued = 987654;
  const somOverrideMethod unknown[] = {{&neverIssued, Method(ChildDescribe)}};
  struct Case {
    const char* name;
    const char* parent;
    long parentMajor, parentMinor;
    int overrideCount;
  } cases[] = {
      {"NoParent", "NotBuiltAnywhere", 1, 2, 0},
      {"ParentTooOld", "TestBase", 1, 3, 0},
      {"OtherMajor", "TestBase", 2, 0, 0},
      {"UnknownToken", "TestBase", 1, 2, 1},
  };
  for (const Case& c : cases) {
    somStaticClassInfo info{c.name, c.parent,        c.parentMajor, c.parentMinor, 1,
                            0,      c.overrideCount, unknown,       &data,         nullptr};
    EXPECT_EQ(somBuildClass(1, &info, 1, 0), nullptr) << c.name;
    // A refused class must not stay findable by name, or a later lookup would get a class whose
    // build failed.
    EXPECT_EQ(somFindClassByName(c.name), nullptr) << c.name;
  }
  // The same major version with an equal or higher minor satisfies a request, so 1.2 serves 1.1
  // but not 1.3. A request for 0, 0 is met although the major version differs.
  EXPECT_TRUE(somVersionSatisfies(somFindClassByName("TestBase"), 1, 1));
  EXPECT_TRUE(somVersionSatisfies(somFindClassByName("TestBase"), 0, 0));
  EXPECT_FALSE(somVersionSatisfies(somFindClassByName("TestBase"), 1, 3));
}

TEST(ClassBuilder, ClassObjectsFindTheirMetaclassByName) {
  // The metaclass and its class are tied by name alone, "M_" before the class's name; no field of
  // either description refers to the other.
  static somClassDataStructure metaData{}, plainData{}, derivedData{}, derivedMetaData{};
  const somStaticClassInfo meta{"M_TestPlain", nullptr, 0, 0, 1, 0, 0, nullptr, &metaData, nullptr};
  const somStaticClassInfo plain{"TestPlain", nullptr, 0, 0, 1, 0, 0, nullptr, &plainData, nullptr};
  const somStaticClassInfo derived{"TestDerived", "TestPlain",  1,      0, 1, 0, 0,
                                   nullptr,       &derivedData, nullptr};
  SOMClass* metaclass = somBuildClass(1, &meta, 1, 0);
  SOMClass* plainClass = somBuildClass(1, &plain, 1, 0);
  SOMClass* derivedClass = somBuildClass(1, &derived, 1, 0);
  EXPECT_EQ(somGetMetaclass(plainClass), metaclass);
  EXPECT_EQ(somGetMetaclass(derivedClass), metaclass);  // inherited while it has none
  // A metaclass built after its class still takes it over.
  const somStaticClassInfo derivedMeta{"M_TestDerived", "M_TestPlain",    1,      0, 1, 0, 0,
                                       nullptr,         &derivedMetaData, nullptr};
  // The answer for derivedClass changes with this build, without derivedClass being built again,
  // so a metaclass fetched earlier may be out of date.
  SOMClass* derivedMetaclass = somBuildClass(1, &derivedMeta, 1, 0);
  EXPECT_EQ(somGetMetaclass(derivedClass), derivedMetaclass);
}

}  // namespace
