// The notebook: where inserted pages go, what the page queries answer, turning pages, and the
// page windows that go with the notebook.
#include <map>

#include "controls_fixture.h"
#include "pm/testing_hooks.h"

namespace {

// Builds a notebook in a frame window, fills it with pages through its messages, and checks page
// order, the top page, the visibility of page windows and their destruction. Page ids returned by
// insertion feed the later queries, and 0 stands for no page. Page windows belong to a test class
// whose procedure notes each destroyed handle in one list that all tests here share, so setup
// empties it before each test.
std::vector<HWND>& DestroyedPages() {
  static std::vector<HWND> destroyed;
  return destroyed;
}

// Notes the handle while WM_DESTROY is handled, then passes the message on like any other, so the
// page otherwise behaves as a default window.
MRESULT PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY) DestroyedPages().push_back(hwnd);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class NotebookTest : public ControlsTest {
 protected:
  void SetUp() override {
    WinRegisterClass(NULLHANDLE, "TestPage", PageProc, 0, 0);
    frame_ = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 0, 400, 300, NULLHANDLE,
                             HWND_TOP, 0, nullptr, nullptr);
    // Only the frame is put in the list; the notebook is its child and goes with it.
    made_.push_back(frame_);
    notebook_ = WinCreateWindow(frame_, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, 400, 300, frame_,
                                HWND_TOP, 1, nullptr, nullptr);
    DestroyedPages().clear();
  }

  // The style and the order travel as the two halves of the second parameter. The answer is the
  // new page's id, or 0 when the reference page does not exist. Callers pass 0 as reference for
  // BKA_FIRST and BKA_LAST, which need none.
  ULONG Insert(ULONG ref, USHORT style, USHORT order) {
    return static_cast<ULONG>(
        WinSendMsg(notebook_, BKM_INSERTPAGE, ref,
                   MPFROM2SHORT(static_cast<SHORT>(style), static_cast<SHORT>(order))));
  }
  ULONG Query(ULONG ref, USHORT order, USHORT filter = 0) {
    return static_cast<ULONG>(
        WinSendMsg(notebook_, BKM_QUERYPAGEID, ref,
                   MPFROM2SHORT(static_cast<SHORT>(order), static_cast<SHORT>(filter))));
  }
  // Every page from the first, by BKA_NEXT.
  std::vector<ULONG> Order() {
    std::vector<ULONG> ids;
    // The walk ends on the 0 that follows the last page, and an empty notebook gives an empty list
    // at once.
    for (ULONG id = Query(0, BKA_FIRST); id != 0; id = Query(id, BKA_NEXT)) ids.push_back(id);
    return ids;
  }
  HWND AddPageWindow(ULONG id, const char* tab) {
    // Created without WS_VISIBLE and only 10 x 10, so if it is later seen or larger, the notebook
    // did it.
    HWND page = WinCreateWindow(notebook_, "TestPage", "", 0, 0, 0, 10, 10, notebook_, HWND_TOP, id,
                                nullptr, nullptr);
    WinSendMsg(notebook_, BKM_SETPAGEWINDOWHWND, id, MPFROMHWND(page));
    WinSendMsg(notebook_, BKM_SETTABTEXT, id, MPFROMP(tab));
    return page;
  }

  HWND frame_, notebook_;
};

TEST_F(NotebookTest, InsertionOrdersAndPageQueries) {
  // The LaunchPad's pages, then two pages in front of the last major one, as a class adds them.
  ULONG launchPad = Insert(0, BKA_MAJOR, BKA_LAST);
  ULONG minor = Insert(launchPad, BKA_MINOR, BKA_NEXT);
  ULONG general = Insert(0, BKA_MAJOR, BKA_LAST);
  ULONG reference = Query(0, BKA_LAST, BKA_MAJOR);
  ASSERT_EQ(reference, general);
  ULONG clock = Insert(reference, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_PREV);
  // Both pages go directly in front of the same reference, so the later one lands nearer to it:
  // clock, mail, general.
  ULONG mail = Insert(reference, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_PREV);
  ULONG front = Insert(0, BKA_MINOR, BKA_FIRST);
  EXPECT_EQ(Order(), (std::vector<ULONG>{front, launchPad, minor, clock, mail, general}));

  // A filter makes the query skip pages of the other kind: the next major page after launchPad
  // passes over minor and answers clock. The top page is still launchPad although front now
  // precedes it, since inserting a page does not turn to it.
  struct Case {
    const char* name;
    ULONG ref;
    USHORT order, filter;
    ULONG expected;
  } cases[] = {
      {"first", 0, BKA_FIRST, 0, front},
      {"first major", 0, BKA_FIRST, BKA_MAJOR, launchPad},
      {"last", 0, BKA_LAST, 0, general},
      {"last minor", 0, BKA_LAST, BKA_MINOR, minor},
      {"next", launchPad, BKA_NEXT, 0, minor},
      {"next major", launchPad, BKA_NEXT, BKA_MAJOR, clock},
      {"previous", clock, BKA_PREV, 0, minor},
      {"previous major", clock, BKA_PREV, BKA_MAJOR, launchPad},
      {"nothing after the last", general, BKA_NEXT, 0, 0},
      {"nothing before the first", front, BKA_PREV, 0, 0},
      {"an unknown reference", 999, BKA_NEXT, 0, 0},
      {"the top page is the first inserted", 0, BKA_TOP, 0, launchPad},
  };
  for (const Case& c : cases) EXPECT_EQ(Query(c.ref, c.order, c.filter), c.expected) << c.name;

  EXPECT_EQ(Insert(999, BKA_MAJOR, BKA_PREV), 0u);  // no such reference page
  // The refused insertion must leave the six pages as they were.
  EXPECT_EQ(Order().size(), 6u);
}

TEST_F(NotebookTest, TurningPagesShowsOnlyTheTopPageSizedToThePageArea) {
  ULONG one = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
  ULONG two = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
  HWND first = AddPageWindow(one, "~One");
  HWND second = AddPageWindow(two, "~Two");
  EXPECT_EQ(HWNDFROMMP(WinSendMsg(notebook_, BKM_QUERYPAGEWINDOWHWND, two, 0)), second);
  // The first page inserted became the top page, so its window is shown without any turn.
  EXPECT_TRUE(WinIsWindowVisible(first));
  EXPECT_FALSE(WinIsWindowVisible(second));
  SWP swp;
  WinQueryWindowPos(first, &swp);
  EXPECT_GT(swp.cx, 200);  // the page area, not the window's own 10 x 10
  EXPECT_GT(swp.cy, 250);

  WinSendMsg(notebook_, BKM_TURNTOPAGE, two, 0);
  EXPECT_EQ(Query(0, BKA_TOP), two);
  EXPECT_TRUE(WinIsWindowVisible(second));
  EXPECT_FALSE(WinIsWindowVisible(first));

  // Ctrl+Page Up from the notebook, then the first tab's mnemonic, then Down.
  WinSetFocus(HWND_DESKTOP, notebook_);
  Key(notebook_, VK_PAGEUP, KC_CTRL);
  EXPECT_EQ(Query(0, BKA_TOP), one);
  // The tilde in "~Two" marks T as the mnemonic, and the lower-case key matches it.
  Key(notebook_, 0, 0, 't');
  EXPECT_EQ(Query(0, BKA_TOP), two);
  Key(notebook_, VK_UP);
  EXPECT_EQ(Query(0, BKA_TOP), one);

  char text[16];
  BOOKTEXT query{text, sizeof text};
  // The answer is the text length without the terminating null; the tilde counts, which makes 4.
  EXPECT_EQ(WinSendMsg(notebook_, BKM_QUERYTABTEXT, two, MPFROMP(&query)), 4u);
  EXPECT_STREQ(text, "~Two");
}

TEST_F(NotebookTest, AClickOnATabTurnsToItsPage) {
  ULONG one = Insert(0, BKA_MAJOR, BKA_LAST);
  ULONG two = Insert(0, BKA_MAJOR, BKA_LAST);
  AddPageWindow(one, "~One");
  AddPageWindow(two, "~Two");
  pmhost::ProcessPendingMessages();
  // The tabs run down the right side, the first at the top: find the second by its pels.
  LONG x = 395, found = -1;
  // Window coordinates count up from the bottom, so lowering y moves the clicks down the tab
  // column. Clicks on the first tab change nothing, and the loop stops at the first click that
  // makes the second page the top one. If none does, found stays -1.
  for (LONG y = 290; y > 200 && found < 0; --y) {
    pmhost::InjectButton(notebook_, 1, true, x - 10, y);
    pmhost::InjectButton(notebook_, 1, false, x - 10, y);
    pmhost::ProcessPendingMessages();
    if (Query(0, BKA_TOP) == two) found = y;
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), notebook_);
}

TEST_F(NotebookTest, DeletingAPageOrTheNotebookDestroysThePageWindows) {
  std::vector<HWND> pages;
  std::vector<ULONG> ids;
  for (const char* tab : {"~A", "~B", "~C"}) {
    ids.push_back(Insert(0, BKA_MAJOR, BKA_LAST));
    pages.push_back(AddPageWindow(ids.back(), tab));
  }
  // The deleted page was the top one, so the page after it must take its place and show its
  // window, while the other two windows stay alive.
  WinSendMsg(notebook_, BKM_DELETEPAGE, ids[0], BKA_SINGLE);
  EXPECT_EQ(DestroyedPages(), (std::vector<HWND>{pages[0]}));
  EXPECT_EQ(Query(0, BKA_TOP), ids[1]);
  EXPECT_TRUE(WinIsWindowVisible(pages[1]));

  WinDestroyWindow(notebook_);
  // The order in which the notebook destroys its remaining pages is left open, so both lists are
  // sorted by handle value. A window destroyed twice would still show, as the lists would differ
  // in length.
  auto sorted = [](std::vector<HWND> v) {
    std::sort(v.begin(), v.end(), [](HWND a, HWND b) { return a.value < b.value; });
    return v;
  };
  EXPECT_EQ(sorted(DestroyedPages()), sorted(pages));
}

}  // namespace
