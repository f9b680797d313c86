// The class WPLumaris and its metaclass: the overridden shell methods, each announced by a trace
// line when the object model's trace level asks for it.
#include "panel/wplumars.h"

#include "panel/drawer_placement.h"
#include "panel/lifecycle.h"
#include "panel/panel.h"
#include "panel/settings_pages.h"
#include "wps/wps.h"

namespace {

constexpr char kSourceName[] = "WPLUMARS";
constexpr char kMetaclassName[] = "M_WPLumaris";

// The parents' implementations, looked up once when each class is built.
wpRefreshDrawerFn ParentRefreshDrawer = nullptr;
wpSetDrawerHWNDFn ParentSetDrawerHWND = nullptr;
wpAddSettingsPagesFn ParentAddSettingsPages = nullptr;
wpclsQueryTitleFn ParentQueryTitle = nullptr;
wpclsQueryStyleFn ParentQueryStyle = nullptr;

// The line number comes from the caller as a literal, so the output does not follow edits here.
// Adding the settings pages, for example, prints "WPLUMARS": 2186: and then In
// WPLumaris:wplumars_wpAddSettingsPages.
void Trace(int line, const char* className, const char* method) {
  if (SOM_TraceLevel > 0)
    somPrintf("\"%s\": %d:\tIn %s:%s \n", kSourceName, line, className, method);
}

// The class bit is added with OR to the parent's answer, so every style the LaunchPad reports is
// kept.
ULONG wplumarsM_wpclsQueryStyle(M_WPObject* self) {
  Trace(2156, kMetaclassName, "wplumarsM_wpclsQueryStyle");
  return ParentQueryStyle(self) | LUMARIS_STYLE_BIT;
}

PCSZ wplumarsM_wpclsQueryTitle(M_WPObject*) {
  Trace(2167, kMetaclassName, "wplumarsM_wpclsQueryTitle");
  return LUMARIS_CLASS_NAME;
}

BOOL wplumars_wpAddSettingsPages(WPObject* self, HWND hwndNotebook) {
  Trace(2186, LUMARIS_CLASS_NAME, "wplumars_wpAddSettingsPages");
  // The parent goes first, because the pages added next are placed relative to a page already in
  // the notebook. The caller gets the parent's result whatever becomes of the pages added here.
  const BOOL result = ParentAddSettingsPages(self, hwndNotebook);
  if (hwndNotebook) AddLumarisSettingsPages(hwndNotebook);
  return result;
}

BOOL wplumars_wpSetDrawerHWND(WPLaunchPad* self, ULONG drawer, HWND hwndDrawer) {
  Trace(2256, LUMARIS_CLASS_NAME, "wplumars_wpSetDrawerHWND");
  const BOOL result = ParentSetDrawerHWND(self, drawer, hwndDrawer);
  // Every drawer number and handle is passed on unfiltered, and only after the parent has dealt
  // with them.
  DrawerHandedOver(drawer, hwndDrawer);
  return result;
}

BOOL wplumars_wpRefreshDrawer(WPLaunchPad* self, ULONG drawer) {
  Trace(2354, LUMARIS_CLASS_NAME, "wplumars_wpRefreshDrawer");
  const BOOL result = ParentRefreshDrawer(self, drawer);
  // Only drawer 0 matters here, and only while the panel is attached and running. The drawer's
  // window is asked for after the parent's refresh, so the panel is placed by the handle valid
  // then.
  if (drawer == 0 && CurrentAttachState.load(std::memory_order_relaxed) == ATTACH_RUNNING) {
    PlacePanelInDrawer(_wpQueryDrawerHWND(self, 0));
  }
  return result;
}

// The cast drops the signature, so the compiler cannot notice an override whose parameters differ
// from those of the method it replaces.
template <class Fn>
somMethodPtr AsMethod(Fn fn) {
  return reinterpret_cast<somMethodPtr>(fn);
}

// Resolves the method in the table of the first parent, the only one these classes have. That
// table is reached through `cclassData`, so the class must be built before this is called.
template <class Fn>
Fn ParentMethod(somCClassDataStructure* cclassData, somMToken token) {
  return reinterpret_cast<Fn>(somParentNumResolve(cclassData->parentMtab, 1, token));
}

}  // namespace

SOMClass* BuildLumarisClass(long majorVersion, long minorVersion, somClassDataStructure* classData,
                            somCClassDataStructure* cclassData) {
  // The parent class has to exist before a class can be built on it.
  WPLaunchPadNewClass(1, 2);
  // Each row pairs the address of a parent's method token with the function that replaces it.
  static const somOverrideMethod overrides[] = {
      {&WPObjectClassData.wpAddSettingsPages, AsMethod(&wplumars_wpAddSettingsPages)},
      {&WPLaunchPadClassData.wpSetDrawerHWND, AsMethod(&wplumars_wpSetDrawerHWND)},
      {&WPLaunchPadClassData.wpRefreshDrawer, AsMethod(&wplumars_wpRefreshDrawer)},
  };
  // The class builder may keep the description, so it lives as long as the library.
  static somStaticClassInfo info;
  // The number before the table, 3 here and 2 for the metaclass, matches its count of rows; keep
  // them in step when adding an override.
  info = {LUMARIS_CLASS_NAME, "WPLaunchPad", 1, 2, 1, 2, 3, overrides, classData, cclassData};
  SOMClass* cls = somBuildClass(1, &info, majorVersion, minorVersion);

  // These lookups follow the build, which fills the record they read. The overrides call through
  // these pointers without checking them.
  ParentRefreshDrawer =
      ParentMethod<wpRefreshDrawerFn>(cclassData, WPLaunchPadClassData.wpRefreshDrawer);
  ParentSetDrawerHWND =
      ParentMethod<wpSetDrawerHWNDFn>(cclassData, WPLaunchPadClassData.wpSetDrawerHWND);
  ParentAddSettingsPages =
      ParentMethod<wpAddSettingsPagesFn>(cclassData, WPObjectClassData.wpAddSettingsPages);
  return cls;
}

SOMClass* BuildLumarisMetaclass(long majorVersion, long minorVersion,
                                somClassDataStructure* classData,
                                somCClassDataStructure* cclassData) {
  M_WPLaunchPadNewClass(1, 2);
  static const somOverrideMethod overrides[] = {
      {&M_WPObjectClassData.wpclsQueryStyle, AsMethod(&wplumarsM_wpclsQueryStyle)},
      {&M_WPObjectClassData.wpclsQueryTitle, AsMethod(&wplumarsM_wpclsQueryTitle)},
  };
  // Static for the same reason as the description of the class itself.
  static somStaticClassInfo info;
  info = {kMetaclassName, "M_WPLaunchPad", 1, 2, 1, 2, 2, overrides, classData, cclassData};
  SOMClass* cls = somBuildClass(1, &info, majorVersion, minorVersion);

  ParentQueryTitle =
      ParentMethod<wpclsQueryTitleFn>(cclassData, M_WPObjectClassData.wpclsQueryTitle);
  ParentQueryStyle =
      ParentMethod<wpclsQueryStyleFn>(cclassData, M_WPObjectClassData.wpclsQueryStyle);
  return cls;
}
