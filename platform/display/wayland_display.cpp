// The Wayland display: every top-level window is a surface of its own (wayland_window.h). One
// display thread reads the connection, turns the compositor's input (pointer, keyboard, focus,
// a toplevel's close) into the input sink's calls, makes, places and removes the surfaces that
// the window manager's queued requests ask for, and puts dirty surfaces on the screen. It is
// built into a module of its own with the rest of the driver (wayland_module.h).
//
// As on X11, a released paint is put on the screen by the releasing thread itself when the
// connection is free, and that thread never waits for the display thread: when the connection
// is busy the paint is left to the display thread.
//
// Every commit of new pels is answered by the compositor (the buffer it replaces is released),
// and each answer wakes the display thread. A thread often releases paints in a run (the update
// thread shows the clock and then the gauges, a fraction of a millisecond apart), so a paint may
// be held for at most kPaintHold: the next paint commits both at once, and the display thread
// commits it when none comes. A paint is held only while paints have been coming in runs, so a
// lone paint costs no timer.
//
// Lock order: t_.lock (the queued requests) is never held while the connection is used;
// connectionLock_ (every Wayland object) is taken before a surface's lock and never while
// t_.lock is held. Input is delivered with neither held.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "display/display_thread.h"
#include "display/wayland_clipboard.h"
#include "display/wayland_connection.h"
#include "display/wayland_keyboard.h"
#include "display/wayland_module.h"
#include "display/wayland_window.h"
#include "relative-pointer-unstable-v1-client.h"

namespace pmhost {
namespace {

// How long ClipboardText() waits for another program to hand over its text.
constexpr int kClipboardWaitMs = 1000;
// How long a paint waits for the next one of its run: well under a frame of the screen.
constexpr auto kPaintHold = std::chrono::milliseconds(4);

struct Entry {
  WaylandWindowWish wish;
  bool createdHidden = false;
  bool changed = false;
  bool removed = false;
};

struct InputEvent {
  enum Kind { kButton, kMotion, kKey, kFocus, kClose } kind;
  HWND window;
  int button = 0;
  bool down = false;  // also: focus gained
  LONG x = 0, y = 0;
  ULONG timeMs = 0;
  PlatformKey key{};
};

class WaylandDisplay final : public DisplayDriver {
 public:
  WaylandDisplay(std::unique_ptr<WaylandConnection> connection, InputSink* sink)
      : c_(std::move(connection)),
        sink_(sink),
        repeatFd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
        holdFd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    BindSeat();
    clipboard_ = std::make_unique<WaylandClipboard>(c_->display(), c_->dataDevices, seat_);
    // The seat's capabilities and keymap arrive before the first window.
    wl_display_roundtrip(c_->display());
    NoteOutputs();
    thread_ = std::thread([this] { Run(); });
  }

  ~WaylandDisplay() override {
    t_.Stop();
    thread_.join();
    std::lock_guard<std::mutex> wlGuard(connectionLock_);
    windows_.clear();
    clipboard_.reset();
    if (relativePointer_ != nullptr) zwp_relative_pointer_v1_destroy(relativePointer_);
    if (pointer_ != nullptr) wl_pointer_release(pointer_);
    if (keyboard_ != nullptr) wl_keyboard_release(keyboard_);
    if (seat_ != nullptr) wl_seat_release(seat_);
    if (!lost_) wl_display_flush(c_->display());
    c_.reset();
    close(repeatFd_);
    close(holdFd_);
  }

  void AddTopLevel(HWND window, std::shared_ptr<Surface> surface, const TopLevelPlace& place,
                   const std::string& title) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    Entry& e = entries_[window.value];
    e = Entry{};
    e.wish.surface = std::move(surface);
    e.wish.place = place;
    e.wish.title = title;
    e.createdHidden = !place.visible;
    e.changed = true;
    t_.Request();
  }

  void RemoveTopLevel(HWND window) override {
    Change(window, [](Entry& e) {
      e.removed = true;
      e.wish.surface.reset();
    });
  }

  void PlaceTopLevel(HWND window, std::shared_ptr<Surface> surface,
                     const TopLevelPlace& place) override {
    Change(window, [&](Entry& e) {
      e.wish.surface = std::move(surface);
      e.wish.place = place;
    });
  }

  void SetTitle(HWND window, const std::string& title) override {
    Change(window, [&](Entry& e) {
      e.wish.title = title;
      e.wish.titleChanged = true;
    });
  }

  // The LaunchPad's windows are the undecorated ones. Of them, one made hidden and shown later
  // is a popup (the menu): it takes the keyboard while it shows; the pad and the drawer never
  // take it from the window the user types in.
  void SetUndecorated(HWND window, bool undecorated) override {
    Change(window, [&](Entry& e) {
      e.wish.panel = undecorated;
      e.wish.takesKeyboard = undecorated && e.createdHidden;
    });
  }

  // The LaunchPad's windows float above others together: the pad's setting moves all of them.
  void SetAbove(HWND, bool above) override {
    std::lock_guard<std::mutex> guard(t_.lock);
    if (above_ == above) return;
    above_ = above;
    for (auto& [hwnd, e] : entries_) e.changed = true;
    t_.Request();
  }

  void SurfaceChanged(HWND window) override {
    if (lost_ || !connectionLock_.try_lock()) {
      std::lock_guard<std::mutex> guard(t_.lock);
      t_.Request();  // the display thread has the connection; its pass flushes
      return;
    }
    std::lock_guard<std::mutex> wlGuard(connectionLock_, std::adopt_lock);
    auto now = std::chrono::steady_clock::now();
    if (paintHeld_) {
      // The run goes on: the held paint (of any window) goes out with this one.
      FlushAll();
      wl_display_flush(c_->display());
      return;
    }
    auto it = windows_.find(window.value);
    if (it == windows_.end() || it->second->surface() == nullptr) return;  // not shown yet
    if (now - lastLonePaint_ < kPaintHold) {
      paintsInRuns_ = true;  // this paint ends a run; the next run's first paint waits
    } else if (paintsInRuns_ && HoldPaint()) {
      return;
    }
    if (it->second->Flush(false)) wl_display_flush(c_->display());
    lastLonePaint_ = now;
  }

  void Settle() override {
    t_.WaitForPass([this] { return lost_.load(); });
  }

  std::vector<RECTL> Monitors() override {
    std::lock_guard<std::mutex> guard(t_.lock);
    if (monitors_.empty()) return DisplayDriver::Monitors();
    return monitors_;
  }

  bool SetClipboardText(const std::string& utf8) override {
    std::lock_guard<std::mutex> wlGuard(connectionLock_);
    return !lost_ && clipboard_->SetText(utf8, inputSerial_);
  }

  std::string ClipboardText() override {
    std::string own;
    bool isOwn = false;
    int fd;
    {
      std::lock_guard<std::mutex> wlGuard(connectionLock_);
      if (lost_) return {};
      fd = clipboard_->Receive(&own, &isOwn);
    }
    if (isOwn) return own;
    // Read without the connection's lock: the display thread serves our own offers meanwhile.
    return WaylandClipboard::ReadOffer(fd, kClipboardWaitMs);
  }

  LONG ScreenWidth() const override { return screenWidth_.load(std::memory_order_relaxed); }
  LONG ScreenHeight() const override { return screenHeight_.load(std::memory_order_relaxed); }

 private:
  template <typename F>
  void Change(HWND window, F change) {
    std::lock_guard<std::mutex> guard(t_.lock);
    auto it = entries_.find(window.value);
    if (it == entries_.end() || it->second.removed) return;
    change(it->second);
    it->second.changed = true;
    t_.Request();
  }

  // Leaves the dirty pels for the next paint of the run, or for the display thread once
  // kPaintHold has passed. False when the timer cannot be set. Caller holds connectionLock_.
  bool HoldPaint() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(kPaintHold).count();
    itimerspec once{{0, 0}, {0, static_cast<long>(ns)}};
    if (timerfd_settime(holdFd_, 0, &once, nullptr) != 0) return false;
    paintHeld_ = true;
    return true;
  }

  // ---- the seat ----------------------------------------------------------------------------

  void BindSeat() {
    if (c_->seatName == 0) return;
    seat_ = static_cast<wl_seat*>(wl_registry_bind(c_->registry(), c_->seatName, &wl_seat_interface,
                                                   std::min<std::uint32_t>(c_->seatVersion, 5)));
    static const wl_seat_listener listener{
        .capabilities =
            [](void* data, wl_seat*, std::uint32_t caps) {
              static_cast<WaylandDisplay*>(data)->SeatCapabilities(caps);
            },
        .name = [](void*, wl_seat*, const char*) {}};
    wl_seat_add_listener(seat_, &listener, this);
  }

  // A device that goes takes the seat's capability along; a new one brings it back, and only a
  // pointer or keyboard asked for anew gets its events.
  void SeatCapabilities(std::uint32_t caps) {
    if (!(caps & WL_SEAT_CAPABILITY_POINTER) && pointer_ != nullptr) {
      if (relativePointer_ != nullptr) zwp_relative_pointer_v1_destroy(relativePointer_);
      wl_pointer_release(pointer_);
      relativePointer_ = nullptr;
      pointer_ = nullptr;
      pointerSurface_ = nullptr;
      buttonsDown_ = 0;
      NoteButtonsHeld();
    }
    if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard_ != nullptr) {
      StopRepeat();
      if (WaylandWindow* w = WindowOf(keyboardSurface_)) {
        input_.push_back(InputEvent{InputEvent::kFocus, w->hwnd(), 0, false});
      }
      wl_keyboard_release(keyboard_);
      keyboard_ = nullptr;
      keyboardSurface_ = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && pointer_ == nullptr) {
      pointer_ = wl_seat_get_pointer(seat_);
      static const wl_pointer_listener listener{
          .enter = PointerEnter,
          .leave = PointerLeave,
          .motion = PointerMotion,
          .button = PointerButton,
          .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
          .frame = [](void*, wl_pointer*) {},
          .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
          .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
          .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
          .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {}};
      wl_pointer_add_listener(pointer_, &listener, this);
      if (c_->relativePointers != nullptr) {
        relativePointer_ =
            zwp_relative_pointer_manager_v1_get_relative_pointer(c_->relativePointers, pointer_);
        static const zwp_relative_pointer_v1_listener relativeListener{RelativeMotion};
        zwp_relative_pointer_v1_add_listener(relativePointer_, &relativeListener, this);
      }
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard_ == nullptr) {
      keyboard_ = wl_seat_get_keyboard(seat_);
      static const wl_keyboard_listener listener{
          .keymap =
              [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                 std::uint32_t size) {
                if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
                  static_cast<WaylandDisplay*>(data)->keys_.SetKeymap(fd, size);
                } else {
                  close(fd);
                }
              },
          .enter = KeyboardEnter,
          .leave = KeyboardLeave,
          .key = KeyboardKey,
          .modifiers =
              [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
                static_cast<WaylandDisplay*>(data)->keys_.SetModifiers(depressed, latched, locked,
                                                                       group);
              },
          .repeat_info =
              [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
                auto* d = static_cast<WaylandDisplay*>(data);
                d->keys_.repeatRate = rate;
                d->keys_.repeatDelay = delay;
              }};
      wl_keyboard_add_listener(keyboard_, &listener, this);
    }
  }

  WaylandWindow* WindowOf(wl_surface* surface) {
    if (surface == nullptr) return nullptr;
    for (auto& [hwnd, w] : windows_) {
      if (w->surface() == surface) return w.get();
    }
    return nullptr;
  }

  static void PointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface,
                           wl_fixed_t sx, wl_fixed_t sy) {
    auto* d = static_cast<WaylandDisplay*>(data);
    d->pointerSurface_ = surface;
    d->pointerX_ = sx;
    d->pointerY_ = sy;
  }

  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<WaylandDisplay*>(data)->pointerSurface_ = nullptr;
  }

  static void PointerMotion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t sx,
                            wl_fixed_t sy) {
    auto* d = static_cast<WaylandDisplay*>(data);
    d->pointerX_ = sx;
    d->pointerY_ = sy;
    WaylandWindow* w = d->WindowOf(d->pointerSurface_);
    // Only a held button's moves matter (a drag). Where relative motion is offered it tells
    // them: compositors differ in where a window that moved during a drag is taken to be.
    if (w == nullptr || d->buttonsDown_ == 0 || d->relativePointer_ != nullptr) return;
    d->Moved(w, w->Desktop(sx, sy), time);
  }

  // Relative motion while a button is held moves the pointer from where it was pressed, in
  // desktop pels (y up).
  static void RelativeMotion(void* data, zwp_relative_pointer_v1*, std::uint32_t usHigh,
                             std::uint32_t usLow, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
                             wl_fixed_t) {
    auto* d = static_cast<WaylandDisplay*>(data);
    WaylandWindow* w = d->WindowOf(d->pointerSurface_);
    if (w == nullptr || d->buttonsDown_ == 0) return;
    d->dragX_ += wl_fixed_to_double(dx);
    d->dragY_ -= wl_fixed_to_double(dy);
    std::uint64_t us = (static_cast<std::uint64_t>(usHigh) << 32) | usLow;
    d->Moved(w,
             POINTL{static_cast<LONG>(std::lround(d->dragX_)),
                    static_cast<LONG>(std::lround(d->dragY_))},
             static_cast<std::uint32_t>(us / 1000));
  }

  // Once the last button is let go, panel windows that a drag took onto another output move to
  // it.
  void NoteButtonsHeld() {
    bool held = buttonsDown_ > 0;
    if (c_->pointerHeld && !held) rehome_ = true;
    c_->pointerHeld = held;
  }

  // A run of moves becomes the last one.
  void Moved(WaylandWindow* w, POINTL at, std::uint32_t time) {
    if (!input_.empty() && input_.back().kind == InputEvent::kMotion) input_.pop_back();
    input_.push_back(InputEvent{InputEvent::kMotion, w->hwnd(), 0, false, at.x, at.y, time});
  }

  static void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                            std::uint32_t button, std::uint32_t state) {
    auto* d = static_cast<WaylandDisplay*>(data);
    d->inputSerial_ = serial;
    bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    d->buttonsDown_ = std::max(0, d->buttonsDown_ + (down ? 1 : -1));
    d->NoteButtonsHeld();
    // The left and right buttons are the platform's buttons 1 and 2.
    int which = button == BTN_LEFT ? 1 : button == BTN_RIGHT ? 2 : 0;
    WaylandWindow* w = d->WindowOf(d->pointerSurface_);
    if (w == nullptr) return;
    if (down && d->buttonsDown_ == 1) {
      POINTL start = w->Desktop(d->pointerX_, d->pointerY_);
      d->dragX_ = start.x;
      d->dragY_ = start.y;
    }
    if (which == 0) return;
    POINTL at = w->Pels(d->pointerX_, d->pointerY_);
    d->input_.push_back(InputEvent{InputEvent::kButton, w->hwnd(), which, down, at.x, at.y, time});
  }

  static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface,
                            wl_array*) {
    auto* d = static_cast<WaylandDisplay*>(data);
    d->inputSerial_ = serial;
    d->keyboardSurface_ = surface;
    if (WaylandWindow* w = d->WindowOf(surface)) {
      d->input_.push_back(InputEvent{InputEvent::kFocus, w->hwnd(), 0, true});
    }
  }

  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    auto* d = static_cast<WaylandDisplay*>(data);
    d->StopRepeat();
    if (d->keyboardSurface_ == surface) d->keyboardSurface_ = nullptr;
    if (WaylandWindow* w = d->WindowOf(surface)) {
      d->input_.push_back(InputEvent{InputEvent::kFocus, w->hwnd(), 0, false});
    }
  }

  static void KeyboardKey(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t time,
                          std::uint32_t key, std::uint32_t state) {
    auto* d = static_cast<WaylandDisplay*>(data);
    d->inputSerial_ = serial;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
      if (key == d->repeatKey_) d->StopRepeat();
      return;
    }
    d->StopRepeat();
    if (!d->PressKey(key, time)) return;
    // The compositor only says a key is held; repeating it is the client's work.
    if (d->keys_.Repeats(key) && d->keys_.repeatRate > 0) d->StartRepeat(key, time);
  }

  bool PressKey(std::uint32_t key, std::uint32_t time) {
    WaylandWindow* w = WindowOf(keyboardSurface_);
    InputEvent e{InputEvent::kKey, w != nullptr ? w->hwnd() : HWND{}};
    e.timeMs = time;
    if (w == nullptr || !keys_.Translate(key, &e.key)) return false;
    input_.push_back(e);
    return true;
  }

  void StartRepeat(std::uint32_t key, std::uint32_t time) {
    repeatKey_ = key;
    repeatTime_ = time + static_cast<std::uint32_t>(keys_.repeatDelay);
    long interval = 1000000000L / keys_.repeatRate;
    itimerspec spec{{interval / 1000000000L, interval % 1000000000L},
                    {keys_.repeatDelay / 1000, (keys_.repeatDelay % 1000) * 1000000L}};
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    timerfd_settime(repeatFd_, 0, &spec, nullptr);
  }

  void StopRepeat() {
    repeatKey_ = 0;
    itimerspec off{};
    timerfd_settime(repeatFd_, 0, &off, nullptr);
  }

  void Repeat() {
    std::lock_guard<std::mutex> wlGuard(connectionLock_);
    std::uint64_t expirations = 0;
    if (read(repeatFd_, &expirations, sizeof expirations) != sizeof expirations) return;
    if (repeatKey_ == 0) return;
    std::uint32_t step = 1000u / static_cast<std::uint32_t>(std::max(1, keys_.repeatRate));
    for (std::uint64_t i = 0; i < expirations && i < 64; ++i) {
      PressKey(repeatKey_, repeatTime_);
      repeatTime_ += step;
    }
  }

  // ---- the display thread -----------------------------------------------------------------

  void Run() {
    pthread_setname_np(pthread_self(), "pmshell-wl");  // for per-thread figures
    wl_display* dpy = c_->display();
    bool holdRanOut = false;
    for (;;) {
      std::uint64_t seen;
      bool sync;
      {
        std::unique_lock<std::mutex> guard(t_.lock);
        if (t_.stop) break;
        if (lost_) {
          // The compositor is gone: every window's owner is told once, so the program can end
          // in order (the windows' classes save their work).
          t_.ServeUntilStopped(guard, [this] { sink_->DisplayLost(); });
          break;
        }
        seen = t_.requested;
        sync = t_.syncWanted > t_.done;
      }
      bool ok, wantWrite = false;
      {
        std::lock_guard<std::mutex> wlGuard(connectionLock_);
        ok = wl_display_dispatch_pending(dpy) >= 0;
        ApplyRequests();
        // No paint came to end the held one's run.
        if (std::exchange(holdRanOut, false) && paintHeld_) paintsInRuns_ = false;
        FlushAll();
        if (ok && sync) ok = Sync();
        // Reading waits for poll(); whatever came meanwhile is handled first.
        while (ok && wl_display_prepare_read(dpy) != 0) {
          ok = wl_display_dispatch_pending(dpy) >= 0;
          FlushAll();
        }
        if (ok && wl_display_flush(dpy) < 0) {
          wantWrite = errno == EAGAIN;
          if (!wantWrite) {
            ok = false;
            wl_display_cancel_read(dpy);
          }
        }
        CollectCloses();
      }
      // Delivered without the connection's lock: the sink takes the window manager's.
      for (const InputEvent& e : input_) Deliver(e);
      input_.clear();
      if (!ok) {
        MarkLost();
        continue;
      }
      {
        std::lock_guard<std::mutex> guard(t_.lock);
        t_.PassDone(seen);
        if (t_.requested != seen) {  // more came in meanwhile
          wl_display_cancel_read(dpy);
          continue;
        }
      }
      pollfd fds[4] = {
          {wl_display_get_fd(dpy), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
          {t_.wakeFd(), POLLIN, 0},
          {repeatFd_, POLLIN, 0},
          {holdFd_, POLLIN, 0}};
      poll(fds, 4, -1);
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        if (wl_display_read_events(dpy) < 0) MarkLost();
      } else {
        wl_display_cancel_read(dpy);
      }
      if (fds[1].revents & POLLIN) t_.DrainWake();
      if (fds[2].revents & POLLIN) Repeat();
      if (fds[3].revents & POLLIN) {
        // The pass above the poll commits the held paint.
        std::uint64_t expirations;
        holdRanOut = read(holdFd_, &expirations, sizeof expirations) == sizeof expirations;
      }
    }
    std::lock_guard<std::mutex> wlGuard(connectionLock_);
    windows_.clear();
    if (!lost_) wl_display_flush(dpy);
  }

  void MarkLost() {
    std::lock_guard<std::mutex> guard(t_.lock);
    lost_ = true;
  }

  // Two round trips: the first brings the configure that new surfaces wait for before their
  // first pels, the second makes sure the compositor has those pels.
  bool Sync() {
    for (int i = 0; i < 2; ++i) {
      if (wl_display_roundtrip(c_->display()) < 0) return false;
      ApplyRequests();
      FlushAll();
    }
    return true;
  }

  // Caller holds connectionLock_.
  void ApplyRequests() {
    bool outputsChanged = c_->outputsChanged;
    bool rehome = std::exchange(rehome_, false);
    if (outputsChanged) {
      c_->outputsChanged = false;
      NoteOutputs();
    }
    bool top;
    {
      std::lock_guard<std::mutex> guard(t_.lock);
      top = above_;
      for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        if (e.changed) {
          e.changed = false;
          wishes_[it->first] = Wish{e.wish, e.removed, true};
          e.wish.titleChanged = false;
        }
        it = e.removed ? entries_.erase(it) : std::next(it);
      }
    }
    for (auto it = wishes_.begin(); it != wishes_.end();) {
      auto& [hwnd, wish] = *it;
      auto w = windows_.find(hwnd);
      if (wish.removed) {
        if (w != windows_.end()) windows_.erase(w);
        it = wishes_.erase(it);
        continue;
      }
      if (w == windows_.end()) {
        w = windows_.emplace(hwnd, std::make_unique<WaylandWindow>(c_.get(), HWND{hwnd})).first;
      }
      if (wish.pending || outputsChanged || rehome || w->second->withdrawn()) {
        w->second->Update(wish.wish, top, outputsChanged);
        wish.pending = false;
        wish.wish.titleChanged = false;
      }
      ++it;
    }
  }

  // Also commits a held paint. Caller holds connectionLock_.
  void FlushAll() {
    for (auto& [hwnd, w] : windows_) w->Flush(false);
    if (!paintHeld_) return;
    paintHeld_ = false;
    itimerspec off{};
    timerfd_settime(holdFd_, 0, &off, nullptr);
  }

  void CollectCloses() {
    for (auto& [hwnd, w] : windows_) {
      if (!w->closeRequested) continue;
      w->closeRequested = false;
      input_.push_back(InputEvent{InputEvent::kClose, HWND{hwnd}});
    }
  }

  // The monitors as the window manager sees them. Caller holds connectionLock_.
  void NoteOutputs() {
    std::vector<RECTL> monitors = c_->Monitors();
    LONG width = 0, height = 0;
    for (const RECTL& m : monitors) {
      width = std::max(width, m.xRight);
      height = std::max(height, m.yTop);
    }
    if (width > 0 && height > 0) {
      screenWidth_.store(width, std::memory_order_relaxed);
      screenHeight_.store(height, std::memory_order_relaxed);
    }
    std::lock_guard<std::mutex> guard(t_.lock);
    monitors_ = std::move(monitors);
  }

  void Deliver(const InputEvent& e) {
    switch (e.kind) {
      case InputEvent::kButton:
        sink_->Button(e.window, e.button, e.down, e.x, e.y, e.timeMs);
        break;
      case InputEvent::kMotion:
        sink_->Motion(e.x, e.y, e.timeMs);
        break;
      case InputEvent::kKey:
        sink_->Key(e.window, e.key.kcFlags, e.key.utf8, e.key.vk, e.timeMs);
        break;
      case InputEvent::kFocus:
        sink_->Focus(e.window, e.down);
        break;
      case InputEvent::kClose:
        sink_->Close(e.window);
        break;
    }
  }

  std::unique_ptr<WaylandConnection> c_;
  InputSink* sink_;
  int repeatFd_;
  int holdFd_;  // ends a held paint's wait
  std::thread thread_;
  std::atomic<LONG> screenWidth_{1920}, screenHeight_{1080};

  DisplayThreadState t_;  // its lock also guards the fields below
  std::map<std::uint32_t, Entry> entries_;
  bool above_ = true;
  std::vector<RECTL> monitors_;
  // Read without t_.lock by the connection's users too, hence atomic.
  std::atomic<bool> lost_{false};

  // Guards every Wayland object and the fields below. Events are dispatched only under it, on
  // the display thread; a thread releasing a paint only tries it and never waits for it.
  std::mutex connectionLock_;
  struct Wish {
    WaylandWindowWish wish;
    bool removed = false;
    bool pending = true;
  };
  std::map<std::uint32_t, Wish> wishes_;
  std::map<std::uint32_t, std::unique_ptr<WaylandWindow>> windows_;
  std::unique_ptr<WaylandClipboard> clipboard_;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  zwp_relative_pointer_v1* relativePointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  WaylandKeyboard keys_;
  wl_surface* pointerSurface_ = nullptr;
  wl_surface* keyboardSurface_ = nullptr;
  wl_fixed_t pointerX_ = 0, pointerY_ = 0;
  int buttonsDown_ = 0;
  // A paint waits for the next of its run (see the top of the file). A held paint that the
  // display thread had to commit ends the holding until two paints come within kPaintHold.
  bool paintHeld_ = false;
  bool paintsInRuns_ = true;
  std::chrono::steady_clock::time_point lastLonePaint_;
  bool rehome_ = false;            // a drag ended: panel windows go to the outputs that hold them
  double dragX_ = 0, dragY_ = 0;   // desktop pels of the pointer while a button is held
  std::uint32_t inputSerial_ = 0;  // the latest input's, for offering the clipboard
  std::uint32_t repeatKey_ = 0;
  std::uint32_t repeatTime_ = 0;
  // Input gathered during a dispatch, delivered after it (display thread only).
  std::vector<InputEvent> input_;
};

}  // namespace

}  // namespace pmhost

extern "C" pmhost::DisplayDriver* pmhost_wayland_create_display(pmhost::InputSink* sink,
                                                                std::string* error) {
  std::string why;
  std::unique_ptr<pmhost::WaylandConnection> connection = pmhost::WaylandConnection::Open(&why);
  if (!connection) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  return new pmhost::WaylandDisplay(std::move(connection), sink);
}
