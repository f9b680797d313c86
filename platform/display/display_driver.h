// What the window manager asks of a display: show, move and hide top-level windows and put
// their surfaces on the screen. A driver only takes surface locks and never calls into the
// window manager, except through the input sink below, which only queues messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/surface.h"
#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

// Where a driver delivers what the user does. The window manager implements it; every call only
// queues messages and never waits for a window's owner thread.
struct InputSink {
  virtual ~InputSink() = default;
  // A press or release of button 1 or 2 at (x, y) in the top-level window's pels, lower-left
  // origin, at `timeMs` on the driver's millisecond clock.
  virtual void Button(HWND topLevel, int button, bool down, LONG x, LONG y, ULONG timeMs) = 0;
  virtual void Close(HWND topLevel) = 0;
  // A key pressed while the top-level window has the keyboard: KC_* flags, the character as
  // UTF-8 packed as in MPFROMCHAR (0 when none), the virtual key (VK_*, 0 when none).
  virtual void Key(HWND topLevel, USHORT kcFlags, ULONG utf8, USHORT vk, ULONG timeMs) = 0;
  // The top-level window gained or lost the keyboard focus of the display.
  virtual void Focus(HWND topLevel, bool gained) = 0;
  // The pointer moved to (x, y) in desktop pels while a button is held, at `timeMs`.
  virtual void Motion(LONG x, LONG y, ULONG timeMs) { (void)x, (void)y, (void)timeMs; }
  // The display went away (its server ended): every thread with windows is asked to end.
  virtual void DisplayLost() {}
};

// Position of a top-level window in desktop pels (lower-left origin, y up).
struct TopLevelPlace {
  LONG x = 0;
  LONG y = 0;
  LONG cx = 0;
  LONG cy = 0;
  bool visible = false;
};

class DisplayDriver {
 public:
  virtual ~DisplayDriver() = default;

  virtual void AddTopLevel(HWND window, std::shared_ptr<Surface> surface,
                           const TopLevelPlace& place, const std::string& title) = 0;
  virtual void RemoveTopLevel(HWND window) = 0;
  // The surface may have been replaced (created late or resized).
  virtual void PlaceTopLevel(HWND window, std::shared_ptr<Surface> surface,
                             const TopLevelPlace& place) = 0;
  virtual void SetTitle(HWND window, const std::string& title) = 0;
  virtual void SetUndecorated(HWND window, bool undecorated) = 0;
  // Whether the window stays above ordinary windows; nothing to do without a screen.
  virtual void SetAbove(HWND, bool) {}
  // The surface has dirty bounds to show; a driver may flush now or soon.
  virtual void SurfaceChanged(HWND window) = 0;
  // Returns once everything asked of the display so far is on the screen.
  virtual void Settle() {}
  // The clipboard's text (see SetClipboardText in pm/win.h); headless keeps it in the process.
  virtual bool SetClipboardText(const std::string& utf8) {
    clipboard_ = utf8;
    return true;
  }
  virtual std::string ClipboardText() { return clipboard_; }
  // The monitors' areas in desktop pels, the primary one first; without monitors of its own a
  // display is one monitor as large as the screen.
  virtual std::vector<RECTL> Monitors() { return {RECTL{0, 0, ScreenWidth(), ScreenHeight()}}; }
  virtual LONG ScreenWidth() const = 0;
  virtual LONG ScreenHeight() const = 0;

 private:
  std::string clipboard_;
};

// Input comes from tests through display/headless_display.h.
std::unique_ptr<DisplayDriver> CreateHeadlessDisplay(InputSink* sink);
// Null when the X server cannot be reached; *error says why.
std::unique_ptr<DisplayDriver> CreateX11Display(InputSink* sink, std::string* error);
// Null when the compositor cannot be reached or offers no layer shell; *error says why.
std::unique_ptr<DisplayDriver> CreateWaylandDisplay(InputSink* sink, std::string* error);

}  // namespace pmhost

PMHOST_API_END
