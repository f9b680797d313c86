// Calls of the shell's methods through the receiver's method table, so that the most derived
// override answers. A method that the receiver's class lacks answers FALSE or nothing.
#include "som/som.h"
#include "wps/wps.h"

namespace {

template <class Fn>
Fn Resolve(const SOMObject* self, somMToken token) {
  if (!self) return nullptr;
  return reinterpret_cast<Fn>(somResolveByToken(self->classObject, token));
}

// Class methods are answered by the class object's metaclass; a metaclass passed itself answers
// from its own table.
template <class Fn>
Fn ResolveClassMethod(const SOMClass* cls, somMToken token) {
  if (!cls) return nullptr;
  if (somMethodPtr own = somResolveByToken(cls, token)) return reinterpret_cast<Fn>(own);
  return reinterpret_cast<Fn>(somResolveByToken(somGetMetaclass(cls), token));
}

}  // namespace

BOOL _wpAddSettingsPages(WPObject* self, HWND hwndNotebook) {
  auto fn = Resolve<wpAddSettingsPagesFn>(self, WPObjectClassData.wpAddSettingsPages);
  return fn ? fn(self, hwndNotebook) : FALSE;
}

BOOL _wpSetDrawerHWND(WPLaunchPad* self, ULONG drawer, HWND hwndDrawer) {
  auto fn = Resolve<wpSetDrawerHWNDFn>(self, WPLaunchPadClassData.wpSetDrawerHWND);
  return fn ? fn(self, drawer, hwndDrawer) : FALSE;
}

BOOL _wpRefreshDrawer(WPLaunchPad* self, ULONG drawer) {
  auto fn = Resolve<wpRefreshDrawerFn>(self, WPLaunchPadClassData.wpRefreshDrawer);
  return fn ? fn(self, drawer) : FALSE;
}

HWND _wpQueryDrawerHWND(WPLaunchPad* self, ULONG drawer) {
  auto fn = Resolve<wpQueryDrawerHWNDFn>(self, WPLaunchPadClassData.wpQueryDrawerHWND);
  return fn ? fn(self, drawer) : NULLHANDLE;
}

ULONG _wpclsQueryStyle(M_WPObject* self) {
  auto fn = ResolveClassMethod<wpclsQueryStyleFn>(self, M_WPObjectClassData.wpclsQueryStyle);
  return fn ? fn(self) : 0;
}

PCSZ _wpclsQueryTitle(M_WPObject* self) {
  auto fn = ResolveClassMethod<wpclsQueryTitleFn>(self, M_WPObjectClassData.wpclsQueryTitle);
  return fn ? fn(self) : nullptr;
}
