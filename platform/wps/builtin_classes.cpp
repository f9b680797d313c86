// The built-in classes WPObject, WPLaunchPad and their metaclasses. Each creation entry builds
// its class once, together with the classes that it rests on, and answers it for every request
// that its version 1.2 serves.
#include <cstdio>

#include "pm/win.h"
#include "som/som.h"
#include "wps/launchpad_instance.h"
#include "wps/settings_pages.h"
#include "wps/wps.h"

// Method bodies, class descriptions and creation entries that together put four classes into the
// object model. Building a class fills its zeroed record below with the class object and, for a
// class that introduces methods, their tokens; the _wp and _wpcls calls read those tokens to find
// the functions here in the method tables. A creation entry first builds the parent and metaclass
// its class needs, then the class, and last checks the caller's version. AsLaunchPad relies on the
// same records to recognise a pad.
WPObjectClassDataStructure WPObjectClassData{};
M_WPObjectClassDataStructure M_WPObjectClassData{};
WPLaunchPadClassDataStructure WPLaunchPadClassData{};
M_WPLaunchPadClassDataStructure M_WPLaunchPadClassData{};

namespace {

constexpr long kMajorVersion = 1;
constexpr long kMinorVersion = 2;

// Style bit of the LaunchPad's class: objects of it are never made from a template.
constexpr ULONG kLaunchPadStyle = 0x00000002;

// Erases the signature for the method table. The caller casts back to a type such as
// wpSetDrawerHWNDFn, and the compiler cannot check that the two agree, so a changed parameter list
// must be changed there too.
template <class Fn>
somMethodPtr Method(Fn fn) {
  return reinterpret_cast<somMethodPtr>(fn);
}

// Works only while the record begins with its somClassDataStructure part, because the class object
// is stored through this pointer; the cast from void* checks nothing.
somClassDataStructure* ClassDataHead(void* record) {
  return static_cast<somClassDataStructure*>(record);
}

// Null refuses only this request: the class has been built by then. A request for 0.0 accepts any
// version.
SOMClass* Answer(SOMClass* cls, long majorVersion, long minorVersion) {
  return somVersionSatisfies(cls, majorVersion, minorVersion) ? cls : nullptr;
}

// ---- M_WPObject ----

ULONG M_WPObject_wpclsQueryStyle(M_WPObject*) {
  return 0;
}
PCSZ M_WPObject_wpclsQueryTitle(M_WPObject*) {
  return "Object";
}

// ---- WPObject ----

BOOL WPObject_wpAddSettingsPages(WPObject* self, HWND hwndNotebook) {
  // Introduced for every WPObject, so self need not be a LaunchPad; the callee finds that out
  // through AsLaunchPad and then inserts pages without content.
  return pmhost::AddLaunchPadSettingsPages(self, hwndNotebook);
}

// ---- M_WPLaunchPad ----

ULONG M_WPLaunchPad_wpclsQueryStyle(M_WPObject*) {
  return kLaunchPadStyle;
}
PCSZ M_WPLaunchPad_wpclsQueryTitle(M_WPObject*) {
  return "LaunchPad";
}

// ---- WPLaunchPad ----

pmhost::LaunchPadInstance* Instance(WPLaunchPad* self) {
  // Unchecked downcast: it holds because WPLaunchPadNewClass sets the instance size to that of
  // LaunchPadInstance. For an object of unknown class use AsLaunchPad.
  return static_cast<pmhost::LaunchPadInstance*>(self);
}

BOOL WPLaunchPad_wpSetDrawerHWND(WPLaunchPad* self, ULONG drawer, HWND hwndDrawer) {
  // Valid numbers are 0 to 7. ULONG is unsigned, so a negative number passed in becomes huge and
  // is refused here as well.
  if (!self || drawer >= pmhost::kLaunchPadDrawers) return FALSE;
  Instance(self)->drawers[drawer] = hwndDrawer;
  return TRUE;
}

HWND WPLaunchPad_wpQueryDrawerHWND(WPLaunchPad* self, ULONG drawer) {
  // NULLHANDLE also stands for a drawer that was never set, since objects start zero-filled.
  if (!self || drawer >= pmhost::kLaunchPadDrawers) return NULLHANDLE;
  return Instance(self)->drawers[drawer];
}

// A drawer is laid out from scratch at every refresh: it holds no objects of its own, so it
// takes the empty drawer's size. Its position stays, so it keeps sitting on top of the pad.
BOOL WPLaunchPad_wpRefreshDrawer(WPLaunchPad* self, ULONG drawer) {
  // One test covers a null object, a number out of range and a drawer without a window, as the
  // query answers NULLHANDLE for all three.
  HWND hwndDrawer = WPLaunchPad_wpQueryDrawerHWND(self, drawer);
  if (!hwndDrawer) return FALSE;
  return WinSetWindowPos(hwndDrawer, NULLHANDLE, 0, 0, pmhost::kEmptyDrawerWidth,
                         pmhost::kEmptyDrawerHeight, SWP_SIZE);
}

}  // namespace

namespace pmhost {

LaunchPadInstance* AsLaunchPad(WPObject* object) {
  if (!object) return nullptr;
  // Climbs from the object's own class to the root, so an object of a class derived from
  // WPLaunchPad counts as a pad too. Until WPLaunchPad is built its record holds null, which no
  // class in the loop equals, and the answer is null.
  for (const SOMClass* cls = object->classObject; cls; cls = somGetParent(cls)) {
    if (cls == WPLaunchPadClassData.classObject) return static_cast<LaunchPadInstance*>(object);
  }
  return nullptr;
}

void ShowLaunchPadIn(WPLaunchPad* pad, HWND padWindow, PCSZ title) {
  LaunchPadInstance* instance = AsLaunchPad(pad);
  if (!instance) return;
  // Kept so that the settings pages can pass later changes of title and floating on to this
  // window.
  instance->pad = padWindow;
  instance->floating = TRUE;  // a pad starts above other windows, as it is made
  // Stores at most 63 bytes and the terminating zero; a null title becomes an empty one. The
  // window then gets the stored text, so it shows the same title as the settings page.
  std::snprintf(instance->title, sizeof instance->title, "%s", title ? title : "");
  WinSetWindowText(padWindow, instance->title);
  SetTopLevelAbove(padWindow, instance->floating != FALSE);
}

}  // namespace pmhost

SOMClass* M_WPObjectNewClass(long majorVersion, long minorVersion) {
  static const somStaticClassInfo info{"M_WPObject",
                                       nullptr,
                                       0,
                                       0,
                                       kMajorVersion,
                                       kMinorVersion,
                                       0,
                                       nullptr,
                                       ClassDataHead(&M_WPObjectClassData),
                                       nullptr};
  // Building writes a fresh token into each of these fields, and M_WPLaunchPad's overrides refer
  // to the same fields. The number of entries is passed separately below and must be kept in step.
  static const somNewMethod methods[] = {
      {&M_WPObjectClassData.wpclsQueryStyle, Method(M_WPObject_wpclsQueryStyle)},
      {&M_WPObjectClassData.wpclsQueryTitle, Method(M_WPObject_wpclsQueryTitle)},
  };
  SOMClass* cls =
      somBuildClassWithMethods(&info, kMajorVersion, kMinorVersion, 2, methods, sizeof(SOMObject));
  return Answer(cls, majorVersion, minorVersion);
}

SOMClass* WPObjectNewClass(long majorVersion, long minorVersion) {
  // Comes first because a class takes "M_" plus its name as metaclass only if that is already
  // built, and WPObject has no parent to inherit one from.
  M_WPObjectNewClass(kMajorVersion, kMinorVersion);
  static const somStaticClassInfo info{"WPObject", nullptr,       0,
                                       0,          kMajorVersion, kMinorVersion,
                                       0,          nullptr,       ClassDataHead(&WPObjectClassData),
                                       nullptr};
  static const somNewMethod methods[] = {
      {&WPObjectClassData.wpAddSettingsPages, Method(WPObject_wpAddSettingsPages)},
  };
  SOMClass* cls =
      somBuildClassWithMethods(&info, kMajorVersion, kMinorVersion, 1, methods, sizeof(WPObject));
  return Answer(cls, majorVersion, minorVersion);
}

SOMClass* M_WPLaunchPadNewClass(long majorVersion, long minorVersion) {
  // The parent must exist before the build, and this call also fills the tokens that the overrides
  // below point to.
  M_WPObjectNewClass(kMajorVersion, kMinorVersion);
  static somCClassDataStructure cclassData{};
  static const somOverrideMethod overrides[] = {
      {&M_WPObjectClassData.wpclsQueryStyle, Method(M_WPLaunchPad_wpclsQueryStyle)},
      {&M_WPObjectClassData.wpclsQueryTitle, Method(M_WPLaunchPad_wpclsQueryTitle)},
  };
  static const somStaticClassInfo info{"M_WPLaunchPad",
                                       "M_WPObject",
                                       kMajorVersion,
                                       kMinorVersion,
                                       kMajorVersion,
                                       kMinorVersion,
                                       2,
                                       overrides,
                                       ClassDataHead(&M_WPLaunchPadClassData),
                                       &cclassData};
  // The plain build is enough here: this class only overrides methods and introduces none.
  SOMClass* cls = somBuildClass(1, &info, kMajorVersion, kMinorVersion);
  return Answer(cls, majorVersion, minorVersion);
}

SOMClass* WPLaunchPadNewClass(long majorVersion, long minorVersion) {
  WPObjectNewClass(kMajorVersion, kMinorVersion);
  // Without this step WPLaunchPad would inherit M_WPObject as its metaclass, and its class methods
  // would answer style 0 and the title "Object".
  M_WPLaunchPadNewClass(kMajorVersion, kMinorVersion);
  static somCClassDataStructure cclassData{};
  // No overrides: wpAddSettingsPages is inherited from WPObject as it is.
  static const somStaticClassInfo info{"WPLaunchPad",
                                       "WPObject",
                                       kMajorVersion,
                                       kMinorVersion,
                                       kMajorVersion,
                                       kMinorVersion,
                                       0,
                                       nullptr,
                                       ClassDataHead(&WPLaunchPadClassData),
                                       &cclassData};
  static const somNewMethod methods[] = {
      {&WPLaunchPadClassData.wpSetDrawerHWND, Method(WPLaunchPad_wpSetDrawerHWND)},
      {&WPLaunchPadClassData.wpRefreshDrawer, Method(WPLaunchPad_wpRefreshDrawer)},
      {&WPLaunchPadClassData.wpQueryDrawerHWND, Method(WPLaunchPad_wpQueryDrawerHWND)},
  };
  // The larger instance size makes room for the drawers, pad window, title and floating flag
  // behind the plain object.
  SOMClass* cls = somBuildClassWithMethods(&info, kMajorVersion, kMinorVersion, 3, methods,
                                           sizeof(pmhost::LaunchPadInstance));
  return Answer(cls, majorVersion, minorVersion);
}
