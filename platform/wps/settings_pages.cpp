#include "wps/settings_pages.h"

#include "pm/win.h"

namespace pmhost {
namespace {

constexpr const char* kPageWindowClass = "WPSettingsPage";

// The pages carry no settings of their own yet: an empty window fills the page.
MRESULT PageWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL AddPage(HWND hwndNotebook, const char* tabText) {
  MRESULT pageId =
      WinSendMsg(hwndNotebook, kNotebookInsertPage, 0,
                 MPFROM2SHORT(static_cast<SHORT>(kPageMajorTab), static_cast<SHORT>(kPageLast)));
  if (!pageId) return FALSE;
  WinRegisterClass(WinQueryAnchorBlock(hwndNotebook), kPageWindowClass, PageWindowProc, 0, 0);
  HWND page = WinCreateWindow(hwndNotebook, kPageWindowClass, "", 0, 0, 0, 0, 0, hwndNotebook,
                              HWND_TOP, 0, nullptr, nullptr);
  WinSendMsg(hwndNotebook, kNotebookSetPageWindow, pageId, MPFROMHWND(page));
  WinSendMsg(hwndNotebook, kNotebookSetTabText, pageId, MPFROMP(tabText));
  return TRUE;
}

}  // namespace

BOOL AddLaunchPadSettingsPages(HWND hwndNotebook) {
  if (!hwndNotebook) return FALSE;
  return AddPage(hwndNotebook, "~LaunchPad") && AddPage(hwndNotebook, "~General");
}

}  // namespace pmhost
