// Help instances: the Help Manager's calls, HM_DISPLAY_HELP and F1.
//
// A help instance is an object window of the thread that creates it, so that HM_DISPLAY_HELP
// reaches it through WinSendMsg from any thread and its viewer runs on its thread. Its record
// lives in a table of checked handles of their own kind (HandleKind::kHelpInstance); the window
// keeps the record's handle, never a pointer, and every call finds the record through the table, so
// a destroyed instance is never reached. `g_lock` guards the table and the associations; it is
// never held while a window call is made. An instance is used and destroyed on the thread that
// created it.
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "handle_table.h"
#include "help/help_file.h"
#include "help/help_table.h"
#include "help/help_viewer.h"
#include "help/helpmgr.h"
#include "help/testing_hooks.h"
#include "kernel/doscalls.h"
#include "last_error.h"
#include "pm/help_key.h"
#include "trace.h"

namespace pmhost::help {
namespace {

constexpr char kInstanceClass[] = "PmHelpInstance";
constexpr std::size_t kMaxChain = 64;  // windows walked from an F1 window to its association

struct Instance {
  HWND window;
  std::string title;
  bool showPanelIds = false;
  std::shared_ptr<const HelpDocument> document;
  std::vector<HelpTableEntry> table;
  std::map<USHORT, std::vector<HelpSubtableItem>> subtables;
  HWND viewer;
};

std::mutex g_lock;
HandleTable<Instance*> g_instances{HandleKind::kHelpInstance};
std::map<std::uint32_t, std::uint32_t> g_associations;  // window → instance handle

Instance* InstanceOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  ULONG handle = WinQueryWindowULong(hwnd, QWL_USER);
  std::lock_guard lock(g_lock);
  Instance* instance = g_instances.Get(handle);
  return instance != nullptr && instance->window == hwnd ? instance : nullptr;
}

Instance* AssociatedWith(HWND hwnd) {
  std::lock_guard lock(g_lock);
  auto found = g_associations.find(hwnd.value);
  return found != g_associations.end() ? g_instances.Get(found->second) : nullptr;
}

ULONG LoadResourceTable(HMODULE module, ULONG type, ULONG id, std::vector<BYTE>* bytes) {
  PVOID data = nullptr;
  ULONG size = 0;
  if (DosGetResource(module, type, id, &data) != NO_ERROR) return HMERR_HELPTABLE_UNDEFINE;
  if (DosQueryResourceSize(module, type, id, &size) == NO_ERROR) {
    const auto* p = static_cast<const BYTE*>(data);
    bytes->assign(p, p + size);
  }
  DosFreeResource(data);
  return bytes->empty() ? HMERR_HELPTABLE_UNDEFINE : 0;
}

// The help table and its subtables from the module's resources; a null table means no F1 help.
ULONG LoadHelpTables(const HELPINIT& init, Instance* instance) {
  if (init.phtHelpTable == 0) return 0;
  if ((init.phtHelpTable & ~std::uintptr_t{0xFFFF}) != 0xFFFF0000u) return HMERR_HELPTABLE_UNDEFINE;
  std::vector<BYTE> bytes;
  std::string reason;
  ULONG id = init.phtHelpTable & 0xFFFF;
  if (ULONG rc = LoadResourceTable(init.hmodHelpTableModule, RT_HELPTABLE, id, &bytes)) return rc;
  if (!ReadHelpTable(bytes.data(), static_cast<ULONG>(bytes.size()), &instance->table, &reason)) {
    return HMERR_HELPTABLE_UNDEFINE;
  }
  for (const HelpTableEntry& entry : instance->table) {
    if (instance->subtables.count(entry.subtableId) != 0) continue;
    bytes.clear();
    if (ULONG rc = LoadResourceTable(init.hmodHelpTableModule, RT_HELPSUBTABLE, entry.subtableId,
                                     &bytes)) {
      return rc;
    }
    if (!ReadHelpSubtable(bytes.data(), static_cast<ULONG>(bytes.size()),
                          &instance->subtables[entry.subtableId], &reason)) {
      return HMERR_HELPTABLE_UNDEFINE;
    }
  }
  return 0;
}

// Reads and parses the help library; a name without a directory is taken from the current
// drive and directory. A file that is not a regular one, or is larger than any help file, is
// refused (said on standard error); a damaged file is reported there with its file:line reason.
ULONG LoadHelpLibrary(PCSZ name, Instance* instance) {
  std::string text;
  switch (ReadSmallFile(name, kMaxHelpFileBytes, &text)) {
    case NO_ERROR:
      break;
    case ERROR_READ_FAULT:
      return HMERR_READ_LIB_FILE;
    default:
      return HMERR_OPEN_LIB_FILE;
  }
  std::string where;
  if (!Os2ToLinuxPath(name, &where)) where = name;
  auto document = std::make_shared<HelpDocument>();
  std::string error;
  if (!ParseHelpText(text, where, document.get(), &error)) {
    // Said whether traced or not: a damaged help file is a fault of the installation.
    std::fprintf(stderr, "pmshell[help]: help library refused: %s\n", error.c_str());
    return HMERR_INVALID_LIB_FILE;
  }
  instance->document = std::move(document);
  return 0;
}

ULONG DisplayHelp(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Instance* instance = InstanceOf(hwnd);
  if (instance == nullptr) return HMERR_INVALID_HELP_INSTANCE;
  auto panel = static_cast<std::uint16_t>(ULONGFROMMP(mp1));
  if (mp2 != HM_RESOURCEID || panel == kContentsPage || !instance->document->Find(panel)) {
    return HMERR_PANEL_NOT_FOUND;
  }
  if (!WinIsWindow(NULLHANDLE, instance->viewer)) {
    instance->viewer =
        CreateHelpViewer({instance->document, instance->title, instance->showPanelIds});
    if (!instance->viewer) return HMERR_NO_WINDOW;
  }
  ShowHelpPage(instance->viewer, panel, true);
  return 0;
}

void DestroyRecord(HWND hwnd) {
  Instance* instance = InstanceOf(hwnd);
  if (instance == nullptr) return;
  if (WinIsWindow(NULLHANDLE, instance->viewer)) WinDestroyWindow(instance->viewer);
  std::uint32_t handle = WinQueryWindowULong(hwnd, QWL_USER);
  std::lock_guard lock(g_lock);
  std::erase_if(g_associations, [&](const auto& a) { return a.second == handle; });
  g_instances.Remove(handle);
  delete instance;
}

MRESULT InstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_DISPLAY_HELP:
      return DisplayHelp(hwnd, mp1, mp2);
    case WM_DESTROY:
      DestroyRecord(hwnd);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The panel that the help table gives for F1 in `chain[0]`: the table entry of the nearest
// window of the chain that the table lists (else the table's first entry), then the subtable
// item of the nearest window up to that one, else the entry's extended help panel.
std::uint16_t PanelFor(const Instance& instance, const std::vector<HWND>& chain) {
  if (instance.table.empty()) return 0;
  std::vector<ULONG> ids;
  for (HWND w : chain) ids.push_back(WinQueryWindowUShortId(w));
  const HelpTableEntry* entry = nullptr;
  std::size_t last = ids.size() - 1;
  for (std::size_t i = 0; i < ids.size() && entry == nullptr; ++i) {
    for (const HelpTableEntry& e : instance.table) {
      if (e.windowId == ids[i]) {
        entry = &e;
        last = i;
        break;
      }
    }
  }
  if (entry == nullptr) entry = &instance.table.front();
  auto subtable = instance.subtables.find(entry->subtableId);
  if (subtable != instance.subtables.end()) {
    for (std::size_t i = 0; i <= last; ++i) {
      for (const HelpSubtableItem& item : subtable->second) {
        if (item.windowId == ids[i]) return item.panel;
      }
    }
  }
  return entry->extendedPanel;
}

// F1 in a window: the help of the nearest associated window up the parents, then the owners.
bool HelpKey(HWND hwnd) {
  std::vector<HWND> chain;
  Instance* instance = nullptr;
  for (HWND w = hwnd; w && w != HWND_DESKTOP && w != HWND_OBJECT && chain.size() < kMaxChain;) {
    chain.push_back(w);
    instance = AssociatedWith(w);
    if (instance != nullptr) break;
    HWND parent = WinQueryWindow(w, QW_PARENT);
    w = parent && parent != HWND_DESKTOP && parent != HWND_OBJECT ? parent
                                                                  : WinQueryWindow(w, QW_OWNER);
  }
  if (instance == nullptr) return false;
  std::uint16_t panel = PanelFor(*instance, chain);
  if (panel == 0) return false;
  return WinSendMsg(instance->window, HM_DISPLAY_HELP, panel, HM_RESOURCEID) == 0;
}

}  // namespace
}  // namespace pmhost::help

using namespace pmhost;
using namespace pmhost::help;

HWND WinCreateHelpInstance(HAB, HELPINIT* init) {
  if (init == nullptr) return NULLHANDLE;
  auto fail = [init](ULONG rc) {
    init->ulReturnCode = rc;
    Trace("help", "WinCreateHelpInstance: %s: return code 0x%x",
          init->pszHelpLibraryName != nullptr ? init->pszHelpLibraryName : "(no library)", rc);
    return NULLHANDLE;
  };
  init->ulReturnCode = 0;
  if (init->cb != HELPINIT_PLATFORM_SIZE && init->cb != sizeof(HELPINIT)) {
    return fail(HMERR_INVALID_INIT_SIZE);
  }
  if (init->pszHelpLibraryName == nullptr || init->pszHelpLibraryName[0] == '\0') {
    return fail(HMERR_INVALID_LIB_NAME);
  }
  auto instance = std::make_unique<Instance>();
  if (ULONG rc = LoadHelpTables(*init, instance.get())) return fail(rc);
  if (ULONG rc = LoadHelpLibrary(init->pszHelpLibraryName, instance.get())) return fail(rc);
  instance->title = init->pszHelpWindowTitle != nullptr ? init->pszHelpWindowTitle : "Help";
  instance->showPanelIds = init->fShowPanelId == CMIC_SHOW_PANEL_ID;

  WinRegisterClass(NULLHANDLE, kInstanceClass, InstanceProc, 0, 0);
  HWND window = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                HWND_BOTTOM, 0, nullptr, nullptr);
  if (!window) return fail(HMERR_NO_WINDOW);
  instance->window = window;
  std::uint32_t handle;
  {
    std::lock_guard lock(g_lock);
    handle = g_instances.Add(instance.get());
  }
  if (handle == 0) {
    WinDestroyWindow(window);
    return fail(HMERR_NO_WINDOW);
  }
  instance.release();
  WinSetWindowULong(window, QWL_USER, handle);
  SetHelpKeyHandler(HelpKey);
  return window;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  if (InstanceOf(hwndHelpInstance) == nullptr) {
    FailCall("help", PMERR_INVALID_HWND, "WinDestroyHelpInstance", "not a help instance",
             hwndHelpInstance.value);
    return FALSE;
  }
  WinDestroyWindow(hwndHelpInstance);
  return TRUE;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  if (!WinIsWindow(NULLHANDLE, hwndApp)) {
    FailCall("help", PMERR_INVALID_HWND, "WinAssociateHelpInstance", "no such window",
             hwndApp.value);
    return FALSE;
  }
  if (!hwndHelpInstance) {
    std::lock_guard lock(g_lock);
    g_associations.erase(hwndApp.value);
    return TRUE;
  }
  if (InstanceOf(hwndHelpInstance) == nullptr) {
    FailCall("help", PMERR_INVALID_HWND, "WinAssociateHelpInstance", "not a help instance",
             hwndHelpInstance.value);
    return FALSE;
  }
  std::uint32_t handle = WinQueryWindowULong(hwndHelpInstance, QWL_USER);
  std::lock_guard lock(g_lock);
  g_associations[hwndApp.value] = handle;
  return TRUE;
}

namespace pmhost {

HelpViewerState QueryHelpViewer(HWND hwndHelpInstance) {
  Instance* instance = InstanceOf(hwndHelpInstance);
  if (instance == nullptr || !WinIsWindow(NULLHANDLE, instance->viewer)) return {};
  return QueryViewer(instance->viewer);
}

bool FindHelpLink(HWND viewer, USHORT target, POINTL* where) {
  return FindViewerLink(viewer, target, where);
}

}  // namespace pmhost
