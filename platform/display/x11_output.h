// The x11 display's connection and its windows: opening the server, one X window per top-level
// window, and putting a surface's dirty area on the screen with XShm (or XPutImage where the
// server has no shared memory), enlarged by the integer scale. Used by one thread at a time.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "display/display_driver.h"
#include "display/surface.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct X11Window {
  ::Window xid = 0;
  XImage* image = nullptr;  // the window's pels at the scale, in shared memory when shm is set
  XShmSegmentInfo shm{};
  bool shmAttached = false;
  bool shmPutPending = false;  // the server may still be reading `image`
  int width = 0;               // image size in screen pixels
  int height = 0;
};

class X11Output {
 public:
  // Null when the server in `displayName` (null: $DISPLAY) cannot be reached. A scale of 0
  // follows the server's Xft.dpi.
  static std::unique_ptr<X11Output> Open(const char* displayName, int scale, std::string* error);
  ~X11Output();

  ::Display* display() const { return display_; }
  int scale() const { return scale_; }
  bool usesShm() const { return useShm_; }
  LONG ScreenWidth() const;  // in pels, the screen's pixels divided by the scale
  LONG ScreenHeight() const;

  // A new X window of `place`'s size, not yet mapped; decorated unless told otherwise.
  X11Window* CreateWindow(const TopLevelPlace& place, const std::string& title);
  void DestroyWindow(X11Window* w);
  // Moves and sizes the window and maps or unmaps it; true when it is mapped (shown).
  bool Place(X11Window* w, const TopLevelPlace& place);
  void SetTitle(X11Window* w, const std::string& title);
  // Undecorated windows stay above others (the LaunchPad and its drawer).
  void SetUndecorated(X11Window* w, bool undecorated);
  void SetAbove(X11Window* w, bool above);

  // Copies the surface's dirty area (or all of it when `all`) into the window's image, clears
  // the dirty bounds and queues the area for the server; the caller flushes the connection once
  // after all its puts. Takes only the surface's lock. False when there was nothing to send.
  bool Flush(X11Window* w, Surface* surface, bool all);
  // Waits until the server has handled every request.
  void Sync() { XSync(display_, False); }

  // Whether a client message is the window manager's request to close a window.
  bool IsCloseRequest(const XClientMessageEvent& message) const {
    return message.message_type == wmProtocols_ && message.format == 32 &&
           static_cast<Atom>(message.data.l[0]) == wmDeleteWindow_;
  }

  // The server went away (it ended, or the session did). Noticed by the display thread from the
  // socket, or by Xlib on a failed read or write; from then on the connection's descriptor
  // points at /dev/null, so nothing writes into the dead socket. No thread may call X after
  // it: a loss met by Xlib leaves its display lock held for the thread that met it, and any
  // other thread's call would wait for ever.
  bool lost() const { return lost_.load(std::memory_order_acquire); }
  void MarkLost();
  // Called (from any thread, inside Xlib) when Xlib finds the connection broken. Must only
  // note it: the caller may hold any lock.
  void SetLostCallback(std::function<void()> callback) { onLost_ = std::move(callback); }

 private:
  X11Output() = default;
  bool EnsureImage(X11Window* w, int width, int height);
  void FreeImage(X11Window* w);

  ::Display* display_ = nullptr;
  int screen_ = 0;
  int scale_ = 1;
  bool useShm_ = false;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  Atom wmDeleteWindow_ = 0;
  Atom wmProtocols_ = 0;
  std::atomic<bool> lost_{false};
  std::function<void()> onLost_;
};

}  // namespace pmhost

PMHOST_API_END
