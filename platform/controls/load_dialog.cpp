// WinLoadDlg: a dialog from a template among a module's resources. The template is read whole
// and checked before any window exists, so a damaged one leaves nothing behind.
#include "controls/controls.h"
#include "controls/dialog_template.h"
#include "kernel/doscalls.h"
#include "trace.h"

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  ULONG size = 0;
  PVOID bytes = nullptr;
  if (DosQueryResourceSize(hmod, RT_DIALOG, idDlg, &size) != NO_ERROR ||
      DosGetResource(hmod, RT_DIALOG, idDlg, &bytes) != NO_ERROR) {
    pmhost::Trace("controls", "WinLoadDlg: module 0x%08x has no dialog %u", hmod.value, idDlg);
    return NULLHANDLE;
  }
  pmhost::DialogTemplate tmpl;
  std::string reason;
  bool sound = pmhost::ReadDialogTemplate(static_cast<const BYTE*>(bytes), size, &tmpl, &reason);
  DosFreeResource(bytes);
  if (!sound) {
    pmhost::Trace("controls", "WinLoadDlg: dialog %u refused: %s", idDlg, reason.c_str());
    return NULLHANDLE;
  }
  return pmhost::CreateDialogFromTemplate(hwndParent, hwndOwner, pfnDlgProc, tmpl, pCreateParams);
}
