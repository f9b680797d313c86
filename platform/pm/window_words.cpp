// Window words: QWL_USER on every window, and the class's own bytes at 4-byte indices.
#include "pm/window_manager.h"

namespace pmhost {
namespace {

// The four bytes from the index must fit in the class's data: with cbWindowData 12, index 8 passes
// and 9 does not. Negative indices are stopped before the cast, after which adding 4 could wrap
// round.
bool ValidWordIndex(const Window* w, LONG index) {
  return index == QWL_USER ||
         (index > 0 && static_cast<ULONG>(index) + 4 <= w->windowClass->cbWindowData);
}

BOOL SetWord(HWND hwnd, LONG index, std::uintptr_t value, const char* call) {
  WindowScope w(hwnd, call);
  if (!w) return FALSE;
  if (!ValidWordIndex(w.get(), index)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  // Words are kept in a map by index, not as raw bytes, so a pointer wider than four bytes does
  // not spill into the next index.
  w->words[index] = value;
  return TRUE;
}

// An index that was never set reads as 0, the same as a missing window.
std::uintptr_t QueryWord(HWND hwnd, LONG index, const char* call) {
  WindowScope w(hwnd, call);
  if (!w) return 0;
  auto it = w->words.find(index);
  return it != w->words.end() ? it->second : 0;
}

}  // namespace
}  // namespace pmhost

using namespace pmhost;

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
  return SetWord(hwnd, index, value, "WinSetWindowULong");
}
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  return static_cast<ULONG>(QueryWord(hwnd, index, "WinQueryWindowULong"));
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p) {
  return SetWord(hwnd, index, reinterpret_cast<std::uintptr_t>(p), "WinSetWindowPtr");
}
void* WinQueryWindowPtr(HWND hwnd, LONG index) {
  return reinterpret_cast<void*>(QueryWord(hwnd, index, "WinQueryWindowPtr"));
}
