#include "wps/settings_pages.h"

#include <cstring>

#include "controls/controls.h"
#include "controls/dialog_template.h"
#include "wps/launchpad_instance.h"

namespace pmhost {
namespace {

constexpr ULONG kStatic = 5, kButton = 3, kEntry = 6;

// The items are placed in an 80 units high page, 8 units below its top; the notebook makes the
// page as tall as its page area, and the items keep their distance from the top
// (KeepItemsAtTheTop), where people look for them first.
DialogTemplate LaunchPadPage() {
  DialogTemplate t;
  t.frame = VisibleDialogItem(1, kLaunchPadPageId, FS_NOBYTEALIGN, 0, 0, 180, 80, "LaunchPad");
  t.items = {
      VisibleDialogItem(kStatic, 302, SS_GROUPBOX, 10, 36, 160, 36, "LaunchPad"),
      VisibleDialogItem(kButton, kFloatCheckBoxId, BS_AUTOCHECKBOX | WS_TABSTOP, 20, 46, 140, 10,
                        "~Float above other windows"),
  };
  return t;
}

DialogTemplate GeneralPage() {
  DialogTemplate t;
  t.frame = VisibleDialogItem(1, kGeneralPageId, FS_NOBYTEALIGN, 0, 0, 180, 80, "General");
  t.items = {
      VisibleDialogItem(kStatic, 401, SS_TEXT | DT_LEFT | DT_VCENTER, 10, 64, 30, 8, "~Title"),
      VisibleDialogItem(kEntry, kTitleFieldId, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 42, 64, 128,
                        8, ""),
  };
  return t;
}

// Window origins are at the lower left, so a page that grows by some pels moves its items up by
// as many, and they stay where they were seen from the top. The size a page is made with comes
// before its items, and moves nothing.
void KeepItemsAtTheTop(HWND page, MPARAM oldSize, MPARAM newSize) {
  LONG oldHeight = SHORT2FROMMP(oldSize), grown = SHORT2FROMMP(newSize) - oldHeight;
  if (oldHeight <= 0 || grown == 0) return;
  for (HWND item = WinQueryWindow(page, QW_TOP); item; item = WinQueryWindow(item, QW_NEXT)) {
    SWP swp;
    WinQueryWindowPos(item, &swp);
    WinSetWindowPos(item, NULLHANDLE, swp.x, swp.y + grown, 0, 0, SWP_MOVE);
  }
}

LaunchPadInstance* PadOf(HWND page) {
  return static_cast<LaunchPadInstance*>(WinQueryWindowPtr(page, QWL_USER));
}

MRESULT LaunchPadPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) KeepItemsAtTheTop(hwnd, mp1, mp2);
  if (msg == WM_INITDLG) {
    auto* pad = static_cast<LaunchPadInstance*>(PVOIDFROMMP(mp2));
    WinSetWindowPtr(hwnd, QWL_USER, pad);
    WinSendDlgItemMsg(hwnd, kFloatCheckBoxId, BM_SETCHECK, pad->floating ? 1 : 0, 0);
    return 0;
  }
  if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == kFloatCheckBoxId) {
    LaunchPadInstance* pad = PadOf(hwnd);
    pad->floating = WinSendDlgItemMsg(hwnd, kFloatCheckBoxId, BM_QUERYCHECK, 0, 0) != 0;
    if (pad->pad) SetTopLevelAbove(pad->pad, pad->floating != FALSE);
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT GeneralPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) KeepItemsAtTheTop(hwnd, mp1, mp2);
  if (msg == WM_INITDLG) {
    auto* pad = static_cast<LaunchPadInstance*>(PVOIDFROMMP(mp2));
    WinSetWindowPtr(hwnd, QWL_USER, pad);
    WinSendDlgItemMsg(hwnd, kTitleFieldId, EM_SETTEXTLIMIT, kLaunchPadTitleSize - 1, 0);
    WinSetDlgItemText(hwnd, kTitleFieldId, pad->title);
    return 0;
  }
  if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == kTitleFieldId && SHORT2FROMMP(mp1) == EN_CHANGE) {
    LaunchPadInstance* pad = PadOf(hwnd);
    WinQueryDlgItemText(hwnd, kTitleFieldId, sizeof pad->title, pad->title);
    if (pad->pad) WinSetWindowText(pad->pad, pad->title);
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

BOOL AddPage(HWND notebook, const DialogTemplate& tmpl, PFNWP proc, LaunchPadInstance* pad,
             const char* tab) {
  MRESULT pageId =
      WinSendMsg(notebook, BKM_INSERTPAGE, 0,
                 MPFROM2SHORT(static_cast<SHORT>(BKA_MAJOR | BKA_AUTOPAGESIZE), BKA_LAST));
  if (!pageId) return FALSE;
  // An object that is no LaunchPad has none of these settings: its pages stay empty.
  HWND page = pad ? CreateDialogFromTemplate(notebook, notebook, proc, tmpl, pad) : NULLHANDLE;
  WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, pageId, MPFROMHWND(page));
  WinSendMsg(notebook, BKM_SETTABTEXT, pageId, MPFROMP(tab));
  return TRUE;
}

}  // namespace

BOOL AddLaunchPadSettingsPages(WPObject* object, HWND hwndNotebook) {
  if (!hwndNotebook) return FALSE;
  LaunchPadInstance* pad = AsLaunchPad(object);
  return AddPage(hwndNotebook, LaunchPadPage(), LaunchPadPageProc, pad, "~LaunchPad") &&
         AddPage(hwndNotebook, GeneralPage(), GeneralPageProc, pad, "~General");
}

}  // namespace pmhost
