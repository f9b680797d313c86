// Class building and method lookup: classes live for the life of the process, so the lookups
// hand out plain pointers without reference counts.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "som/som_class.h"

namespace {

std::mutex& ClassListLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::unique_ptr<SOMClass>>& ClassList() {
  static std::vector<std::unique_ptr<SOMClass>> classes;
  return classes;
}

std::atomic<somMToken> nextToken{1};

SOMClass* FindLocked(const char* className) {
  for (auto& cls : ClassList()) {
    if (cls->name == className) return cls.get();
  }
  return nullptr;
}

// A class that asks for version major.minor accepts any minor version at least as new; 0.0
// accepts every version.
bool VersionSatisfies(const SOMClass* cls, long wantMajor, long wantMinor) {
  if (wantMajor == 0 && wantMinor == 0) return true;
  return cls->majorVersion == wantMajor && cls->minorVersion >= wantMinor;
}

// The metaclass of "X" is "M_X" when that class exists; a later "M_X" takes over the class
// objects that so far only inherited theirs.
void LinkMetaclassLocked(SOMClass* cls) {
  if (SOMClass* meta = FindLocked(("M_" + cls->name).c_str())) {
    cls->metaclass = meta;
    cls->ownMetaclass = true;
  } else if (cls->parent) {
    cls->metaclass = cls->parent->metaclass;
  }
  if (cls->name.rfind("M_", 0) == 0) {
    if (SOMClass* instanceClass = FindLocked(cls->name.c_str() + 2)) {
      if (!instanceClass->ownMetaclass) {
        instanceClass->metaclass = cls;
        instanceClass->ownMetaclass = true;
      }
    }
  }
}

SOMClass* BuildLocked(const somStaticClassInfo* sci, long majorVersion, long minorVersion,
                      int newCount, const somNewMethod* newMethods, std::size_t instanceSize) {
  if (!sci || !sci->className) return nullptr;
  // A class is built once; building it again answers the class that exists.
  if (SOMClass* existing = FindLocked(sci->className)) {
    if (sci->classData) sci->classData->classObject = existing;
    if (sci->cclassData) sci->cclassData->parentMtab = &existing->parentTabs;
    return existing;
  }
  SOMClass* parent = nullptr;
  if (sci->parentName) {
    parent = FindLocked(sci->parentName);
    if (!parent || !VersionSatisfies(parent, sci->parentMajorVersion, sci->parentMinorVersion)) {
      return nullptr;
    }
  }
  auto cls = std::make_unique<SOMClass>();
  cls->name = sci->className;
  cls->parent = parent;
  cls->majorVersion = majorVersion;
  cls->minorVersion = minorVersion;
  if (parent) {
    cls->methods = parent->methods;
    cls->instanceSize = parent->instanceSize;
  }
  if (instanceSize > cls->instanceSize) cls->instanceSize = instanceSize;
  cls->parentTabs.classObject = parent;
  for (int i = 0; i < newCount; ++i) {
    somMToken token = nextToken.fetch_add(1);
    *newMethods[i].token = token;
    cls->methods[token] = newMethods[i].method;
  }
  for (int i = 0; i < sci->overrideCount; ++i) {
    const somOverrideMethod& override = sci->overrides[i];
    // Only a method that the class already has can be overridden; an unknown token means the
    // introducing class was never built, and the description cannot be honoured.
    if (!override.token || !cls->methods.contains(*override.token)) return nullptr;
    cls->methods[*override.token] = override.method;
  }
  SOMClass* built = cls.get();
  ClassList().push_back(std::move(cls));
  LinkMetaclassLocked(built);
  if (sci->classData) sci->classData->classObject = built;
  if (sci->cclassData) sci->cclassData->parentMtab = &built->parentTabs;
  return built;
}

}  // namespace

SOMClass* somBuildClass(long, const somStaticClassInfo* sci, long majorVersion, long minorVersion) {
  std::lock_guard guard(ClassListLock());
  return BuildLocked(sci, majorVersion, minorVersion, 0, nullptr, 0);
}

SOMClass* somBuildClassWithMethods(const somStaticClassInfo* sci, long majorVersion,
                                   long minorVersion, int newCount, const somNewMethod* newMethods,
                                   std::size_t instanceSize) {
  std::lock_guard guard(ClassListLock());
  return BuildLocked(sci, majorVersion, minorVersion, newCount, newMethods, instanceSize);
}

somMethodPtr somParentNumResolve(somMethodTabs* parentMtabs, int parentNum, somMToken token) {
  if (!parentMtabs || parentNum != 1) return nullptr;
  return somResolveByToken(parentMtabs->classObject, token);
}

somMethodPtr somResolveByToken(const SOMClass* cls, somMToken token) {
  if (!cls) return nullptr;
  auto found = cls->methods.find(token);
  return found == cls->methods.end() ? nullptr : found->second;
}

SOMClass* somFindClassByName(const char* className) {
  if (!className) return nullptr;
  std::lock_guard guard(ClassListLock());
  return FindLocked(className);
}

const char* somClassName(const SOMClass* cls) {
  return cls ? cls->name.c_str() : nullptr;
}

SOMClass* somGetMetaclass(const SOMClass* cls) {
  return cls ? cls->metaclass : nullptr;
}

SOMClass* somGetParent(const SOMClass* cls) {
  return cls ? cls->parent : nullptr;
}

bool somVersionSatisfies(const SOMClass* cls, long majorVersion, long minorVersion) {
  return cls && VersionSatisfies(cls, majorVersion, minorVersion);
}

SOMObject* somNewObject(SOMClass* cls) {
  if (!cls) return nullptr;
  // Instances are plain records: zero-filled memory is a valid object of every class.
  auto* object = static_cast<SOMObject*>(std::calloc(1, cls->instanceSize));
  if (!object) return nullptr;
  object->classObject = cls;
  return object;
}

void somFreeObject(SOMObject* object) {
  std::free(object);
}
