// Presentation parameters: a window's own bytes under an id (font, colours), which its procedure
// reads when it paints. Any thread may set them; the owner hears of it by a posted message.
#include <algorithm>
#include <cstring>

#include "pm/window_manager.h"

using namespace pmhost;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam) {
  Notices notices;
  {
    WindowScope w(hwnd, "WinSetPresParam");
    if (!w) return FALSE;
    if (pbParam == nullptr && cbParam > 0) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(pbParam);
    w->presParams[id].assign(bytes, bytes + cbParam);
    if (IsVisibleLocked(w.get())) InvalidateLocked(w.get(), {0, 0, w->cx, w->cy}, true);
    notices.AddLocked(w.get(), WM_PRESPARAMCHANGED, id, 0);
  }
  notices.Deliver();
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id, ULONG cbBuf, void* pbBuf) {
  WindowScope w(hwnd, "WinQueryPresParam");
  if (!w) return 0;
  auto it = w->presParams.find(id);
  if (it == w->presParams.end()) return 0;
  ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(it->second.size()));
  if (n > 0 && pbBuf != nullptr) std::memcpy(pbBuf, it->second.data(), n);
  return pbBuf != nullptr ? n : 0;
}
