// The Help Manager on the headless display: creation and its failures, HM_DISPLAY_HELP, F1
// through the library's help tables, the viewer's links, Back, Contents, scrolling and close.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "help/helpmgr.h"
#include "help/testing_hooks.h"
#include "kernel/doscalls.h"
#include "pm/testing_hooks.h"
#include "resources/resource_ids.h"

namespace {

namespace fs = std::filesystem;

constexpr ULONG kGaugePanelId = 42;  // the gauge panel window, the help table's one entry
constexpr char kTitle[] = "the system Lumaris - online hints";
// Ends in a space so that the number is matched as a whole field of the journal and not as the
// start of a longer one.
constexpr char kViewerJournalId[] = "text 65280 ";

// Panels 1000 and 1100 link to each other, which the test of links and Back relies on. No text
// links to 1200, so the viewer reaches it by a click only through Contents. Panel 1400 has just
// its heading here; SetUp adds its text, without which the parser would refuse the file.
const char kHelpText[] =
    ":helpfile 1\n"
    ":panel 1000 Overview\n"
    "See {link 1100 the gauges} or {link 1300 mail}.\n"
    ":panel 1100 Gauges\n"
    "All about {em MEM}. Back to the {link 1000 overview}.\n"
    ":panel 1200 Clock page\n"
    "Seconds.\n"
    ":panel 1300 eMail page\n"
    "Mail.\n"
    ":panel 1400 A long panel\n";

// The static local makes the load happen once, at the first call; later calls return the same
// handle. Nothing here frees the module, so its help tables stay available to all the tests.
HMODULE LibraryModule() {
  static HMODULE module = [] {
    std::string os2;
    HMODULE loaded;
    char failName[256] = {};
    EXPECT_TRUE(pmhost::LinuxToOs2Path(WPLUMARS_DLL, &os2));
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &loaded), NO_ERROR);
    return loaded;
  }();
  return module;
}

// Leaves every message to the default procedure. That is what the F1 tests need, as the request
// for help comes from there when a window does not handle the key itself.
MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void WriteFile(const fs::path& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // next call can already read the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A missing file reads as an empty string. A journal that was never written therefore shows up as
// a failed search in the test.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a folder the current drive and directory, as the caller of the Help Manager does.
void MakeCurrent(const fs::path& dir) {
  std::string os2;
  ASSERT_TRUE(pmhost::LinuxToOs2Path(dir.c_str(), &os2));
  // Setting the bit 0x20 makes the letter lower case, and drives count from 1: 'C' becomes 'c',
  // 'c' - 'a' is 2, and the drive is 3. The drive has to be set as well as the directory, because
  // a directory set on another drive does not become the current one.
  ASSERT_EQ(DosSetDefaultDisk(static_cast<ULONG>((os2[0] | 0x20) - 'a' + 1)), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir(os2.c_str()), NO_ERROR);
}

// Gives each test a fresh folder with a good library, test.hlp, as the current directory and a
// journal of its own. The helpers make windows and the help instance and send them input.
// PMSHELL_HOME has to be set before the tests run, since its value goes straight into a path.
class HelpManagerTest : public ::testing::Test {
 protected:
  // The message queue and the window class are made once for the whole suite, and the tests share
  // them.
  static void SetUpTestSuite() {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "HelpTestPlain", PlainProc, 0, 0);
  }

  void SetUp() override {
    dir_ = fs::path(std::getenv("PMSHELL_HOME")) / "help";
    other_ = dir_ / "elsewhere";
    // Clears what the test before left, its journal included, so that a search of the journal
    // finds only what this test drew.
    fs::remove_all(dir_);
    fs::create_directories(other_);
    std::string longPanel;
    // There is no blank line between these, so they form one paragraph: 200 lines of 37 characters
    // joined by 199 spaces, 7599 characters in all. That makes the page much taller than the
    // viewer, which the scrolling tests need.
    for (int i = 0; i < 200; ++i) longPanel += "Many words that fill line after line.\n";
    WriteFile(dir_ / "test.hlp", kHelpText + longPanel);
    MakeCurrent(dir_);
    journal_ = dir_ / "journal";
    setenv("PMSHELL_JOURNAL", journal_.c_str(), 1);
  }

  void TearDown() override {
    if (instance_) WinDestroyHelpInstance(instance_);
    // made_ holds just the windows whose parent is the desktop; child windows go when their parent
    // is destroyed.
    for (HWND w : made_) WinDestroyWindow(w);
    pmhost::ProcessPendingMessages();
    unsetenv("PMSHELL_JOURNAL");
  }

  // Fills a record that creation accepts, and the tests then change one field to provoke a
  // failure. The library is a bare file name, so which file is meant depends on the current
  // directory at the time of the creation call.
  static HELPINIT Init(const char* library = "test.hlp") {
    HELPINIT init;
    init.cb = HELPINIT_PLATFORM_SIZE;
    init.phtHelpTable = HELPTABLEFROMID(HELP_TABLE_ID);
    init.hmodHelpTableModule = LibraryModule();
    init.pszHelpWindowTitle = kTitle;
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = library;
    return init;
  }

  HWND Create() {
    HELPINIT init = Init();
    // The handle is kept in the fixture because Shown asks about it and TearDown destroys it. A
    // test that makes an instance in a local variable has to destroy that one itself.
    instance_ = WinCreateHelpInstance(WinInitialize(0), &init);
    EXPECT_TRUE(instance_) << std::hex << init.ulReturnCode;
    return instance_;
  }

  // The windows share one class and size, so what sets them apart for help is their id, parent and
  // owner. Those made on the desktop are noted for TearDown.
  HWND Window(HWND parent, ULONG id, HWND owner = NULLHANDLE) {
    HWND hwnd = WinCreateWindow(parent, "HelpTestPlain", "", WS_VISIBLE, 0, 0, 100, 60, owner,
                                HWND_TOP, id, nullptr, nullptr);
    if (parent == HWND_DESKTOP) made_.push_back(hwnd);
    return hwnd;
  }

  // Sends the key straight to the window, whatever has the focus, and returns the window's answer:
  // TRUE when help was shown, FALSE when nothing took the key.
  static MRESULT PressF1(HWND hwnd) {
    return WinSendMsg(hwnd, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROMCHAR(0, VK_F1));
  }

  // Each call asks anew. A state kept in a variable does not follow later clicks or keys, so the
  // tests call this again after each step.
  pmhost::HelpViewerState Shown() { return pmhost::QueryHelpViewer(instance_); }

  // The point is relative to the window given, which may be the viewer or one of its buttons.
  // Injected input waits in the queue, so the messages have to be processed before the effect can
  // be checked.
  void Click(HWND viewer, POINTL at) {
    pmhost::InjectButton(viewer, 1, true, at.x, at.y);
    pmhost::InjectButton(viewer, 1, false, at.x, at.y);
    pmhost::ProcessPendingMessages();
  }

  void Key(HWND viewer, USHORT vk) {
    pmhost::InjectKey(viewer, KC_VIRTUALKEY, 0, vk);
    pmhost::ProcessPendingMessages();
  }

  fs::path dir_, other_, journal_;
  HWND instance_;
  std::vector<HWND> made_;
};

TEST_F(HelpManagerTest, CreationFailsWithTheReturnCodeSetAndALaterOneSucceeds) {
  const struct {
    const char* what;
    // A plain function pointer, which a lambda converts to only if it captures nothing.
    void (*change)(HELPINIT*);
    const char* fileText;  // null: the test file as it is
    ULONG rc;
  } cases[] = {
      {"missing library", [](HELPINIT* i) { i->pszHelpLibraryName = "absent.hlp"; }, nullptr,
       HMERR_OPEN_LIB_FILE},
      {"no library name", [](HELPINIT* i) { i->pszHelpLibraryName = nullptr; }, nullptr,
       HMERR_INVALID_LIB_NAME},
      {"damaged library", [](HELPINIT*) {}, ":helpfile 1\n:panel 1 x\n{em\n",
       HMERR_INVALID_LIB_FILE},
      {"library is a folder", [](HELPINIT* i) { i->pszHelpLibraryName = "elsewhere"; }, nullptr,
       HMERR_OPEN_LIB_FILE},
      {"wrong record size", [](HELPINIT* i) { i->cb = 40; }, nullptr, HMERR_INVALID_INIT_SIZE},
      {"help table missing", [](HELPINIT* i) { i->phtHelpTable = HELPTABLEFROMID(4097); }, nullptr,
       HMERR_HELPTABLE_UNDEFINE},
      {"help table not a resource id", [](HELPINIT* i) { i->phtHelpTable = 0x1000; }, nullptr,
       HMERR_HELPTABLE_UNDEFINE},
  };
  for (const auto& c : cases) {
    // The good text is saved and written back after each case, so the damaged library of one case
    // cannot cause the failure of the next.
    std::string good = ReadFile(dir_ / "test.hlp");
    if (c.fileText != nullptr) WriteFile(dir_ / "test.hlp", c.fileText);
    HELPINIT init = Init();
    c.change(&init);
    // A value that no case expects, which shows that the failing call itself stores the return
    // code.
    init.ulReturnCode = 12345;
    EXPECT_FALSE(WinCreateHelpInstance(WinInitialize(0), &init)) << c.what;
    EXPECT_EQ(init.ulReturnCode, c.rc) << c.what;
    WriteFile(dir_ / "test.hlp", good);
  }
  // Our own record size is accepted as well as the platform's.
  HELPINIT init = Init();
  init.cb = sizeof(HELPINIT);
  HWND second = WinCreateHelpInstance(WinInitialize(0), &init);
  EXPECT_TRUE(second);
  EXPECT_EQ(init.ulReturnCode, 0u);
  WinDestroyHelpInstance(second);
  // None of the failed attempts may keep a later, correct creation from working.
  EXPECT_TRUE(Create());
}

TEST_F(HelpManagerTest, TheLibraryIsFoundInTheCurrentDirectoryAtCreation) {
  MakeCurrent(other_);
  HELPINIT init = Init();
  // The folder left behind still has a test.hlp, so this failure shows that only the current
  // directory is searched.
  EXPECT_FALSE(WinCreateHelpInstance(WinInitialize(0), &init));
  EXPECT_EQ(init.ulReturnCode, HMERR_OPEN_LIB_FILE);
  // Panel 1100 is in both libraries but under different headings, "Gauges" and "Elsewhere", so the
  // heading tells which file was read.
  WriteFile(other_ / "test.hlp", ":helpfile 1\n:panel 1100 Elsewhere\ntext\n");
  HWND instance = WinCreateHelpInstance(WinInitialize(0), &init);
  ASSERT_TRUE(instance);
  MakeCurrent(dir_);  // the file was read at creation; moving away changes nothing
  EXPECT_EQ(WinSendMsg(instance, HM_DISPLAY_HELP, 1100, HM_RESOURCEID), 0u);
  EXPECT_EQ(pmhost::QueryHelpViewer(instance).heading, "Elsewhere");
  WinDestroyHelpInstance(instance);
}

TEST_F(HelpManagerTest, DisplayHelpShowsTheTitledViewerOnThePanelAndReusesIt) {
  Create();
  EXPECT_EQ(WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_GAUGES, HM_RESOURCEID), 0u);
  // The viewer draws while messages are processed; before that the journal would not yet hold its
  // text.
  pmhost::ProcessPendingMessages();
  pmhost::HelpViewerState shown = Shown();
  ASSERT_TRUE(shown.viewer);
  EXPECT_EQ(shown.panel, HELP_PANEL_GAUGES);
  EXPECT_EQ(shown.heading, "Gauges");
  EXPECT_TRUE(WinIsWindowVisible(shown.viewer));
  EXPECT_EQ(WinQueryWindow(shown.viewer, QW_PARENT), HWND_DESKTOP);
  char title[64] = {};
  WinQueryWindowText(shown.viewer, sizeof title, title);
  EXPECT_STREQ(title, kTitle);
  std::string journal = ReadFile(journal_);
  EXPECT_NE(journal.find(kViewerJournalId), std::string::npos) << journal;
  EXPECT_NE(journal.find("\"Gauges\""), std::string::npos) << journal;
  // The quotes are part of the search, so "MEM" has to be a drawn text of its own and not a word
  // within a longer one.
  EXPECT_NE(journal.find("\"MEM\""), std::string::npos) << "emphasis drawn apart";

  EXPECT_EQ(WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_CLOCK_PAGE, HM_RESOURCEID), 0u);
  EXPECT_EQ(Shown().viewer, shown.viewer);
  EXPECT_EQ(Shown().heading, "Clock page");

  EXPECT_EQ(WinSendMsg(instance_, HM_DISPLAY_HELP, 4242, HM_RESOURCEID), HMERR_PANEL_NOT_FOUND);
  // Panel 1100 exists, so it is the last parameter, which is not HM_RESOURCEID, that causes this
  // refusal.
  EXPECT_EQ(WinSendMsg(instance_, HM_DISPLAY_HELP, 1100, 1), HMERR_PANEL_NOT_FOUND);
  // The failed requests leave the viewer on the panel it showed before.
  EXPECT_EQ(Shown().panel, HELP_PANEL_CLOCK_PAGE);
}

TEST_F(HelpManagerTest, F1ShowsThePanelThatTheHelpTablesGive) {
  Create();
  // The drawer holds the gauge panel (42); a child of it has no subtable entry of its own.
  HWND drawer = Window(HWND_DESKTOP, 1);
  HWND panel = Window(drawer, kGaugePanelId);
  HWND panelChild = Window(panel, 99);
  // A settings notebook with both pages, associated with the same instance.
  HWND notebook = Window(HWND_DESKTOP, 2);
  HWND clockPage = Window(notebook, ID_CLOCK_PAGE);
  HWND seconds = Window(clockPage, ID_CLOCK_SECONDS);
  HWND mailPage = Window(notebook, ID_MAIL_PAGE);
  HWND mailEntry = Window(mailPage, ID_MAIL_FILE);
  HWND stray = Window(notebook, 77);
  // A window owned by the panel, outside its window tree.
  HWND owned = Window(HWND_DESKTOP, 5, panel);
  // Only these two windows are associated. The others find the instance through their parents, or,
  // as the owned window does, through their owner.
  ASSERT_TRUE(WinAssociateHelpInstance(instance_, panel));
  ASSERT_TRUE(WinAssociateHelpInstance(instance_, notebook));

  // A window without an entry of its own takes the panel of the nearest window above it that has
  // one: window 99 gets the panel of 42. Where the search finds none, as for the stray window and
  // the notebook itself, the extended help panel is shown.
  const struct {
    HWND window;
    USHORT panel;
  } cases[] = {
      {panel, HELP_PANEL_GAUGES},        {panelChild, HELP_PANEL_GAUGES},
      {owned, HELP_PANEL_GAUGES},        {clockPage, HELP_PANEL_CLOCK_PAGE},
      {seconds, HELP_PANEL_CLOCK_PAGE},  {mailPage, HELP_PANEL_MAIL_PAGE},
      {mailEntry, HELP_PANEL_MAIL_PAGE}, {stray, HELP_PANEL_EXTENDED},
      {notebook, HELP_PANEL_EXTENDED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PressF1(c.window), TRUE) << WinQueryWindowUShortId(c.window);
    EXPECT_EQ(Shown().panel, c.panel) << WinQueryWindowUShortId(c.window);
  }

  // Through the keyboard: the key reaches the focus window, whose default procedure asks help.
  WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_EXTENDED, HM_RESOURCEID);
  // The extended panel was shown just before, so the mail page can only come from this key.
  WinSetFocus(HWND_DESKTOP, mailEntry);
  pmhost::InjectKey(mailEntry, KC_VIRTUALKEY, 0, VK_F1);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(Shown().panel, HELP_PANEL_MAIL_PAGE);

  // A key release, another key, a window without an association, an ended association.
  WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_EXTENDED, HM_RESOURCEID);
  EXPECT_EQ(
      WinSendMsg(panel, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 1), MPFROMCHAR(0, VK_F1)),
      FALSE);
  EXPECT_EQ(WinSendMsg(panel, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROMCHAR(0, VK_ESC)),
            FALSE);
  // The id is one that the help tables know, so only the missing association can explain the
  // FALSE.
  EXPECT_EQ(PressF1(Window(HWND_DESKTOP, ID_CLOCK_PAGE)), FALSE);
  // A null instance ends the association. The seconds window loses its help too, as it had found
  // the instance through the notebook.
  ASSERT_TRUE(WinAssociateHelpInstance(NULLHANDLE, notebook));
  EXPECT_EQ(PressF1(seconds), FALSE);
  EXPECT_EQ(Shown().panel, HELP_PANEL_EXTENDED);
}

TEST_F(HelpManagerTest, ALinkIsFollowedAndBackAndContentsWork) {
  Create();
  WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_EXTENDED, HM_RESOURCEID);
  pmhost::ProcessPendingMessages();
  HWND viewer = Shown().viewer;
  POINTL link;
  // Gives a point on the link to the panel, in the viewer's coordinates, and fails if the page now
  // shown has no such link.
  ASSERT_TRUE(pmhost::FindHelpLink(viewer, HELP_PANEL_MAIL_PAGE, &link));
  Click(viewer, link);
  EXPECT_EQ(Shown().panel, HELP_PANEL_MAIL_PAGE);
  Key(viewer, VK_BACKSPACE);
  EXPECT_EQ(Shown().panel, HELP_PANEL_EXTENDED);

  ASSERT_TRUE(pmhost::FindHelpLink(viewer, HELP_PANEL_GAUGES, &link));
  Click(viewer, link);
  ASSERT_TRUE(pmhost::FindHelpLink(viewer, HELP_PANEL_EXTENDED, &link));
  Click(viewer, link);
  EXPECT_EQ(Shown().panel, HELP_PANEL_EXTENDED);
  const RECTL back = Shown().backButton;
  // The click goes to the viewer at the middle of the button's rectangle, which is in the viewer's
  // coordinates.
  Click(viewer, {(back.xLeft + back.xRight) / 2, (back.yBottom + back.yTop) / 2});
  EXPECT_EQ(Shown().panel, HELP_PANEL_GAUGES);

  const RECTL contents = Shown().contentsButton;
  Click(viewer, {(contents.xLeft + contents.xRight) / 2, (contents.yBottom + contents.yTop) / 2});
  // Panel number 0 stands for the contents page, which has a link to each panel of the library.
  EXPECT_EQ(Shown().panel, 0);
  EXPECT_EQ(Shown().heading, "Contents");
  for (USHORT panel : {1000, 1100, 1200, 1300, 1400}) {
    EXPECT_TRUE(pmhost::FindHelpLink(viewer, panel, &link)) << panel;
  }
  ASSERT_TRUE(pmhost::FindHelpLink(viewer, HELP_PANEL_CLOCK_PAGE, &link));
  Click(viewer, link);
  EXPECT_EQ(Shown().panel, HELP_PANEL_CLOCK_PAGE);
  // The contents page takes a place in the history like any panel. The way here was extended,
  // gauges, contents, clock page, so the first key returns to the contents and the second to the
  // gauges.
  Key(viewer, VK_BACKSPACE);
  Key(viewer, VK_BACKSPACE);
  EXPECT_EQ(Shown().panel, HELP_PANEL_GAUGES);
  Key(viewer, VK_BACKSPACE);
  Key(viewer, VK_BACKSPACE);
  Key(viewer, VK_BACKSPACE);  // nothing left to go back to
  EXPECT_EQ(Shown().panel, HELP_PANEL_EXTENDED);
}

// The buttons are the platform's push buttons, children of the viewer: enabled while they have
// somewhere to go, pressed by a click on the button itself, and the keys stay with the page.
TEST_F(HelpManagerTest, TheViewersButtonsArePushButtonControls) {
  Create();
  WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_GAUGES, HM_RESOURCEID);
  // A panel shown by message enters the history just as a followed link does, so Back has the
  // gauges page to return to.
  WinSendMsg(instance_, HM_DISPLAY_HELP, 1400, HM_RESOURCEID);
  pmhost::ProcessPendingMessages();
  const pmhost::HelpViewerState shown = Shown();
  std::map<std::string, HWND> buttons;
  for (HWND c = WinQueryWindow(shown.viewer, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
    char cls[16] = {}, text[32] = {};
    WinQueryClassName(c, sizeof cls, cls);
    WinQueryWindowText(c, sizeof text, text);
    if (std::string(cls) == "#3") buttons[text] = c;  // WC_BUTTON
  }
  // The count is checked before the lookups by name, because operator[] would add a missing name
  // with an empty handle.
  ASSERT_EQ(buttons.size(), 2u);
  const HWND back = buttons["Back"], contents = buttons["Contents"];
  ASSERT_TRUE(back && contents);
  SWP swp;
  WinQueryWindowPos(back, &swp);
  // A child's position is relative to its parent, so it can be compared directly with the
  // rectangle that the viewer reports.
  EXPECT_EQ((RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}), shown.backButton);
  EXPECT_TRUE(WinIsWindowEnabled(back));
  EXPECT_TRUE(WinIsWindowEnabled(contents));

  WinQueryWindowPos(contents, &swp);
  // This time the click goes to the button itself, so the point is half its size and not its place
  // in the viewer.
  Click(contents, {swp.cx / 2, swp.cy / 2});
  EXPECT_EQ(Shown().panel, 0);
  EXPECT_FALSE(WinIsWindowEnabled(contents)) << "already on the contents";
  WinQueryWindowPos(back, &swp);
  Click(back, {swp.cx / 2, swp.cy / 2});
  EXPECT_EQ(Shown().panel, 1400);
  EXPECT_TRUE(WinIsWindowEnabled(back)) << "the gauges page is still behind";
  // Space scrolls the page; it would press Back if the button had kept the keyboard.
  Key(shown.viewer, VK_SPACE);
  EXPECT_EQ(Shown().panel, 1400);
  EXPECT_GT(Shown().scroll, 0);
}

// The help file is UTF-8, and the viewer draws every character as written, past Latin-1 too.
TEST_F(HelpManagerTest, TextPastLatin1IsDrawnAsWritten) {
  WriteFile(dir_ / "utf8.hlp",
            ":helpfile 1\n"
            ":panel 1000 Über Ω\n"
            "Prices in € — café.\n");
  HELPINIT init = Init("utf8.hlp");
  instance_ = WinCreateHelpInstance(WinInitialize(0), &init);
  ASSERT_TRUE(instance_) << std::hex << init.ulReturnCode;
  WinSendMsg(instance_, HM_DISPLAY_HELP, 1000, HM_RESOURCEID);
  pmhost::ProcessPendingMessages();
  std::string journal = ReadFile(journal_);
  EXPECT_NE(journal.find(std::string(kViewerJournalId) + "8 "), std::string::npos) << journal;
  // Each text is searched for whole and in quotes, so a replaced character or a text drawn in
  // pieces would fail here.
  EXPECT_NE(journal.find("\"Über Ω\""), std::string::npos) << journal;
  EXPECT_NE(journal.find("\"Prices in € — café.\""), std::string::npos) << journal;
}

TEST_F(HelpManagerTest, TheViewerScrollsByKeysAndLaysOutAgainWhenResized) {
  Create();
  WinSendMsg(instance_, HM_DISPLAY_HELP, 1400, HM_RESOURCEID);
  pmhost::ProcessPendingMessages();
  HWND viewer = Shown().viewer;
  SWP swp;
  WinQueryWindowPos(viewer, &swp);
  const LONG height = Shown().pageHeight;
  // The page has to be more than two windows tall, or Page Down would meet the end of the page
  // before it had moved a full step.
  ASSERT_GT(height, 2 * swp.cy);
  Key(viewer, VK_PAGEDOWN);
  const LONG page = Shown().scroll;
  EXPECT_GT(page, swp.cy / 2);
  Key(viewer, VK_DOWN);
  EXPECT_GT(Shown().scroll, page);
  Key(viewer, VK_UP);
  // Down and Up move by the same amount, so the pair returns to exactly the same place.
  EXPECT_EQ(Shown().scroll, page);
  Key(viewer, VK_END);
  EXPECT_GT(Shown().scroll, page);
  // Even at the end some of the page stays in view: at least 10 units of its height lie past the
  // scroll position.
  EXPECT_LE(Shown().scroll, height - 10);
  Key(viewer, VK_PAGEDOWN);
  EXPECT_LE(Shown().scroll, height);
  Key(viewer, VK_HOME);
  EXPECT_EQ(Shown().scroll, 0);
  Key(viewer, VK_PAGEUP);
  EXPECT_EQ(Shown().scroll, 0);

  // SWP_SIZE alone is given, so the zeros for the position are ignored. Half the width breaks the
  // paragraph into more lines, which makes the page taller.
  WinSetWindowPos(viewer, NULLHANDLE, 0, 0, swp.cx / 2, swp.cy, SWP_SIZE);
  pmhost::ProcessPendingMessages();
  EXPECT_GT(Shown().pageHeight, height);
}

TEST_F(HelpManagerTest, DestroyingTheInstanceDestroysItsViewerAndAssociations) {
  HWND panel = Window(HWND_DESKTOP, kGaugePanelId);
  Create();
  WinAssociateHelpInstance(instance_, panel);
  WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_GAUGES, HM_RESOURCEID);
  HWND viewer = Shown().viewer;
  ASSERT_TRUE(WinDestroyHelpInstance(instance_));
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, viewer));
  // Reading the last error also clears it, so the next reading can only report the second attempt
  // to destroy the instance.
  WinGetLastError(WinInitialize(0));
  EXPECT_FALSE(WinDestroyHelpInstance(instance_));
  EXPECT_EQ(WinGetLastError(WinInitialize(0)), PMERR_INVALID_HWND);
  EXPECT_FALSE(WinAssociateHelpInstance(instance_, panel));
  EXPECT_EQ(WinGetLastError(WinInitialize(0)), PMERR_INVALID_HWND);
  EXPECT_FALSE(pmhost::QueryHelpViewer(instance_).viewer);
  EXPECT_EQ(PressF1(panel), FALSE);
  EXPECT_FALSE(WinDestroyHelpInstance(panel)) << "a window that is not a help instance";
  // The instance is already gone, so the handle is cleared to keep TearDown from destroying it
  // again.
  instance_ = NULLHANDLE;
}

TEST_F(HelpManagerTest, ClosingTheViewerEndsOnlyTheViewer) {
  HWND other = Window(HWND_DESKTOP, 3);
  Create();
  WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_GAUGES, HM_RESOURCEID);
  HWND viewer = Shown().viewer;
  pmhost::InjectClose(viewer);
  pmhost::ProcessPendingMessages();
  EXPECT_FALSE(WinIsWindow(NULLHANDLE, viewer));
  // The thread's message loop goes on: the next message is ours, not WM_QUIT.
  WinPostMsg(other, WM_USER, 0, 0);
  QMSG qmsg;
  // WinGetMsg returns FALSE for WM_QUIT, so TRUE shows that closing the viewer did not end the
  // loop. The message posted before keeps the call from waiting.
  EXPECT_TRUE(WinGetMsg(WinInitialize(0), &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_USER);
  // The instance shows its next panel in a new viewer.
  EXPECT_EQ(WinSendMsg(instance_, HM_DISPLAY_HELP, HELP_PANEL_MAIL_PAGE, HM_RESOURCEID), 0u);
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, Shown().viewer));
  EXPECT_EQ(Shown().panel, HELP_PANEL_MAIL_PAGE);
}

}  // namespace
