// The inside of a class object. Only the object model and the Workplace Shell stand-in see it;
// everyone else holds SOMClass as an opaque pointer.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "pmhost_api.h"
#include "som/som.h"

PMHOST_API_BEGIN

struct somMethodTabs {
  SOMClass* classObject = nullptr;  // the parent whose table answers somParentNumResolve
};

struct SOMClass {
  std::string name;
  SOMClass* parent = nullptr;
  // The class whose methods the class object itself answers (wpcls... methods).
  SOMClass* metaclass = nullptr;
  bool ownMetaclass = false;  // false while the metaclass is only inherited from the parent
  long majorVersion = 0;
  long minorVersion = 0;
  std::size_t instanceSize = sizeof(SOMObject);
  // The whole table: inherited implementations, overridden by this class's own.
  std::map<somMToken, somMethodPtr> methods;
  somMethodTabs parentTabs;
};

PMHOST_API_END
