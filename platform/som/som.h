// The object model of the host platform: class objects with method tables keyed by method
// tokens, class building from a static description, parent method lookup, the class manager,
// and the trace level and trace print.
#pragma once

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

// Every method is stored as this generic pointer and cast back to its own signature by the
// caller that knows it.
using somMethodPtr = void (*)();
// A method token names one method slot; tokens are handed out by the class that introduces the
// method and stored in that class's class data record.
using somMToken = std::intptr_t;
using somId = char**;

struct SOMClass;
struct SOMObject {
  SOMClass* classObject = nullptr;
};

// The parent method tables of a class, filled by somBuildClass into the class's C class data.
struct somMethodTabs;

// The first field of every class data record: the class object; method tokens follow.
struct somClassDataStructure {
  SOMClass* classObject = nullptr;
};

// C class data: the parent method tables.
struct somCClassDataStructure {
  somMethodTabs* parentMtab = nullptr;
};

struct somOverrideMethod {
  const somMToken* token;  // in the class data record of the class that introduced the method
  somMethodPtr method;
};

// A static class description.
struct somStaticClassInfo {
  const char* className;
  const char* parentName;  // the only parent; null for a root class
  long parentMajorVersion;
  long parentMinorVersion;
  long majorVersion;
  long minorVersion;
  int overrideCount;
  const somOverrideMethod* overrides;  // in the order of the description
  somClassDataStructure* classData;    // receives the class object
  somCClassDataStructure* cclassData;  // receives the parent method tables
};

// Builds the class from its description; the parent class must exist. Returns the class object,
// also stored in the description's class data record.
SOMClass* somBuildClass(long inheritVars, const somStaticClassInfo* sci, long majorVersion,
                        long minorVersion);
// The parent's implementation of the method `token`, for parent number 1 (the only one).
somMethodPtr somParentNumResolve(somMethodTabs* parentMtabs, int parentNum, somMToken token);
// The implementation of `token` that an object of class `cls` has.
somMethodPtr somResolveByToken(const SOMClass* cls, somMToken token);
// The class of that name, or null.
SOMClass* somFindClassByName(const char* className);
const char* somClassName(const SOMClass* cls);
// Allocates a new object of the class (zero-filled, of the class's instance size).
SOMObject* somNewObject(SOMClass* cls);
void somFreeObject(SOMObject* object);

// For the classes of the platform itself: a class that introduces methods. Each new method gets
// a fresh token, written to `token` (a field of the class's class data record). The instance
// size grows to `instanceSize` when that is larger than the parent's.
struct somNewMethod {
  somMToken* token;
  somMethodPtr method;
};
SOMClass* somBuildClassWithMethods(const somStaticClassInfo* sci, long majorVersion,
                                   long minorVersion, int newCount, const somNewMethod* newMethods,
                                   std::size_t instanceSize);
// The class whose methods the class object answers: "M_<name>" when built, else the parent's.
SOMClass* somGetMetaclass(const SOMClass* cls);
SOMClass* somGetParent(const SOMClass* cls);
// Whether the class's version serves a caller that asks for major.minor (0.0 asks for any).
bool somVersionSatisfies(const SOMClass* cls, long majorVersion, long minorVersion);

// Class manager.
struct SOMClassMgr;
extern SOMClassMgr* SOMClassMgrObject;
somId somIdFromString(const char* text);
// The registered path of the class's library (an OS/2 path), zero-terminated; freed by SOMFree.
char* _somLocateClassFile(SOMClassMgr* mgr, somId classId, long majorVersion, long minorVersion);
void SOMFree(void* p);

// Trace.
extern long SOM_TraceLevel;
// printf-style, to standard output, at once.
int somPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

PMHOST_API_END
