// What window managers, task bars and pagers read from a top-level window: who it belongs to
// (class, process, machine), what kind of window it is, and its icon.
#pragma once

#include <X11/Xlib.h>

namespace pmhost {

// WM_CLASS ("pmshell", "Pmshell"), _NET_WM_PID and WM_CLIENT_MACHINE; set once, before mapping.
void SetWindowIdentity(::Display* display, ::Window window);

// A panel window (the LaunchPad, its drawer and menu) is a dock on every desktop, above the
// others and left out of the task bar and the pager; any other window is a normal one with our
// icon. Called before mapping and again whenever the kind changes.
void SetWindowKind(::Display* display, ::Window window, bool panel);

// Keeps the window above the others, or lets it go, leaving its other states as they are.
void SetWindowAbove(::Display* display, ::Window window, bool above);

// The icon of decorated windows, drawn by the program itself (x11_icon.cpp).
void SetWindowIcon(::Display* display, ::Window window);

}  // namespace pmhost
