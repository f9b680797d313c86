// The x11 display on a private Xvfb: what a window draws reaches the screen, the undecorated
// hint is set, real X input (xdotool clicks and keys) and the window manager's close request
// arrive as the platform's messages, and the X clipboard carries text both ways.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "colour_window.h"
#include "testclass/wait_until.h"
#include "window_manager_close.h"
#include "xvfb_server.h"

namespace {

std::vector<ULONG> received;
HWND target;

struct Key {
  ULONG utf8;
  USHORT vk;
  USHORT modifiers;  // KC_SHIFT, KC_CTRL, KC_ALT
  friend bool operator==(const Key&, const Key&) = default;
};

void PrintTo(const Key& k, std::ostream* os) {
  *os << std::hex << "{0x" << k.utf8 << ", vk 0x" << k.vk << ", 0x" << k.modifiers << "}";
}

std::vector<Key> keys;  // the target's WM_CHAR

MRESULT ColourProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd == target) received.push_back(msg);
  if (hwnd == target && msg == WM_CHAR) {
    auto kc = static_cast<USHORT>(SHORT1FROMMP(mp1));
    keys.push_back(
        {CHARFROMMP(mp2), VKFROMMP(mp2), static_cast<USHORT>(kc & (KC_SHIFT | KC_CTRL | KC_ALT))});
    return TRUE;
  }
  return PaintWithColourWord(hwnd, msg, mp1, mp2);
}

class X11DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XvfbServer;
    if (server_->name().empty()) return;
    setenv("DISPLAY", server_->name().c_str(), 1);
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TestColour", ColourProc, 0, 0);
    std::string error;
    started_ = pmhost::StartDisplay(pmhost::DisplayKind::kX11, &error) == pmhost::DisplayKind::kX11;
    if (!started_) std::fprintf(stderr, "x11 display: %s\n", error.c_str());
    x_ = XOpenDisplay(server_->name().c_str());
  }

  static void TearDownTestSuite() {
    if (x_ != nullptr) XCloseDisplay(x_);
    // The display closes its connection before the server goes.
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
    delete server_;
  }

  void SetUp() override {
    if (server_->name().empty()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_TRUE(started_);
    ASSERT_NE(x_, nullptr);
  }

  // A top-level window at (x, y) desktop pels that fills itself with `colour`.
  HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG colour, const char* title = "") {
    HWND hwnd = WinCreateWindow(parent, "TestColour", title, WS_VISIBLE, x, y, cx, cy, parent,
                                HWND_TOP, 0, nullptr, nullptr);
    WinSetWindowULong(hwnd, QWL_USER, static_cast<ULONG>(colour));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return hwnd;
  }

  static unsigned long ScreenPel(int x, int yFromTop) {
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, yFromTop, 1, 1, AllPlanes, ZPixmap);
    unsigned long pel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pel;
  }

  // Runs the message loop until `last` reaches the target window, or a watchdog gives up.
  static void RunUntil(ULONG last) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    HMQ hmq = WinQueryWindowQueue(target);
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> guard(m);
      if (!cv.wait_for(guard, testing_wait::kDeadline, [&] { return finished; })) {
        WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
      }
    });
    QMSG qmsg;
    while (WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
      WinDispatchMsg(NULLHANDLE, &qmsg);
      if (qmsg.hwnd == target && qmsg.msg == last) break;
    }
    {
      std::lock_guard<std::mutex> guard(m);
      finished = true;
    }
    cv.notify_all();
    watchdog.join();
  }

  // The next event of `type` on the test's own connection, once it comes.
  static bool NextEvent(int type, XEvent* event) {
    return testing_wait::WaitUntil([&] {
      while (XPending(x_) > 0) {
        XNextEvent(x_, event);
        if (event->type == type) return true;
      }
      return false;
    });
  }

  // A top-level window as Make gives it, made the target and shown; returns its X window.
  ::Window ShowTarget(LONG x, LONG y, LONG cx, LONG cy, LONG colour, const char* title) {
    target = Make(HWND_DESKTOP, x, y, cx, cy, colour, title);
    pmhost::ProcessPendingMessages();
    pmhost::SettleDisplay();
    return FindXWindow(title);
  }

  static ::Window FindXWindow(const char* title) {
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(x_, children[i], &name) && name != nullptr) {
        if (std::string(name) == title) found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The clipboard's text as UTF-8, asked for by the test's own client into `requestor`; empty
  // when no answer with that text came.
  static std::string Paste(::Window requestor) {
    const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    const Atom property = XInternAtom(x_, "TEST_PASTE", False);
    XConvertSelection(x_, XInternAtom(x_, "CLIPBOARD", False), utf8, property, requestor,
                      CurrentTime);
    XEvent event;
    if (!NextEvent(SelectionNotify, &event) || event.xselection.property != property) return "";
    Atom type;
    int format;
    unsigned long length, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(x_, requestor, property, 0, 1024, True, AnyPropertyType, &type, &format,
                       &length, &after, &data);
    std::string text;
    if (data != nullptr && type == utf8) text.assign(reinterpret_cast<char*>(data), length);
    if (data != nullptr) XFree(data);
    return text;
  }

  static inline XvfbServer* server_ = nullptr;
  static inline bool started_ = false;
  static inline ::Display* x_ = nullptr;
};

TEST_F(X11DisplayTest, AWindowsPelsReachTheScreenWhereThePlatformPutsIt) {
  HWND top = Make(HWND_DESKTOP, 100, 200, 80, 60, CLR_RED, "pels");
  Make(top, 10, 10, 20, 20, CLR_CYAN);
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  // Desktop y grows upward from the screen's bottom (1024 rows); X counts rows from the top.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 1024);
  int top0 = 1024 - 200 - 60;
  struct {
    int x, row;
    unsigned long rgb;
  } pels[] = {
      {100, top0 + 59, 0xFF0000}, {179, top0, 0xFF0000},      {110, top0 + 49, 0x00FFFF},
      {129, top0 + 30, 0x00FFFF}, {130, top0 + 30, 0xFF0000}, {99, top0 + 59, 0x000000},
  };
  for (const auto& p : pels) EXPECT_EQ(ScreenPel(p.x, p.row), p.rgb) << p.x << "," << p.row;

  // Drawing later, from outside a paint, shows too.
  HPS hps = WinGetPS(top);
  RECTL r{70, 50, 80, 60};
  WinFillRect(hps, &r, CLR_WHITE);
  WinReleasePS(hps);
  pmhost::SettleDisplay();
  EXPECT_EQ(ScreenPel(179, top0), 0xFFFFFFu);
  WinDestroyWindow(top);
}

TEST_F(X11DisplayTest, AWindowDrawnWhileHiddenShowsAllItsPelsOnceShown) {
  HWND top = WinCreateWindow(HWND_DESKTOP, "TestColour", "hidden", 0, 200, 400, 40, 30,
                             HWND_DESKTOP, HWND_TOP, 0, nullptr, nullptr);
  WinSetWindowULong(top, QWL_USER, static_cast<ULONG>(CLR_CYAN));
  HPS hps = WinGetPS(top);
  RECTL all{0, 0, 40, 30};
  WinFillRect(hps, &all, CLR_RED);
  WinReleasePS(hps);
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(x_, FindXWindow("hidden"), &attributes));
  EXPECT_EQ(attributes.map_state, IsUnmapped);

  // Showing paints it (cyan) and puts every pel, though nothing was put while it was hidden.
  WinShowWindow(top, TRUE);
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  int top0 = 1024 - 400 - 30;
  for (auto [x, row] : {std::pair{200, top0 + 29}, {239, top0}, {220, top0 + 15}}) {
    EXPECT_EQ(ScreenPel(x, row), 0x00FFFFu) << x << "," << row;
  }

  WinDestroyWindow(top);
}

TEST_F(X11DisplayTest, ASpaceReleasedInsideAnotherOnTheSameWindowShowsWhenTheOuterEnds) {
  HWND top = Make(HWND_DESKTOP, 300, 300, 40, 40, CLR_RED, "nested");
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  int top0 = 1024 - 300 - 40;
  // The thread still holds the surface when the inner space ends; showing must wait for the
  // outer one rather than lock the surface again.
  HPS outer = WinGetPS(top);
  HPS inner = WinGetPS(top);
  RECTL left{0, 0, 10, 10}, right{30, 30, 40, 40};
  WinFillRect(inner, &left, CLR_BLUE);
  WinReleasePS(inner);
  WinFillRect(outer, &right, CLR_WHITE);
  WinReleasePS(outer);
  pmhost::SettleDisplay();
  EXPECT_EQ(ScreenPel(300, top0 + 39), 0x0000FFu);
  EXPECT_EQ(ScreenPel(339, top0), 0xFFFFFFu);
  EXPECT_EQ(ScreenPel(320, top0 + 20), 0xFF0000u);
  WinDestroyWindow(top);
}

TEST_F(X11DisplayTest, ARepaintThatChangesFewPelsShowsEachOfThem) {
  HWND top = Make(HWND_DESKTOP, 500, 500, 40, 30, CLR_RED, "few");
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  int top0 = 1024 - 500 - 30;
  // Each step repaints the whole window the same red, so the dirty area is all of it, and
  // changes single pels at its edges and corners, where narrowing to the change could miss.
  struct Pel {
    LONG x, y, colour;
    unsigned long rgb;
  };
  std::vector<std::vector<Pel>> steps = {
      {{39, 15, CLR_WHITE, 0xFFFFFF}},
      {{0, 0, CLR_BLUE, 0x0000FF}, {39, 29, CLR_WHITE, 0xFFFFFF}},
      {{20, 29, CLR_CYAN, 0x00FFFF}, {20, 0, CLR_BLUE, 0x0000FF}},
      {{0, 29, CLR_BLUE, 0x0000FF}, {39, 0, CLR_CYAN, 0x00FFFF}, {5, 5, CLR_WHITE, 0xFFFFFF}},
      {},  // back to plain red
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    HPS hps = WinGetPS(top);
    RECTL all{0, 0, 40, 30};
    WinFillRect(hps, &all, CLR_RED);
    for (const Pel& p : steps[i]) {
      RECTL one{p.x, p.y, p.x + 1, p.y + 1};
      WinFillRect(hps, &one, p.colour);
    }
    WinReleasePS(hps);
    pmhost::SettleDisplay();
    for (LONG y : {0, 5, 15, 29}) {
      for (LONG x : {0, 5, 20, 39}) {
        unsigned long want = 0xFF0000;
        for (const Pel& p : steps[i]) {
          if (p.x == x && p.y == y) want = p.rgb;
        }
        EXPECT_EQ(ScreenPel(500 + x, top0 + 29 - y), want)
            << "step " << i << " at " << x << "," << y;
      }
    }
  }
  WinDestroyWindow(top);
}

TEST_F(X11DisplayTest, ThreadsReleasingPaintsAtOnceAllReachTheScreen) {
  // Two threads draw at once, so one often finds the connection taken by the other or by the
  // display thread and leaves its area to the next pass.
  HWND a = Make(HWND_DESKTOP, 400, 100, 30, 30, CLR_RED, "a");
  HWND b = Make(HWND_DESKTOP, 450, 100, 30, 30, CLR_RED, "b");
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  auto draw = [](HWND hwnd, LONG last) {
    for (int i = 0; i < 200; ++i) {
      HPS hps = WinGetPS(hwnd);
      RECTL strip{0, i % 30, 30, i % 30 + 1};
      WinFillRect(hps, &strip, i % 2 == 0 ? CLR_GREEN : CLR_BLUE);
      RECTL all{0, 0, 30, 30};
      if (i == 199) WinFillRect(hps, &all, last);
      WinReleasePS(hps);
    }
  };
  std::thread ta(draw, a, CLR_WHITE);
  std::thread tb(draw, b, CLR_CYAN);
  ta.join();
  tb.join();
  pmhost::SettleDisplay();
  int top0 = 1024 - 100 - 30;
  for (int row : {0, 15, 29}) {
    EXPECT_EQ(ScreenPel(400, top0 + row), 0xFFFFFFu) << row;
    EXPECT_EQ(ScreenPel(479, top0 + row), 0x00FFFFu) << row;
  }
  WinDestroyWindow(a);
  WinDestroyWindow(b);
}

TEST_F(X11DisplayTest, UndecoratedWindowsAskToStayAbove) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 40, 40, CLR_RED, "pad");
  pmhost::SetTopLevelUndecorated(top, true);
  pmhost::SettleDisplay();
  ::Window w = FindXWindow("pad");
  ASSERT_NE(w, 0u);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_WM_STATE", False), 0, 16, False, XA_ATOM, &type,
                     &format, &count, &after, &data);
  // Above the others, on every desktop, out of the task bar and the pager.
  std::vector<Atom> states(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
  XFree(data);
  for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                             "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_NE(std::find(states.begin(), states.end(), XInternAtom(x_, wanted, False)), states.end())
        << wanted;
  }
  XGetWindowProperty(x_, w, XInternAtom(x_, "_MOTIF_WM_HINTS", False), 0, 16, False,
                     AnyPropertyType, &type, &format, &count, &after, &data);
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(reinterpret_cast<long*>(data)[2], 0);  // no decorations
  XFree(data);
  WinDestroyWindow(top);
}

TEST_F(X11DisplayTest, DecoratedWindowsAreNormalWithTheProgramsClassAndIcon) {
  HWND top = Make(HWND_DESKTOP, 0, 0, 40, 40, CLR_RED, "notebook");
  pmhost::SettleDisplay();
  ::Window w = FindXWindow("notebook");
  ASSERT_NE(w, 0u);
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(x_, w, &hint), 0);
  EXPECT_STREQ(hint.res_name, "pmshell");
  EXPECT_STREQ(hint.res_class, "Pmshell");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM,
                     &type, &format, &count, &after, &data);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(reinterpret_cast<Atom*>(data)[0], XInternAtom(x_, "_NET_WM_WINDOW_TYPE_NORMAL", False));
  XFree(data);
  // The icon: width, height, then opaque pels, the first size 16 x 16.
  XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_WM_ICON", False), 0, 1 << 16, False, XA_CARDINAL,
                     &type, &format, &count, &after, &data);
  ASSERT_GT(count, 2u + 16 * 16);
  const long* icon = reinterpret_cast<const long*>(data);
  EXPECT_EQ(icon[0], 16);
  EXPECT_EQ(icon[1], 16);
  EXPECT_EQ((static_cast<unsigned long>(icon[2 + 8 * 16 + 8]) >> 24) & 0xFF, 0xFFu);
  XFree(data);
  WinDestroyWindow(top);
}

TEST_F(X11DisplayTest, XdotoolClicksArriveAsButtonMessagesClicksAndDoubleClicks) {
  HWND top = Make(HWND_DESKTOP, 300, 300, 100, 100, CLR_PALEGRAY, "clicks");
  target = Make(top, 20, 20, 40, 40, CLR_DARKRED);
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  int x = 300 + 20 + 10, y = 1024 - 300 - 20 - 10;
  std::string display = std::getenv("DISPLAY");

  received.clear();
  std::string click =
      "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  ASSERT_EQ(std::system(click.c_str()), 0);
  RunUntil(WM_BUTTON1CLICK);
  std::vector<ULONG> mouse;
  for (ULONG m : received) {
    if (m != WM_PAINT && m != WM_SETFOCUS) mouse.push_back(m);  // a press also focuses
  }
  EXPECT_EQ(mouse, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK}));

  // Another window, so that the earlier click cannot pair with this one's first press.
  target = Make(top, 60, 60, 30, 30, CLR_DARKCYAN);
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  received.clear();
  std::string dbl = "xdotool mousemove --sync " + std::to_string(300 + 70) + " " +
                    std::to_string(1024 - 300 - 70) + " click --repeat 2 --delay 80 1";
  ASSERT_EQ(std::system(dbl.c_str()), 0);
  RunUntil(WM_BUTTON1UP);  // the first release
  RunUntil(WM_BUTTON1UP);  // the double click's release
  pmhost::ProcessPendingMessages();
  mouse.clear();
  for (ULONG m : received) {
    if (m != WM_PAINT && m != WM_SETFOCUS) mouse.push_back(m);  // a press also focuses
  }
  // A double click is always preceded by a single click.
  EXPECT_EQ(mouse, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK,
                                       WM_BUTTON1DBLCLK, WM_BUTTON1UP}));
  WinDestroyWindow(top);
  target = NULLHANDLE;
}

TEST_F(X11DisplayTest, WithoutAScaleGivenTheServersXftDpiChoosesIt) {
  Atom resources = XInternAtom(x_, "RESOURCE_MANAGER", False);
  struct Case {
    const char* resources;
    LONG screenHeight;
  } cases[] = {{"Xft.dpi:\t96\n", 1024}, {"Xft.dpi:\t191\n", 1024}, {"Xft.dpi:\t192\n", 512}};
  unsetenv("PMSHELL_SCALE");
  for (const Case& c : cases) {
    XChangeProperty(x_, DefaultRootWindow(x_), resources, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(c.resources),
                    static_cast<int>(std::strlen(c.resources)));
    XSync(x_, False);
    ASSERT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kX11, nullptr), pmhost::DisplayKind::kX11);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), c.screenHeight) << c.resources;
  }
  XDeleteProperty(x_, DefaultRootWindow(x_), resources);
  XSync(x_, False);
  ASSERT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kX11, nullptr), pmhost::DisplayKind::kX11);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 1024);
}

TEST_F(X11DisplayTest, TheScaleEnlargesPelForPelAndInputComesBackInPels) {
  setenv("PMSHELL_SCALE", "2", 1);
  ASSERT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kX11, nullptr), pmhost::DisplayKind::kX11);
  unsetenv("PMSHELL_SCALE");
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 512);  // screen pixels over the scale

  HWND top = Make(HWND_DESKTOP, 50, 100, 40, 30, CLR_RED, "scaled");
  target = Make(top, 10, 10, 1, 1, CLR_CYAN);  // one pel: two by two screen pixels
  pmhost::ProcessPendingMessages();
  pmhost::SettleDisplay();
  int left = 50 * 2, topRow = 1024 - (100 + 30) * 2;
  int pelX = left + 10 * 2, pelRow = topRow + (30 - 1 - 10) * 2;
  EXPECT_EQ(ScreenPel(pelX, pelRow), 0x00FFFFu);
  EXPECT_EQ(ScreenPel(pelX + 1, pelRow + 1), 0x00FFFFu);
  EXPECT_EQ(ScreenPel(pelX + 2, pelRow), 0xFF0000u);
  EXPECT_EQ(ScreenPel(pelX, pelRow - 1), 0xFF0000u);

  received.clear();
  std::string click = "xdotool mousemove --sync " + std::to_string(pelX + 1) + " " +
                      std::to_string(pelRow + 1) + " click 1";
  ASSERT_EQ(std::system(click.c_str()), 0);
  RunUntil(WM_BUTTON1CLICK);
  EXPECT_NE(std::find(received.begin(), received.end(), WM_BUTTON1CLICK), received.end());
  WinDestroyWindow(top);
  target = NULLHANDLE;
  ASSERT_EQ(pmhost::StartDisplay(pmhost::DisplayKind::kX11, nullptr), pmhost::DisplayKind::kX11);
}

TEST_F(X11DisplayTest, TheWindowManagersCloseRequestBecomesWmClose) {
  ::Window w = ShowTarget(500, 500, 50, 50, CLR_RED, "closing");
  HWND top = target;
  ASSERT_NE(w, 0u);
  SendWindowManagerClose(x_, w);
  received.clear();
  RunUntil(WM_CLOSE);
  EXPECT_NE(std::find(received.begin(), received.end(), WM_CLOSE), received.end());
  // The default procedure closes the window itself, and ends nothing else.
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, top));
  target = NULLHANDLE;
}

TEST_F(X11DisplayTest, TypedKeysReachTheFocusWindowAsCharactersAndVirtualKeys) {
  ::Window typing = ShowTarget(100, 100, 60, 40, CLR_CYAN, "typing");
  HWND top = target;
  ASSERT_NE(typing, 0u);

  const std::vector<Key> expected{
      {'a', 0, 0},        {0xA9C3, 0, 0},  // e acute, as UTF-8
      {' ', VK_SPACE, 0}, {0, VK_TAB, 0},       {0, VK_BACKTAB, KC_SHIFT}, {0, VK_NEWLINE, 0},
      {0, VK_ESC, 0},     {0, VK_BACKSPACE, 0}, {0, VK_DELETE, 0},         {0, VK_LEFT, 0},
      {0, VK_HOME, 0},    {0, VK_END, 0},       {0, VK_PAGEUP, 0},         {0, VK_PAGEDOWN, 0},
      {0, VK_F1, 0},      {'c', 0, KC_CTRL},    {'x', 0, KC_ALT},
  };
  // A key for e acute, so that xdotool finds it on the keyboard rather than changing the map
  // while it types (which would race with our reading of the keys).
  int minCode, maxCode, perCode;
  XDisplayKeycodes(x_, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(x_, minCode, maxCode - minCode + 1, &perCode);
  int spare = 0;
  for (int code = maxCode; code >= minCode && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - minCode) * perCode + i] == 0;
    if (empty) spare = code;
  }
  XFree(map);
  ASSERT_NE(spare, 0);
  KeySym eacute[] = {XK_eacute, XK_Eacute};
  XChangeKeyboardMapping(x_, spare, 2, eacute, 1);
  XSync(x_, False);
  pmhost::SettleDisplay();
  pmhost::SettleDisplay();

  std::string command = "LC_ALL=C.UTF-8 xdotool windowfocus --sync " + std::to_string(typing) +
                        " type 'a\xC3\xA9 ' && xdotool key Tab shift+Tab Return Escape BackSpace "
                        "Delete Left Home End Prior Next F1 ctrl+c alt+x";
  received.clear();
  keys.clear();
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (size_t i = 0; i < expected.size() && keys.size() < expected.size(); ++i) RunUntil(WM_CHAR);
  // The X focus reached the window as WM_SETFOCUS.
  EXPECT_NE(std::find(received.begin(), received.end(), WM_SETFOCUS), received.end());
  EXPECT_EQ(keys, expected);
  WinDestroyWindow(top);
  target = NULLHANDLE;
}

TEST_F(X11DisplayTest, TheClipboardCarriesTextBothWaysBetweenUsAndAnotherClient) {
  const Atom clipboard = XInternAtom(x_, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
  ::Window other = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);

  // Ours, read by the other client.
  const std::string ours =
      "gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC";
  ASSERT_TRUE(pmhost::SetClipboardText(ours));
  pmhost::SettleDisplay();
  EXPECT_EQ(pmhost::QueryClipboardText(), ours);  // from memory
  EXPECT_EQ(Paste(other), ours);
  XEvent event;

  // The other client's, read by us while the other client answers.
  const std::string theirs = "from another program \xC3\xA9";
  XSetSelectionOwner(x_, clipboard, other, CurrentTime);
  XSync(x_, False);
  pmhost::SettleDisplay();  // our display thread hears that the clipboard is no longer ours
  pmhost::SettleDisplay();
  std::string read;
  std::thread reader([&] { read = pmhost::QueryClipboardText(); });
  ASSERT_TRUE(NextEvent(SelectionRequest, &event));
  const XSelectionRequestEvent& request = event.xselectionrequest;
  EXPECT_EQ(request.target, utf8);
  XChangeProperty(x_, request.requestor, request.property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(theirs.data()),
                  static_cast<int>(theirs.size()));
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = request.property;
  reply.xselection.time = request.time;
  XSendEvent(x_, request.requestor, False, NoEventMask, &reply);
  XFlush(x_);
  reader.join();
  EXPECT_EQ(read, theirs);
  XDestroyWindow(x_, other);
  XSync(x_, False);
}

// A clipboard manager or paste tool may ask for our selection and close its window before our
// answer arrives; the answer's error is no reason to end, and the next request is answered.
TEST_F(X11DisplayTest, ARequestorThatGoesBeforeTheAnswerChangesNothing) {
  const Atom clipboard = XInternAtom(x_, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
  const Atom property = XInternAtom(x_, "TEST_PASTE", False);
  ASSERT_TRUE(pmhost::SetClipboardText("kept"));
  pmhost::SettleDisplay();
  for (int i = 0; i < 3; ++i) {
    ::Window gone = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(x_, clipboard, utf8, property, gone, CurrentTime);
    XDestroyWindow(x_, gone);
  }
  XSync(x_, False);
  pmhost::SettleDisplay();

  ::Window other = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
  EXPECT_EQ(Paste(other), "kept");
  XDestroyWindow(x_, other);
  XSync(x_, False);
}

// Only the window manager's close request closes a window: a client message of another type or
// format that happens to carry the same atom does not.
TEST_F(X11DisplayTest, OnlyTheWindowManagersCloseRequestCloses) {
  ::Window w = ShowTarget(600, 600, 30, 30, CLR_RED, "not closing");
  HWND top = target;
  ASSERT_NE(w, 0u);
  const Atom protocols = XInternAtom(x_, "WM_PROTOCOLS", False);
  const Atom other = XInternAtom(x_, "SOME_OTHER_MESSAGE", False);
  struct {
    Atom type;
    int format;
  } others[] = {{other, 32}, {protocols, 8}, {protocols, 16}};
  for (const auto& o : others) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = o.type;
    e.xclient.format = o.format;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    XSendEvent(x_, w, False, NoEventMask, &e);
  }
  XFlush(x_);
  // The real request comes last; the window must still be there to receive it.
  SendWindowManagerClose(x_, w);
  received.clear();
  RunUntil(WM_CLOSE);
  EXPECT_EQ(std::count(received.begin(), received.end(), WM_CLOSE), 1);
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, top));
  target = NULLHANDLE;
}

// Per-thread figures of a process (top -H, /proc/PID/task) tell the display thread apart by its
// name.
TEST_F(X11DisplayTest, TheDisplayThreadIsNamed) {
  pmhost::SettleDisplay();  // the thread has run
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.push_back(name);
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), "pmshell-x11"), 1)
      << testing::PrintToString(names);
}

}  // namespace
