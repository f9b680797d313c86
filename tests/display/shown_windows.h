// The top-level windows that an X server shows, read straight from the server by a test's own
// connection: a test waits for the window it needs (the pad's menu, a notebook under its new
// title) before it clicks into it, since a click that the server handles before the window is
// mapped goes to whatever lies below.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "testclass/wait_until.h"

// A test's own connection to the server, closed at the end of its scope. Windows may go while
// the test reads them, so X's errors are not fatal on it.
class XConnection {
 public:
  // A busy server may refuse a connection for a moment: asked again until the deadline.
  explicit XConnection(const std::string& display) {
    testing_wait::WaitUntil([&] { return (x_ = XOpenDisplay(display.c_str())) != nullptr; });
    if (x_ == nullptr) std::fprintf(stderr, "cannot connect to the X server %s\n", display.c_str());
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  ~XConnection() {
    if (x_ != nullptr) XCloseDisplay(x_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ::Display* get() const { return x_; }

 private:
  ::Display* x_ = nullptr;
};

struct ShownWindow {
  ::Window id = 0;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;  // X pixels, rows from the top
};

// The mapped children of the root window, bottom to top. A window may go while it is being
// read; it is then left out (the caller's error handler must let BadWindow pass).
inline std::vector<ShownWindow> ShownTopLevels(::Display* x) {
  std::vector<ShownWindow> shown;
  if (x == nullptr) return shown;
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  XSync(x, False);
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
    ShownWindow w{children[i], "", a.x, a.y, a.width, a.height};
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name != nullptr) {
      w.title = name;
      XFree(name);
    }
    shown.push_back(w);
  }
  if (children != nullptr) XFree(children);
  return shown;
}

// The first shown top-level window that `matches`, once there is one; an empty record when
// none comes before the deadline.
inline ShownWindow WaitForShown(::Display* x,
                                const std::function<bool(const ShownWindow&)>& matches) {
  ShownWindow found;
  testing_wait::WaitUntil([&] {
    for (const ShownWindow& w : ShownTopLevels(x)) {
      if (matches(w)) {
        found = w;
        return true;
      }
    }
    return false;
  });
  return found;
}

// Clicks (by `click`) until a window that `matches` is shown, as a person clicks again when a
// menu does not open; each click is given some seconds, all of them the common deadline.
inline ShownWindow ClickUntilShown(::Display* x, const std::function<void()>& click,
                                   const std::function<bool(const ShownWindow&)>& matches) {
  ShownWindow found;
  testing_wait::WaitUntil([&] {
    click();
    return testing_wait::WaitUntil(
        [&] {
          for (const ShownWindow& w : ShownTopLevels(x)) {
            if (matches(w)) {
              found = w;
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(5));
  });
  return found;
}

inline ShownWindow WaitForTitle(::Display* x, const std::string& title) {
  return WaitForShown(x, [&](const ShownWindow& w) { return w.title == title; });
}

// Whether no shown top-level window matches any more, waiting for it to go.
inline bool WaitUntilNoneShown(::Display* x,
                               const std::function<bool(const ShownWindow&)>& matches) {
  return testing_wait::WaitUntil([&] {
    for (const ShownWindow& w : ShownTopLevels(x)) {
      if (matches(w)) return false;
    }
    return true;
  });
}
