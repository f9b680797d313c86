// The six entries that the class library exports; everything else in the library stays hidden.
// The module-definition list wplumars.def records their ordinals.
#include "panel/wplumars.h"

#define LUMARIS_EXPORT __attribute__((visibility("default")))

extern "C" {

LUMARIS_EXPORT somClassDataStructure WPLumarisClassData;
LUMARIS_EXPORT somCClassDataStructure WPLumarisCClassData;
LUMARIS_EXPORT somCClassDataStructure M_WPLumarisCClassData;
LUMARIS_EXPORT somClassDataStructure M_WPLumarisClassData;

LUMARIS_EXPORT SOMClass* WPLumarisNewClass(long majorVersion, long minorVersion) {
  return BuildLumarisClass(majorVersion, minorVersion, &WPLumarisClassData, &WPLumarisCClassData);
}

LUMARIS_EXPORT SOMClass* M_WPLumarisNewClass(long majorVersion, long minorVersion) {
  return BuildLumarisMetaclass(majorVersion, minorVersion, &M_WPLumarisClassData,
                               &M_WPLumarisCClassData);
}

}  // extern "C"
