// The window manager's shared state: the window tree, classes, message queues and the display.
// One mutex (`Wm().lock`) guards the tree. It is never held while a window procedure runs, while
// a surface lock is awaited or while a display driver is called.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/display_driver.h"
#include "display/surface.h"
#include "handle_table.h"
#include "last_error.h"
#include "pm/win.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct MessageQueue;

// A message sent to a window of another thread, waiting for its reply. The sender waits on
// `waitLock`/`wake`: its own queue's when it has one, so that it keeps handling messages sent to
// it meanwhile.
struct SentMessage {
  HWND hwnd;
  ULONG msg = 0;
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  MRESULT result = 0;
  bool done = false;
  std::mutex* waitLock = nullptr;
  std::condition_variable* wake = nullptr;
};

struct MessageQueue {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<QMSG> posted;
  std::uint64_t postCount = 0;  // every message ever posted, so a filtered wait sees new ones
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  bool woken = false;  // something changed that WinGetMsg should look at (a paint, say)
  bool closed = false;
  std::thread::id thread;
  HMQ handle;
  HAB hab;

  // Queues a posted message and wakes the thread; false once the queue is destroyed.
  bool Post(const QMSG& qmsg);
  void Wake();
};

struct WindowClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWindowData = 0;
};

struct Window {
  HWND self;
  Window* parent = nullptr;  // null for a top-level window (parent HWND_DESKTOP)
  HWND owner;
  std::vector<Window*> children;  // bottom to top
  ULONG id = 0;
  const WindowClass* windowClass = nullptr;
  PFNWP proc = nullptr;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  std::string text;
  std::map<LONG, std::uintptr_t> words;
  std::map<ULONG, std::vector<BYTE>> presParams;
  std::shared_ptr<MessageQueue> queue;
  RECTL update{};            // the update region's bounds, window pels; empty: xLeft >= xRight
  unsigned paintSerial = 0;  // counts WinBeginPaint calls, to see whether a paint validated
  std::shared_ptr<Surface> surface;  // top-level windows only
  HWND lastFocus;  // top-level windows: the focus window inside it when the display took it away
  bool destroying = false;
};

struct WindowManagerState {
  std::mutex lock;
  HandleTable<Window*> windows{HandleKind::kWindow};
  HandleTable<MessageQueue*> queues{HandleKind::kQueue};
  std::map<std::string, WindowClass> classes;
  std::vector<Window*> topLevels;  // bottom to top
  HWND focus;
  std::unique_ptr<DisplayDriver> display;
  DisplayKind displayKind = DisplayKind::kHeadless;
};

WindowManagerState& Wm();

// The display in force; the headless one when none was chosen. Caller holds Wm().lock.
DisplayDriver& DisplayLocked();
// The driver, for calls made without Wm().lock; drivers live until the process ends.
DisplayDriver& Display();

// Lookups; the caller holds Wm().lock.
Window* FindWindowLocked(HWND hwnd);
// The window, or null after recording PMERR_INVALID_HWND for `call` (traced as "pm").
Window* CheckWindowLocked(HWND hwnd, const char* call);

// The top of a Win* entry point on a window: checks the handle and takes Wm().lock, so that
// the entry point fails quietly in one line:
//   WindowScope w(hwnd, "WinSetWindowText");
//   if (!w) return FALSE;
// A bad handle leaves PMERR_INVALID_HWND as the thread's last error.
class WindowScope {
 public:
  WindowScope(HWND hwnd, const char* call)
      : guard_(Wm().lock), window_(CheckWindowLocked(hwnd, call)) {}
  explicit operator bool() const { return window_ != nullptr; }
  Window* operator->() const { return window_; }
  Window* get() const { return window_; }
  // Lets the lock go before a window procedure runs or the display is called; the window may
  // be gone after that.
  void Release() {
    window_ = nullptr;
    guard_.unlock();
  }

 private:
  std::unique_lock<std::mutex> guard_;
  Window* window_;
};

// The messages that tell windows what a call changed (WM_SIZE, WM_MOVE, WM_SHOW, WM_ENABLE,
// WM_SETFOCUS, WM_PRESPARAMCHANGED). Gathered under Wm().lock, delivered after it: sent at once
// to a window of the calling thread, posted to any other window's owner, so that no call waits
// for another thread's windows.
class Notices {
 public:
  void AddLocked(const Window* w, ULONG msg, MPARAM mp1, MPARAM mp2);
  // Call without Wm().lock.
  void Deliver();
  // Posts every notice, also to the calling thread; safe under Wm().lock (input from a display
  // is always asynchronous, even when a test injects it on a window's own thread).
  void Post();

 private:
  struct Notice {
    HWND hwnd;
    std::shared_ptr<MessageQueue> queue;
    ULONG msg;
    MPARAM mp1, mp2;
  };
  std::vector<Notice> notices_;
};

// Moves the focus to `w` (null: no window has it), with WM_SETFOCUS to the window that loses it
// and then to the one that gains it. Caller holds Wm().lock.
void SetFocusLocked(Window* w, Notices& notices);
bool IsEnabledLocked(const Window* w);  // the window and all its ancestors are enabled
MessageQueue* CurrentQueue();           // the calling thread's queue, or null
std::shared_ptr<MessageQueue> CurrentQueueShared();
bool IsVisibleLocked(const Window* w);  // the window and all its ancestors are visible
Window* TopLevelOf(Window* w);
// The window's lower-left corner on its top-level surface.
POINTL SurfaceOriginLocked(const Window* w);
TopLevelPlace PlaceOfLocked(const Window* w);

// Adds an area (window pels) to a window's update region, and to its children's when asked;
// wakes the owner queues. Caller holds Wm().lock.
void InvalidateLocked(Window* w, const RECTL& area, bool includeChildren);

// Runs a window's procedure for a message on the calling (owner) thread.
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Sends WM_PAINT to the window and every descendant with something to paint, parents first.
void PaintNowOnOwner(HWND hwnd);
// WM_PAINT to one window; validates it afterwards if its procedure did not paint.
void PaintOne(HWND hwnd);
// Handles every message sent to the calling thread from other threads.
void ReplyToSentMessages(MessageQueue& q);
// A window of the queue's thread that waits for WM_PAINT, parents first; null when none.
HWND FindPaintLocked(const MessageQueue* q);

// Takes and releases a surface's lock for the calling thread, counting, so that one thread may
// hold it twice. Releasing returns true when the thread no longer holds the surface at all.
void AcquireSurface(Surface* surface);
bool ReleaseSurface(Surface* surface);

// The longest pause between a click and the next press that makes them a double click.
inline constexpr LONG kDoubleClickMs = 500;
// How far, in pels along x and along y, a press may wander and still be a click (SV_CXMOTIONSTART,
// SV_CYMOTIONSTART); also how near a double click's second press lands to the first.
inline constexpr LONG kMotionStartPels = 4;

// Milliseconds on the input clock.
ULONG InputClockMs();

// The tree's links, for the files that move windows around. Caller holds Wm().lock.
std::vector<Window*>& SiblingsOf(Window* w);
void Unlink(Window* w);
void LinkAt(Window* w, HWND insertBehind);  // just below `insertBehind`, or on top
RECTL RectInParent(const Window* w);
bool IsObjectWindow(const Window* w);
bool IsOwnerThread(const Window* w);
std::shared_ptr<Surface> NewSurface(LONG cx, LONG cy);

// Registers the platform's predefined window classes (WC_STATIC, WC_BUTTON, ...), those added so
// far, in the class table; a class of that name registered before stays.
void RegisterSystemClassesLocked();
std::string ClassKey(PCSZ pszClass);

// The window manager as the displays' input sink.
InputSink& WindowInputSink();

// Rectangle helpers.
inline bool IsEmpty(const RECTL& r) {
  return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}
RECTL Intersect(const RECTL& a, const RECTL& b);
RECTL Union(const RECTL& a, const RECTL& b);
// The parts of `from` outside `cut`.
void Subtract(std::vector<RECTL>& from, const RECTL& cut);

}  // namespace pmhost

PMHOST_API_END
