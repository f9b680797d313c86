// The six entries that the class library exports; everything else in the library stays hidden.
// The module-definition list wplumars.def records their ordinals, and the ordinal table below
// lets the platform's loader find them by number as well as by name.
#include "kernel/doscalls.h"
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

LUMARIS_EXPORT extern const MODULEORDINAL ModuleOrdinals[];
const MODULEORDINAL ModuleOrdinals[] = {
    {1, "WPLumarisNewClass"},
    {2, "WPLumarisClassData"},
    {3, "WPLumarisCClassData"},
    {4, "M_WPLumarisNewClass"},
    {5, "M_WPLumarisCClassData"},
    {6, "M_WPLumarisClassData"},
    {0, nullptr},
};

}  // extern "C"
