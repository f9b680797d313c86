// The classes WPLumaris and M_WPLumaris: their building on the LaunchPad's classes and the class
// data records that the class builder fills.
#pragma once

#include "som/som.h"

// Build the class (or the metaclass) once its parent exists, filling the given class data
// records, and look up the parent methods that the overrides call.
SOMClass* BuildLumarisClass(long majorVersion, long minorVersion, somClassDataStructure* classData,
                            somCClassDataStructure* cclassData);
SOMClass* BuildLumarisMetaclass(long majorVersion, long minorVersion,
                                somClassDataStructure* classData,
                                somCClassDataStructure* cclassData);

// The class's name, under which the class manager knows its library too.
inline constexpr char LUMARIS_CLASS_NAME[] = "WPLumaris";

// The style bit that the class adds to the LaunchPad's.
inline constexpr ULONG LUMARIS_STYLE_BIT = 0x00010000;
