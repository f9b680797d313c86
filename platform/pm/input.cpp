// Input from a display. Presses and releases become button messages for the deepest visible,
// enabled window under the pointer, plus the clicks, double clicks and context menu requests
// that follow from them; a button 1 press moves the focus. Keys become WM_CHAR for the focus
// window. Everything here only posts; nothing waits for a window's owner.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "pm/window_manager.h"

namespace pmhost {
namespace {

struct ButtonState {
  bool pressed = false;
  bool pressWasDoubleClick = false;
  bool moved = false;  // the pointer left the press's place: a drag, which makes no click
  HWND pressWindow;
  LONG pressX = 0, pressY = 0;  // top-level pels
  POINTL pressDesktop;          // desktop pels
  HWND clickWindow;             // the last single click, a double click's first half
  ULONG clickTime = 0;
  LONG clickX = 0, clickY = 0;
};

struct MouseMessages {
  ULONG down, up, click, dblclk;
};

constexpr MouseMessages kButton1{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK};
constexpr MouseMessages kButton2{WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2CLICK, WM_BUTTON2DBLCLK};

// Whether two places are one for a click: a press and release further apart are a drag.
bool Near(LONG ax, LONG ay, LONG bx, LONG by) {
  return std::abs(ax - bx) <= kMotionStartPels && std::abs(ay - by) <= kMotionStartPels;
}

// The deepest visible window at (x, y) in w's pels; only enabled ones when `enabledOnly`.
Window* HitTestLocked(Window* w, LONG x, LONG y, POINTL* local, bool enabledOnly = true) {
  for (;;) {
    Window* inner = nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      Window* c = *it;
      if ((c->style & WS_VISIBLE) && !(enabledOnly && (c->style & WS_DISABLED)) && x >= c->x &&
          y >= c->y && x < c->x + c->cx && y < c->y + c->cy) {
        inner = c;
        break;
      }
    }
    if (inner == nullptr) break;
    x -= inner->x;
    y -= inner->y;
    w = inner;
  }
  *local = {x, y};
  return w;
}

class WindowInput final : public InputSink {
 public:
  void Button(HWND topLevel, int button, bool down, LONG x, LONG y, ULONG timeMs) override {
    if (button != 1 && button != 2) return;
    const MouseMessages& m = button == 1 ? kButton1 : kButton2;
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* top = FindWindowLocked(topLevel);
    if (top == nullptr || top->parent != nullptr) return;
    POINTL local;
    Window* target = HitTestLocked(top, x, y, &local);
    ButtonState& s = state_[button - 1];
    MPARAM where = MPFROM2SHORT(static_cast<SHORT>(local.x), static_cast<SHORT>(local.y));
    POINTL screen{x + top->x, y + top->y};

    if (down) {
      if (button == 1) {
        // The press gives the focus to the window under the pointer, unless that is disabled
        // (then the press goes to the enabled window around it, which keeps the focus as it is).
        POINTL ignored;
        if (HitTestLocked(top, x, y, &ignored, false) == target && IsEnabledLocked(target)) {
          Notices notices;
          SetFocusLocked(target, notices);
          notices.Post();
        }
      }
      // The second press of a double click becomes the double click itself; its single click
      // has already gone out with the first release.
      bool dbl = s.clickWindow == target->self &&
                 timeMs - s.clickTime <= static_cast<ULONG>(kDoubleClickMs) &&
                 Near(x, y, s.clickX, s.clickY);
      if (dbl) s.clickWindow = NULLHANDLE;  // a third press starts a new click
      s.pressed = true;
      s.pressWasDoubleClick = dbl;
      s.pressWindow = target->self;
      s.pressX = x;
      s.pressY = y;
      s.pressDesktop = screen;
      s.moved = false;
      PostLocked(target, dbl ? m.dblclk : m.down, where, timeMs, screen);
      return;
    }
    PostLocked(target, m.up, where, timeMs, screen);
    bool click = s.pressed && !s.pressWasDoubleClick && !s.moved && s.pressWindow == target->self &&
                 Near(x, y, s.pressX, s.pressY);
    s.pressed = false;
    if (!click) {
      s.clickWindow = NULLHANDLE;
      return;
    }
    PostLocked(target, m.click, where, timeMs, screen);
    if (button == 2) PostLocked(target, WM_CONTEXTMENU, where, timeMs, screen);
    s.clickWindow = target->self;
    s.clickTime = timeMs;
    s.clickX = x;
    s.clickY = y;
  }

  // While a button is held, the pointer's moves go to the window it was pressed on, as
  // WM_MOUSEMOVE in that window's pels with the desktop position in the message's point: the
  // window may move under the pointer meanwhile (a drag), and the desktop position stays true.
  void Motion(LONG x, LONG y, ULONG timeMs) override {
    std::lock_guard<std::mutex> guard(Wm().lock);
    for (ButtonState& s : state_) {
      if (!s.pressed) continue;
      if (!Near(x, y, s.pressDesktop.x, s.pressDesktop.y)) s.moved = true;
      Window* target = FindWindowLocked(s.pressWindow);
      if (target == nullptr) return;
      Window* top = TopLevelOf(target);
      POINTL origin = SurfaceOriginLocked(target);
      MPARAM where = MPFROM2SHORT(static_cast<SHORT>(x - top->x - origin.x),
                                  static_cast<SHORT>(y - top->y - origin.y));
      PostLocked(target, WM_MOUSEMOVE, where, timeMs, {x, y});
      return;
    }
  }

  // Keys go to the top-level window's focus window when it has one, else to the top-level.
  void Key(HWND topLevel, USHORT kcFlags, ULONG utf8, USHORT vk, ULONG timeMs) override {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* top = FindWindowLocked(topLevel);
    if (top == nullptr || top->parent != nullptr) return;
    Window* target = FindWindowLocked(Wm().focus);
    if (target == nullptr || TopLevelOf(target) != top || !IsEnabledLocked(target)) target = top;
    QMSG qmsg;
    qmsg.hwnd = target->self;
    qmsg.msg = WM_CHAR;
    qmsg.mp1 = MPFROM2SHORT(static_cast<SHORT>(kcFlags), 1);
    qmsg.mp2 = MPFROMCHAR(utf8, vk);
    qmsg.time = timeMs;
    target->queue->Post(qmsg);
  }

  // The display's keyboard came to or left a top-level window: the focus window inside it loses
  // the focus with the keyboard, and gets it back when the keyboard returns.
  void Focus(HWND topLevel, bool gained) override {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* top = FindWindowLocked(topLevel);
    if (top == nullptr || top->parent != nullptr) return;
    Window* focus = FindWindowLocked(Wm().focus);
    bool focusInside = focus != nullptr && TopLevelOf(focus) == top;
    Notices notices;
    if (gained && !focusInside) {
      Window* restore = FindWindowLocked(top->lastFocus);
      if (restore == nullptr || TopLevelOf(restore) != top || !IsEnabledLocked(restore)) {
        restore = top;
      }
      SetFocusLocked(restore, notices);
    } else if (!gained && focusInside) {
      top->lastFocus = focus->self;
      SetFocusLocked(nullptr, notices);
    }
    notices.Post();
  }

  // Like the end of a session: each thread that owns a top-level window gets WM_QUIT once, and
  // its message loop ends so that the program closes its windows in its own order.
  void DisplayLost() override {
    std::lock_guard<std::mutex> guard(Wm().lock);
    std::vector<MessageQueue*> told;
    for (Window* top : Wm().topLevels) {
      MessageQueue* q = top->queue.get();
      if (q == nullptr || std::find(told.begin(), told.end(), q) != told.end()) continue;
      told.push_back(q);
      QMSG qmsg{};
      qmsg.msg = WM_QUIT;
      qmsg.time = InputClockMs();
      q->Post(qmsg);
    }
  }

  void Close(HWND topLevel) override {
    std::lock_guard<std::mutex> guard(Wm().lock);
    Window* top = FindWindowLocked(topLevel);
    if (top != nullptr) PostLocked(top, WM_CLOSE, 0, InputClockMs(), {});
  }

 private:
  static void PostLocked(Window* w, ULONG msg, MPARAM mp1, ULONG timeMs, POINTL screen) {
    QMSG qmsg;
    qmsg.hwnd = w->self;
    qmsg.msg = msg;
    qmsg.mp1 = mp1;
    qmsg.time = timeMs;
    qmsg.ptl = screen;
    w->queue->Post(qmsg);
  }

  ButtonState state_[2];
};

}  // namespace

ULONG InputClockMs() {
  static const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

InputSink& WindowInputSink() {
  static WindowInput* sink = new WindowInput;
  return *sink;
}

bool SetClipboardText(const std::string& utf8) {
  return Display().SetClipboardText(utf8);
}

std::string QueryClipboardText() {
  return Display().ClipboardText();
}

}  // namespace pmhost
