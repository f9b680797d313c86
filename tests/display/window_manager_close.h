// The close request that a window manager sends when the user closes a window from its title
// bar: WM_PROTOCOLS with WM_DELETE_WINDOW.
#pragma once

#include <X11/Xlib.h>

inline void SendWindowManagerClose(::Display* x, ::Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  XSendEvent(x, w, False, NoEventMask, &e);
  XFlush(x);
}
