// The Workplace Shell stand-in: WPObject and WPLaunchPad with their metaclasses, the
// LaunchPad's drawers, and class registration and replacement.
#pragma once

#include "os2def.h"
#include "pmhost_api.h"
#include "som/som.h"

PMHOST_API_BEGIN

struct WPObject : SOMObject {};
struct WPLaunchPad : WPObject {};
using M_WPObject = SOMClass;
using M_WPLaunchPad = SOMClass;

// Class data records: the class object, then the tokens of the methods that the class introduces.
struct WPObjectClassDataStructure {
  SOMClass* classObject;
  somMToken wpAddSettingsPages;
};
struct M_WPObjectClassDataStructure {
  SOMClass* classObject;
  somMToken wpclsQueryStyle;
  somMToken wpclsQueryTitle;
};
struct WPLaunchPadClassDataStructure {
  SOMClass* classObject;
  somMToken wpSetDrawerHWND;
  somMToken wpRefreshDrawer;
  somMToken wpQueryDrawerHWND;
};
struct M_WPLaunchPadClassDataStructure {
  SOMClass* classObject;
};

extern WPObjectClassDataStructure WPObjectClassData;
extern M_WPObjectClassDataStructure M_WPObjectClassData;
extern WPLaunchPadClassDataStructure WPLaunchPadClassData;
extern M_WPLaunchPadClassDataStructure M_WPLaunchPadClassData;

// Creation entries; they build the class (and its parents) once and return the class object.
SOMClass* WPObjectNewClass(long majorVersion, long minorVersion);
SOMClass* M_WPObjectNewClass(long majorVersion, long minorVersion);
SOMClass* WPLaunchPadNewClass(long majorVersion, long minorVersion);
SOMClass* M_WPLaunchPadNewClass(long majorVersion, long minorVersion);

// Method signatures, as the overrides must have them.
using wpAddSettingsPagesFn = BOOL (*)(WPObject* self, HWND hwndNotebook);
using wpSetDrawerHWNDFn = BOOL (*)(WPLaunchPad* self, ULONG drawer, HWND hwndDrawer);
using wpRefreshDrawerFn = BOOL (*)(WPLaunchPad* self, ULONG drawer);
using wpQueryDrawerHWNDFn = HWND (*)(WPLaunchPad* self, ULONG drawer);
using wpclsQueryStyleFn = ULONG (*)(M_WPObject* self);
using wpclsQueryTitleFn = PCSZ (*)(M_WPObject* self);

// Calls through the object's (or class's) method table, reaching the most derived override.
BOOL _wpAddSettingsPages(WPObject* self, HWND hwndNotebook);
BOOL _wpSetDrawerHWND(WPLaunchPad* self, ULONG drawer, HWND hwndDrawer);
BOOL _wpRefreshDrawer(WPLaunchPad* self, ULONG drawer);
HWND _wpQueryDrawerHWND(WPLaunchPad* self, ULONG drawer);  // the drawer's window
ULONG _wpclsQueryStyle(M_WPObject* self);
PCSZ _wpclsQueryTitle(M_WPObject* self);

// Class registry ($PMSHELL_HOME/classes). Non-zero on success.
BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName);
BOOL WinDeregisterObjectClass(PCSZ pszClassName);
BOOL WinReplaceObjectClass(PCSZ pszOldClassName, PCSZ pszNewClassName, BOOL fReplace);

PMHOST_API_END
