// The Help Manager of the host platform: help instances that show panels of a help library (a
// file in our help format, docs/help-format.md) in a viewer window, and F1 in the windows
// associated with them. A help instance is a window: HM_DISPLAY_HELP is sent to it with
// WinSendMsg like any message, and it runs on the thread that created it, as its viewer does.
#pragma once

#include <cstdint>

#include "os2def.h"
#include "pm/win.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

// The initialisation record of WinCreateHelpInstance. Its fields are those of the platform's
// record; pointers are 64-bit here, so the record is 64 bytes instead of the platform's 44.
// `cb` must be either: 44, the size a caller written for the platform gives, or
// sizeof(HELPINIT).
struct HELPINIT {
  ULONG cb = 0;
  ULONG ulReturnCode = 0;  // set by WinCreateHelpInstance: 0 or an HMERR_* code
  PCSZ pszTutorialName = nullptr;
  // The help table: HELPTABLEFROMID(id), a resource of hmodHelpTableModule. In-memory tables are
  // not supported.
  std::uintptr_t phtHelpTable = 0;
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable = 0;
  ULONG idActionBar = 0;
  PCSZ pszHelpWindowTitle = nullptr;
  ULONG fShowPanelId = 0;  // CMIC_HIDE_PANEL_ID or CMIC_SHOW_PANEL_ID
  PCSZ pszHelpLibraryName = nullptr;
};

inline constexpr ULONG HELPINIT_PLATFORM_SIZE = 44;

// A help table given as a resource id: 0xFFFF in the high half, the id in the low half.
constexpr std::uintptr_t HELPTABLEFROMID(USHORT id) {
  return 0xFFFF0000u | id;
}

inline constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
inline constexpr ULONG CMIC_SHOW_PANEL_ID = 1;

// HM_DISPLAY_HELP: mp1 = the panel number, mp2 = HM_RESOURCEID. Returns 0 when the panel is
// shown, else an HMERR_* code.
inline constexpr ULONG HM_DISPLAY_HELP = 0x0222;
inline constexpr MPARAM HM_RESOURCEID = 0;

// Return codes of the Help Manager (our own numbering).
inline constexpr ULONG HMERR_INVALID_INIT_SIZE = 0x1001;      // cb is neither accepted size
inline constexpr ULONG HMERR_HELPTABLE_UNDEFINE = 0x1002;     // no usable help table
inline constexpr ULONG HMERR_INVALID_LIB_NAME = 0x1003;       // no help library named
inline constexpr ULONG HMERR_OPEN_LIB_FILE = 0x2001;          // the help library cannot be opened
inline constexpr ULONG HMERR_READ_LIB_FILE = 0x2002;          // ... cannot be read
inline constexpr ULONG HMERR_INVALID_LIB_FILE = 0x2003;       // ... is damaged
inline constexpr ULONG HMERR_PANEL_NOT_FOUND = 0x2004;        // HM_DISPLAY_HELP: no such panel
inline constexpr ULONG HMERR_INVALID_HELP_INSTANCE = 0x2005;  // not a help instance
inline constexpr ULONG HMERR_NO_WINDOW = 0x2006;  // no window (the thread has no message queue)

// Null on failure, with phinitHMInitStructure->ulReturnCode saying why. The help library's
// name without a directory is looked up in the current drive and directory.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* phinitHMInitStructure);
// Destroys the instance, its viewer and its associations.
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// Associates the instance with a window (and so its descendants and owned windows); a null
// instance ends the window's association.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);

PMHOST_API_END
