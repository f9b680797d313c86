/*
 * Writes the properties that window managers read from a top-level window, and asks the window
 * manager for state changes by client message. Nothing is kept between calls: atoms are looked up
 * each time, and the state list lives on the window itself. SetWindowKind replaces or deletes that
 * whole list, whereas SetWindowAbove reads it back and edits one entry. An earlier SetWindowAbove
 * therefore doesn't outlast a change of kind.
 */
#include "display/x11_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace pmhost {
namespace {

// Added for a panel and taken away again for a normal window, so one list serves both directions.
constexpr const char* kPanelStates[] = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                                        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;

// Five longs in the property's order. Xlib takes format 32 data as an array of long, even where
// long has 64 bits, so the fields must not become 32-bit types.
struct MotifWmHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};

Atom Intern(::Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

void SetAtoms(::Display* display, ::Window window, const char* property,
              const std::vector<Atom>& atoms) {
  XChangeProperty(display, window, Intern(display, property), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

// A mapped window changes its state through the window manager; before mapping, the property
// alone counts. Both are sent, as a window manager expects.
void RequestState(::Display* display, ::Window window, bool add, Atom state) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern(display, "_NET_WM_STATE");
  e.xclient.format = 32;
  // 1 adds the state and 0 removes it; l[2] stays 0, so each message carries a single state.
  e.xclient.data.l[0] = add ? 1 : 0;
  e.xclient.data.l[1] = static_cast<long>(state);
  e.xclient.data.l[3] = 1;  // from an application
  // Goes to the root window, where the window manager listens with these masks; e.xclient.window
  // tells it which window is meant.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

void SetWindowIdentity(::Display* display, ::Window window) {
  XClassHint hint;
  char name[] = "pmshell";
  char className[] = "Pmshell";
  hint.res_name = name;
  hint.res_class = className;
  XSetClassHint(display, window, &hint);

  // Must be a long, not pid_t: Xlib reads a whole long for each format 32 item.
  long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);

  // The zeroed extra byte keeps the name terminated even if gethostname cuts it short.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char* hosts[] = {host};
    XTextProperty text;
    if (XStringListToTextProperty(hosts, 1, &text) != 0) {
      XSetWMClientMachine(display, window, &text);
      XFree(text.value);
    }
  }
}

void SetWindowKind(::Display* display, ::Window window, bool panel) {
  Atom motif = Intern(display, "_MOTIF_WM_HINTS");
  MotifWmHints hints{2, 0, panel ? 0ul : 1ul, 0, 0};  // flags: the decorations are given
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
  SetAtoms(display, window, "_NET_WM_WINDOW_TYPE",
           {Intern(display, panel ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL")});

  Atom desktop = Intern(display, "_NET_WM_DESKTOP");
  std::vector<Atom> states;
  for (const char* name : kPanelStates) states.push_back(Intern(display, name));
  if (panel) {
    SetAtoms(display, window, "_NET_WM_STATE", states);
    unsigned long all = kAllDesktops;
    XChangeProperty(display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&all), 1);
  } else {
    // Drops the whole state list, including states that kPanelStates doesn't name.
    XDeleteProperty(display, window, Intern(display, "_NET_WM_STATE"));
    XDeleteProperty(display, window, desktop);
    SetWindowIcon(display, window);
  }
  for (Atom state : states) RequestState(display, window, panel, state);
}

void SetWindowAbove(::Display* display, ::Window window, bool above) {
  const Atom state = Intern(display, "_NET_WM_STATE");
  const Atom aboveAtom = Intern(display, "_NET_WM_STATE_ABOVE");
  std::vector<Atom> states;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A window without the property also gives Success, but with type None, so the list starts
  // empty.
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        // Leaving out the old entry prevents a duplicate: {STICKY, ABOVE} becomes {STICKY}, and
        // ABOVE is appended again only when wanted.
        if (atoms[i] != aboveAtom) states.push_back(atoms[i]);
      }
    }
    XFree(data);
  }
  if (above) states.push_back(aboveAtom);
  SetAtoms(display, window, "_NET_WM_STATE", states);
  RequestState(display, window, above, aboveAtom);
}

}  // namespace pmhost
