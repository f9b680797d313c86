// The x11 display: every top-level window is an X window. One display thread creates, places
// and destroys the X windows; the window manager's requests are queued for it. The thread
// sleeps in poll() on the X connection and a wake-up descriptor, turns X input (buttons, keys,
// the keyboard focus coming and going, the window manager's close) into the input sink's calls,
// answers for the clipboard (x11_clipboard.h) and flushes dirty surfaces.
//
// A released paint is put on the screen by the releasing thread itself when the connection is
// free, so a quiet panel's once-a-second update wakes no other thread and puts only the area it
// drew. That thread never waits for the display thread: when the connection is busy the flush
// is left to the display thread instead.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "display/display_thread.h"
#include "display/x11_clipboard.h"
#include "display/x11_keyboard.h"
#include "display/x11_monitors.h"
#include "display/x11_output.h"

namespace pmhost {
namespace {

struct Entry {
  std::shared_ptr<Surface> surface;
  TopLevelPlace place;
  std::string title;
  bool undecorated = false;
  bool above = false;
  // What the display thread still has to do for this window.
  bool created = false, placeChanged = false, titleChanged = false, decorChanged = false;
  bool removed = false, showAll = false, aboveChanged = false;
};

class X11Display final : public DisplayDriver {
 public:
  X11Display(std::unique_ptr<X11Output> out, InputSink* sink) : out_(std::move(out)), sink_(sink) {
    screenWidth_ = out_->ScreenWidth();
    screenHeight_ = out_->ScreenHeight();
    clipboard_ = std::make_unique<X11Clipboard>(out_->display(), [this] {
      std::lock_guard<std::mutex> guard(t_.lock);
      t_.Request();
    });
    out_->SetLostCallback([this] { t_.Wake(); });
    thread_ = std::thread([this] { Run(); });
  }

  ~X11Display() override {
    t_.Stop();
    thread_.join();
    {
      std::lock_guard<std::mutex> xGuard(xLock_);
      if (out_->lost()) clipboard_->Abandon();
      clipboard_.reset();
    }
  }

  void AddTopLevel(HWND window, std::shared_ptr<Surface> surface, const TopLevelPlace& place,
                   const std::string& title) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    Entry& e = entries_[window.value];
    e = Entry{};
    e.surface = std::move(surface);
    e.place = place;
    e.title = title;
    e.created = true;
    t_.Request();
  }

  void RemoveTopLevel(HWND window) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    auto it = entries_.find(window.value);
    if (it == entries_.end()) return;
    it->second.removed = true;
    it->second.surface.reset();
    t_.Request();
  }

  void PlaceTopLevel(HWND window, std::shared_ptr<Surface> surface,
                     const TopLevelPlace& place) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    auto it = entries_.find(window.value);
    if (it == entries_.end() || it->second.removed) return;
    it->second.surface = std::move(surface);
    it->second.place = place;
    it->second.placeChanged = true;
    it->second.showAll = true;
    t_.Request();
  }

  void SetTitle(HWND window, const std::string& title) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    auto it = entries_.find(window.value);
    if (it == entries_.end()) return;
    it->second.title = title;
    it->second.titleChanged = true;
    t_.Request();
  }

  void SetUndecorated(HWND window, bool undecorated) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    auto it = entries_.find(window.value);
    if (it == entries_.end()) return;
    it->second.undecorated = undecorated;
    it->second.decorChanged = true;
    t_.Request();
  }

  void SetAbove(HWND window, bool above) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    auto it = entries_.find(window.value);
    if (it == entries_.end()) return;
    it->second.above = above;
    it->second.aboveChanged = true;
    t_.Request();
  }

  void SurfaceChanged(HWND window) override {
    if (!xLock_.try_lock()) {
      std::lock_guard<std::mutex> guard(t_.lock);
      if (releaserFlushing_) {
        handedOver_.push_back(window.value);  // flushed before that thread lets go
      } else {
        t_.Request();  // the display thread has the connection; its pass flushes
      }
      return;
    }
    std::lock_guard<std::mutex> xGuard(xLock_, std::adopt_lock);
    if (out_->lost()) return;
    {
      std::lock_guard<std::mutex> guard(t_.lock);
      releaserFlushing_ = true;
    }
    std::vector<std::uint32_t> windows{window.value};
    bool missed = false;
    for (;;) {
      bool put = false;
      for (std::uint32_t hwnd : windows) {
        auto it = shown_.find(hwnd);
        if (it != shown_.end() && it->second.surface) {
          put = FlushShown(it->second, false) || put;
        } else {
          missed = true;  // not shown yet: the display thread shows all of it when it is
        }
      }
      windows.clear();
      if (TakeHandedOver(&windows)) continue;  // goes out in the same write
      // The thread stays the releaser while it writes, so that paints released meanwhile are
      // handed to it rather than waking the display thread.
      if (put) XFlush(out_->display());
      std::lock_guard<std::mutex> guard(t_.lock);
      windows.swap(handedOver_);
      if (windows.empty()) {
        releaserFlushing_ = false;
        // Flushing may have read events off the connection, which poll() would no longer see.
        if (missed || XQLength(out_->display()) > 0) t_.Request();
        return;
      }
    }
  }

  void Settle() override {
    t_.WaitForPass([this] { return out_->lost(); });
  }

  std::vector<RECTL> Monitors() override {
    std::vector<RECTL> monitors;
    {
      std::lock_guard<std::mutex> xGuard(xLock_);
      if (!out_->lost()) monitors = QueryX11Monitors(out_->display(), out_->scale());
    }
    if (monitors.empty()) monitors = DisplayDriver::Monitors();
    return monitors;
  }

  // Waits for the display thread (never for a window's owner), at most X11Clipboard::kWait.
  bool SetClipboardText(const std::string& utf8) override { return clipboard_->SetText(utf8); }
  std::string ClipboardText() override { return clipboard_->Text(); }

  LONG ScreenWidth() const override { return screenWidth_; }
  LONG ScreenHeight() const override { return screenHeight_; }

 private:
  struct Shown {
    X11Window* x = nullptr;
    std::shared_ptr<Surface> surface;
    LONG cy = 0;  // height in pels, to turn X rows into the platform's rows
    // A hidden window has no pels on the screen, so it gets no image (and no shared memory)
    // until it is shown; showing it puts all of it.
    bool mapped = false;
  };

  // Moves the windows that other threads handed to the releasing thread into `windows`; false
  // when there were none.
  bool TakeHandedOver(std::vector<std::uint32_t>* windows) {
    std::lock_guard<std::mutex> guard(t_.lock);
    windows->swap(handedOver_);
    return !windows->empty();
  }

  // Puts the window's dirty area, or all of it, when it is on the screen; false when nothing
  // was put.
  bool FlushShown(Shown& s, bool all) {
    return s.mapped && s.surface && out_->Flush(s.x, s.surface.get(), all);
  }

  void Run() {
    pthread_setname_np(pthread_self(), "pmshell-x11");  // for per-thread figures
    ::Display* dpy = out_->display();
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {t_.wakeFd(), POLLIN, 0}};
    bool readable = true;  // at start, whatever opening the connection left behind
    std::vector<InputEvent> input;
    for (;;) {
      std::uint64_t seen;
      bool sync;
      {
        std::unique_lock<std::mutex> guard(t_.lock);
        if (t_.stop) break;
        if (out_->lost()) {
          // Every window's owner is told once, so the program can end in order (the windows'
          // classes save their work).
          t_.ServeUntilStopped(guard, [this] { sink_->DisplayLost(); });
          break;
        }
        seen = t_.requested;
        sync = t_.syncWanted > t_.done;
      }
      bool eventsLeft;
      {
        std::lock_guard<std::mutex> xGuard(xLock_);
        // Another thread's call may have found the connection broken while this one waited
        // for it; Xlib then holds its display lock for that thread, and a call from this one
        // would wait for it for ever. The top of the loop handles the loss.
        if (out_->lost()) continue;
        HandleXEvents(readable, &input);
        clipboard_->Pump();
        ApplyRequests();
        for (auto& [hwnd, shown] : shown_) FlushShown(shown, false);
        // Only Settle() needs a round trip, so that what was put is on the screen when it
        // returns; otherwise sending the requests is enough.
        if (sync) {
          XSync(dpy, False);
        } else {
          XFlush(dpy);
        }
        eventsLeft = XQLength(dpy) > 0;
      }
      // Delivered without the connection's lock: the sink takes the window manager's.
      for (const InputEvent& e : input) Deliver(e);
      input.clear();
      {
        std::lock_guard<std::mutex> guard(t_.lock);
        t_.PassDone(seen);
        if (t_.requested != seen) {  // more came in meanwhile
          readable = false;
          continue;
        }
      }
      if (eventsLeft) {
        readable = false;
        continue;
      }
      poll(fds, 2, -1);
      readable = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if (readable && ServerHungUp(fds[0].fd)) out_->MarkLost();
      if (fds[1].revents & POLLIN) t_.DrainWake();
    }
    std::lock_guard<std::mutex> xGuard(xLock_);
    if (!out_->lost()) {
      for (auto& [hwnd, shown] : shown_) out_->DestroyWindow(shown.x);
      XFlush(dpy);
    }
    shown_.clear();
  }

  // Whether the server closed the connection: readable, yet nothing to read. Found here, the
  // loss is handled before Xlib reads and fails.
  static bool ServerHungUp(int fd) {
    char c;
    ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }

  void ApplyRequests() {
    std::map<std::uint32_t, Entry> work;
    {
      std::lock_guard<std::mutex> guard(t_.lock);
      for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        work[it->first] = e;
        e.created = e.placeChanged = e.titleChanged = e.decorChanged = e.showAll = false;
        e.aboveChanged = false;
        it = e.removed ? entries_.erase(it) : std::next(it);
      }
    }
    for (auto& [hwnd, e] : work) {
      auto it = shown_.find(hwnd);
      if (e.removed) {
        if (it != shown_.end()) {
          out_->DestroyWindow(it->second.x);
          shown_.erase(it);
        }
        continue;
      }
      if (e.created && it == shown_.end()) {
        it = shown_.emplace(hwnd, Shown{out_->CreateWindow(e.place, e.title), e.surface}).first;
        byXid_[it->second.x->xid] = hwnd;
      }
      if (it == shown_.end()) continue;
      Shown& s = it->second;
      s.surface = e.surface;
      s.cy = e.place.cy;
      if (e.decorChanged) out_->SetUndecorated(s.x, e.undecorated);
      if (e.aboveChanged) out_->SetAbove(s.x, e.above);
      if (e.titleChanged) out_->SetTitle(s.x, e.title);
      if (e.placeChanged || e.created) s.mapped = out_->Place(s.x, e.place);
      if (e.showAll || e.created) FlushShown(s, true);
    }
  }

  // What X input the sink is told, gathered under the connection's lock and delivered after.
  struct InputEvent {
    HWND window;
    bool close = false;
    int button = 0;
    bool down = false;
    LONG x = 0, y = 0;
    ULONG timeMs = 0;
    bool key = false;
    PlatformKey pressed{};
    bool focus = false, gained = false;
    bool motion = false;  // x and y in desktop pels
  };

  void Deliver(const InputEvent& e) {
    if (e.close) {
      sink_->Close(e.window);
    } else if (e.key) {
      sink_->Key(e.window, e.pressed.kcFlags, e.pressed.utf8, e.pressed.vk, e.timeMs);
    } else if (e.focus) {
      sink_->Focus(e.window, e.gained);
    } else if (e.motion) {
      sink_->Motion(e.x, e.y, e.timeMs);
    } else {
      sink_->Button(e.window, e.button, e.down, e.x, e.y, e.timeMs);
    }
  }

  // Reads the connection only when poll() said it has data; otherwise drains what Xlib has
  // already queued, so a quiet pass makes no read that would find nothing. Caller holds xLock_.
  void HandleXEvents(bool readable, std::vector<InputEvent>* input) {
    ::Display* dpy = out_->display();
    if (readable) XEventsQueued(dpy, QueuedAfterReading);
    while (XQLength(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (clipboard_->HandleEvent(ev)) continue;
      if (ev.type == MappingNotify) {  // the keyboard map changed: keys translate anew
        XRefreshKeyboardMapping(&ev.xmapping);
        continue;
      }
      auto hwndIt = byXid_.find(ev.xany.window);
      if (hwndIt == byXid_.end()) continue;
      HWND hwnd{hwndIt->second};
      auto shownIt = shown_.find(hwndIt->second);
      if (shownIt == shown_.end()) continue;
      Shown& s = shownIt->second;
      int scale = out_->scale();
      switch (ev.type) {
        case Expose:
          if (ev.xexpose.count == 0) FlushShown(s, true);
          break;
        case ButtonPress:
        case ButtonRelease: {
          // X buttons 1 and 3 are the platform's buttons 1 and 2.
          int button = ev.xbutton.button == Button1 ? 1 : ev.xbutton.button == Button3 ? 2 : 0;
          if (button == 0) break;
          LONG x = ev.xbutton.x / scale;
          LONG y = s.cy - 1 - ev.xbutton.y / scale;
          input->push_back(InputEvent{hwnd, false, button, ev.type == ButtonPress, x, y,
                                      static_cast<ULONG>(ev.xbutton.time)});
          break;
        }
        case KeyPress: {
          InputEvent e;
          e.window = hwnd;
          e.key = TranslateKeyPress(&ev.xkey, &e.pressed);
          e.timeMs = static_cast<ULONG>(ev.xkey.time);
          if (e.key) input->push_back(e);
          break;
        }
        case FocusIn:
        case FocusOut:
          // Only the keyboard really coming or going: not a grab's passing focus, nor focus
          // moving between the X window and windows inside it.
          if (ev.xfocus.mode != NotifyGrab && ev.xfocus.mode != NotifyUngrab &&
              ev.xfocus.detail != NotifyInferior && ev.xfocus.detail != NotifyPointer) {
            InputEvent e;
            e.window = hwnd;
            e.focus = true;
            e.gained = ev.type == FocusIn;
            input->push_back(e);
          }
          break;
        case MotionNotify: {
          // Only where the pointer is now matters; a run of motions becomes the last one.
          if (!input->empty() && input->back().motion) input->pop_back();
          LONG x = ev.xmotion.x_root / scale;
          LONG y = screenHeight_ - 1 - ev.xmotion.y_root / scale;
          InputEvent moved{hwnd};
          moved.motion = true;
          moved.x = x;
          moved.y = y;
          moved.timeMs = static_cast<ULONG>(ev.xmotion.time);
          input->push_back(moved);
          break;
        }
        case ClientMessage:
          if (out_->IsCloseRequest(ev.xclient)) {
            input->push_back(InputEvent{hwnd, true});
          }
          break;
        default:
          break;
      }
    }
  }

  std::unique_ptr<X11Output> out_;
  InputSink* sink_;
  LONG screenWidth_ = 0, screenHeight_ = 0;
  std::thread thread_;

  DisplayThreadState t_;  // its lock also guards the fields below
  std::map<std::uint32_t, Entry> entries_;
  // A thread releasing a paint holds the connection and flushes the windows others hand over.
  bool releaserFlushing_ = false;
  std::vector<std::uint32_t> handedOver_;

  // Guards the X connection and the fields below. Taken before a surface's lock and never
  // while t_.lock is held; a thread releasing a paint only tries it and never waits for it.
  std::mutex xLock_;
  std::map<std::uint32_t, Shown> shown_;
  std::map<::Window, std::uint32_t> byXid_;
  std::unique_ptr<X11Clipboard> clipboard_;  // its X calls, too, are made under xLock_
};

}  // namespace

std::unique_ptr<DisplayDriver> CreateX11Display(InputSink* sink, std::string* error) {
  int scale = 0;  // unless set: from the server's font resolution
  if (const char* s = std::getenv("PMSHELL_SCALE")) {
    int n = std::atoi(s);
    if (n >= 1 && n <= 8) scale = n;
  }
  std::unique_ptr<X11Output> out = X11Output::Open(nullptr, scale, error);
  if (!out) return nullptr;
  return std::make_unique<X11Display>(std::move(out), sink);
}

}  // namespace pmhost
