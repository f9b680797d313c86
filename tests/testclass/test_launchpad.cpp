// A LaunchPad class for tests, built as a class library the shell can load. It overrides the
// five methods that a panel class overrides, writes one line per call to the file that
// TESTCLASS_LOG names, and reaches every parent through the parent method tables. It also puts
// a child window into drawer 0, whose WM_DESTROY is recorded, and widens the drawer by 100 pels.
// When TESTCLASS_HOLD names a FIFO, the class hangs in its build (or, with TESTCLASS_HOLD_AT set
// to "attach", when it is handed its drawer): it says "holding" on standard output, then opens
// the FIFO for reading, which waits for a writer that no test brings.
// A second class, WPOtherPad, only exists to be registered.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pm/win.h"
#include "som/som.h"
#include "wps/wps.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
__attribute__((visibility("default"))) somClassDataStructure WPLumarisClassData{};
__attribute__((visibility("default"))) somCClassDataStructure WPLumarisCClassData{};
__attribute__((visibility("default"))) somClassDataStructure M_WPLumarisClassData{};
__attribute__((visibility("default"))) somCClassDataStructure M_WPLumarisCClassData{};
__attribute__((visibility("default"))) somClassDataStructure WPOtherPadClassData{};
__attribute__((visibility("default"))) somCClassDataStructure WPOtherPadCClassData{};
}

namespace {

constexpr LONG kWidening = 100;
constexpr ULONG kChildId = 42;
constexpr ULONG kStyleBit = 0x00010000;

void Record(const char* format, auto... values) {
  const char* path = std::getenv("TESTCLASS_LOG");
  if (!path) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    // A text without values is no format: Debian's build flags refuse one as a format.
    if constexpr (sizeof...(values) == 0) {
      std::fputs(format, log);
    } else {
      std::fprintf(log, format, values...);
    }
    std::fputc('\n', log);
    std::fclose(log);
  }
}

void Trace(int line, const char* className, const char* method) {
  if (SOM_TraceLevel > 0) {
    somPrintf("\"%s\": %d:\tIn %s:%s \n", "TESTPAD", line, className, method);
  }
}

template <class Fn>
Fn Parent(const somCClassDataStructure& cclassData, somMToken token) {
  return reinterpret_cast<Fn>(somParentNumResolve(cclassData.parentMtab, 1, token));
}

void HoldIfAsked(const char* at) {
  const char* fifo = std::getenv("TESTCLASS_HOLD");
  const char* asked = std::getenv("TESTCLASS_HOLD_AT");
  if (!fifo || std::strcmp(asked ? asked : "build", at) != 0) return;
  std::fputs("holding\n", stdout);
  std::fflush(stdout);
  const int fd = open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
}

MRESULT ChildProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY) Record("child WM_DESTROY");
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL AddSettingsPages(WPObject* self, HWND hwndNotebook) {
  Trace(__LINE__, "WPLumaris", "testpad_wpAddSettingsPages");
  BOOL result = Parent<wpAddSettingsPagesFn>(
      WPLumarisCClassData, WPObjectClassData.wpAddSettingsPages)(self, hwndNotebook);
  Record("wpAddSettingsPages -> %u", result);
  return result;
}

BOOL SetDrawerHWND(WPLaunchPad* self, ULONG drawer, HWND hwndDrawer) {
  Trace(__LINE__, "WPLumaris", "testpad_wpSetDrawerHWND");
  BOOL result = Parent<wpSetDrawerHWNDFn>(
      WPLumarisCClassData, WPLaunchPadClassData.wpSetDrawerHWND)(self, drawer, hwndDrawer);
  bool recorded = hwndDrawer && _wpQueryDrawerHWND(self, drawer) == hwndDrawer;
  Record("wpSetDrawerHWND %u %s -> %u", drawer, recorded ? "recorded" : "not-recorded", result);
  if (drawer == 0 && hwndDrawer) {
    HoldIfAsked("attach");
    WinRegisterClass(WinQueryAnchorBlock(hwndDrawer), "TestPadChild", ChildProc, 0, 0);
    HWND child = WinCreateWindow(hwndDrawer, "TestPadChild", "", WS_VISIBLE, 0, 0, 10, 10,
                                 hwndDrawer, HWND_TOP, kChildId, nullptr, nullptr);
    Record("child %s", child ? "created" : "not-created");
  }
  return result;
}

BOOL RefreshDrawer(WPLaunchPad* self, ULONG drawer) {
  Trace(__LINE__, "WPLumaris", "testpad_wpRefreshDrawer");
  BOOL result = Parent<wpRefreshDrawerFn>(WPLumarisCClassData,
                                          WPLaunchPadClassData.wpRefreshDrawer)(self, drawer);
  SWP swp;
  HWND hwndDrawer = _wpQueryDrawerHWND(self, drawer);
  WinQueryWindowPos(hwndDrawer, &swp);
  Record("wpRefreshDrawer %u parent-size %dx%d -> %u", drawer, swp.cx, swp.cy, result);
  if (drawer == 0 && hwndDrawer) {
    WinSetWindowPos(hwndDrawer, NULLHANDLE, 0, 0, swp.cx + kWidening, swp.cy, SWP_SIZE);
  }
  return result;
}

ULONG QueryStyle(M_WPObject* self) {
  Trace(__LINE__, "M_WPLumaris", "testpadM_wpclsQueryStyle");
  ULONG parent =
      Parent<wpclsQueryStyleFn>(M_WPLumarisCClassData, M_WPObjectClassData.wpclsQueryStyle)(self);
  Record("wpclsQueryStyle parent=0x%08x", parent);
  return parent | kStyleBit;
}

PCSZ QueryTitle(M_WPObject*) {
  Trace(__LINE__, "M_WPLumaris", "testpadM_wpclsQueryTitle");
  Record("wpclsQueryTitle");
  return "WPLumaris";
}

template <class Fn>
somMethodPtr Method(Fn fn) {
  return reinterpret_cast<somMethodPtr>(fn);
}

}  // namespace

EXPORT SOMClass* WPLumarisNewClass(long majorVersion, long minorVersion) {
  HoldIfAsked("build");
  WPLaunchPadNewClass(1, 2);
  const somOverrideMethod overrides[] = {
      {&WPObjectClassData.wpAddSettingsPages, Method(AddSettingsPages)},
      {&WPLaunchPadClassData.wpSetDrawerHWND, Method(SetDrawerHWND)},
      {&WPLaunchPadClassData.wpRefreshDrawer, Method(RefreshDrawer)},
  };
  const somStaticClassInfo info{"WPLumaris",         "WPLaunchPad",       1, 2, 1, 2, 3, overrides,
                                &WPLumarisClassData, &WPLumarisCClassData};
  return somBuildClass(1, &info, majorVersion, minorVersion);
}

EXPORT SOMClass* M_WPLumarisNewClass(long majorVersion, long minorVersion) {
  M_WPLaunchPadNewClass(1, 2);
  const somOverrideMethod overrides[] = {
      {&M_WPObjectClassData.wpclsQueryStyle, Method(QueryStyle)},
      {&M_WPObjectClassData.wpclsQueryTitle, Method(QueryTitle)},
  };
  const somStaticClassInfo info{
      "M_WPLumaris",         "M_WPLaunchPad",       1, 2, 1, 2, 2, overrides,
      &M_WPLumarisClassData, &M_WPLumarisCClassData};
  return somBuildClass(1, &info, majorVersion, minorVersion);
}

EXPORT SOMClass* WPOtherPadNewClass(long majorVersion, long minorVersion) {
  WPLaunchPadNewClass(1, 2);
  const somStaticClassInfo info{"WPOtherPad",         "WPLaunchPad",        1, 2, 1, 2, 0, nullptr,
                                &WPOtherPadClassData, &WPOtherPadCClassData};
  return somBuildClass(1, &info, majorVersion, minorVersion);
}
