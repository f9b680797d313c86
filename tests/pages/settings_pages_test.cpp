// The object's "~Clock" and "~eMail" pages and the panel's help on the headless display: the
// pages in a real notebook beside the LaunchPad's, their controls against PanelSettings, and the
// help instance that the pages' "help" buttons and the panel's double click make and end. The
// dialogs and help tables come from the built class library, loaded under its registered path.
#include "panel/settings_pages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/controls.h"
#include "help/helpmgr.h"
#include "help/testing_hooks.h"
#include "kernel/doscalls.h"
#include "keyboard_codes.h"
#include "panel/help_instance.h"
#include "panel/panel.h"
#include "panel/wplumars.h"
#include "pm/testing_hooks.h"
#include "pm/win.h"
#include "render/render.h"
#include "resources/resource_ids.h"
#include "settings/library_files.h"
#include "settings/settings.h"
#include "testclass/odd_files.h"
#include "tests/pm/quiet_window.h"
#include "wps/wps.h"

namespace {

namespace fs = std::filesystem;

// Works the Clock and eMail pages and the panel's help as a user would, with injected clicks and
// keys on a headless display. The display, message queue and class are made once for the suite,
// while settings, help file, object and panel window are renewed for each test. OpenNotebook loads
// the controls from Settings, and CloseNotebook destroys the frame, which is when the mail page's
// values are stored. Help requests are judged by HelpInstance and the panel its viewer shows. Each
// injected action is followed by pumping messages, without which it would not have taken effect
// when checked.
std::string Os2Path(const fs::path& path) {
  std::string os2;
  EXPECT_TRUE(pmhost::LinuxToOs2Path(path.c_str(), &os2)) << path;
  return os2;
}

// DosQueryCurrentDir gives the path without drive letter or leading backslash, so both are put in
// front. Drive numbers start at 1 for a:, so 3 becomes "c:\".
std::string CurrentDirectory() {
  ULONG drive = 0, logical = 0;
  DosQueryCurrentDisk(&drive, &logical);
  char dir[1024] = {};
  ULONG size = sizeof dir;
  DosQueryCurrentDir(drive, dir, &size);
  return std::string(1, static_cast<char>('a' + drive - 1)) + ":\\" + dir;
}

// Disk and directory are set separately, since setting a drive's directory does not make that
// drive the current one. The 0x20 bit turns a capital letter into a small one, so 'C' and 'c' both
// give 3.
void MakeCurrent(const fs::path& dir) {
  const std::string os2 = Os2Path(dir);
  ASSERT_EQ(DosSetDefaultDisk(static_cast<ULONG>((os2[0] | 0x20) - 'a' + 1)), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir(os2.c_str()), NO_ERROR);
}

// All messages but painting reach the real PanelWindowProc, so double clicks and destruction
// behave as in the running panel.
MRESULT QuietPanelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The gauges are not laid out here: the panel window's paint is not what is tested.
  if (msg == WM_PAINT) return QuietWindowProc(hwnd, msg, mp1, mp2);
  return PanelWindowProc(hwnd, msg, mp1, mp2);
}

class SettingsPages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The display, queue and class are never taken down, so when the suite is repeated in one
    // process they must not be made again.
    if (class_ != nullptr) return;
    home_ = fs::path(std::getenv("PMSHELL_HOME"));
    library_ = home_ / "library";
    fs::create_directories(library_);
    std::ofstream(home_ / "classes") << "[classes]\nWPLumaris = " << Os2Path(WPLUMARS_DLL) << "\n";
    pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
    hab_ = WinInitialize(0);
    WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "PagesTestPanel", QuietPanelProc, 0, 0);
    HMODULE module;
    char failName[256] = {};
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, Os2Path(WPLUMARS_DLL).c_str(), &module),
              NO_ERROR);
    // Static, because the classes go on using these structures after this function returns.
    static somClassDataStructure classData, metaclassData;
    static somCClassDataStructure cclassData, metaCclassData;
    BuildLumarisMetaclass(1, 2, &metaclassData, &metaCclassData);
    class_ = BuildLumarisClass(1, 2, &classData, &cclassData);
  }

  void SetUp() override {
    ResetSettingsForTest();
    ResetPanelForTest();
    RepaintAllPending.store(0);
    // Copied anew for each test, since a test may have removed or missed the file before.
    fs::copy_file(WPLUMARS_HLP, library_ / "wplumars.hlp", fs::copy_options::overwrite_existing);
    // As after the first attach: the library's path and the files beside it.
    UseLibraryIn(library_);
    // Gives the tests a known current directory to compare with after a help request.
    MakeCurrent(home_);
    object_ = somNewObject(class_);
    panel_ = WinCreateWindow(HWND_DESKTOP, "PagesTestPanel", "", WS_VISIBLE, 0, 0, 200, 60,
                             NULLHANDLE, HWND_TOP, 42, nullptr, nullptr);
    PanelWindowValue.store(panel_.value);
  }

  // The notebook goes first, because closing its pages still stores settings and may end the help.
  // DestroyHelpInstance covers tests that asked for help without a notebook. The panel may already
  // have been destroyed by the test itself, hence the check. The last pump keeps leftover messages
  // from reaching the next test.
  void TearDown() override {
    CloseNotebook();
    DestroyHelpInstance();
    if (WinIsWindow(NULLHANDLE, panel_)) WinDestroyWindow(panel_);
    somFreeObject(object_);
    pmhost::ProcessPendingMessages();
  }

  // The object's settings notebook, as the shell opens it.
  void OpenNotebook() {
    frame_ = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 100, 480, 420, NULLHANDLE,
                             HWND_TOP, 0, nullptr, nullptr);
    notebook_ = WinCreateWindow(frame_, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, 480, 420, frame_,
                                HWND_TOP, 1, nullptr, nullptr);
    // Goes through the object's method rather than the page function, so the parent class adds its
    // own pages as well.
    ASSERT_TRUE(_wpAddSettingsPages(static_cast<WPObject*>(object_), notebook_));
    pmhost::ProcessPendingMessages();
  }

  // Destroying the frame takes the notebook and its pages with it. Clearing frame_ lets TearDown
  // call this again after a test has already closed the notebook.
  void CloseNotebook() {
    if (frame_ && WinIsWindow(NULLHANDLE, frame_)) WinDestroyWindow(frame_);
    frame_ = NULLHANDLE;
    pmhost::ProcessPendingMessages();
  }

  // Walks from the first page with BKA_NEXT until the notebook answers 0, so the ids come in the
  // order of the tabs.
  std::vector<ULONG> PageIds() {
    std::vector<ULONG> ids;
    for (ULONG id = WinSendMsg(notebook_, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0)); id;
         id = WinSendMsg(notebook_, BKM_QUERYPAGEID, id, MPFROM2SHORT(BKA_NEXT, 0))) {
      ids.push_back(id);
    }
    return ids;
  }

  std::string TabText(ULONG pageId) {
    char text[64] = {};
    BOOKTEXT book{text, sizeof text};
    WinSendMsg(notebook_, BKM_QUERYTABTEXT, pageId, MPFROMP(&book));
    return text;
  }

  // The page with the given tab, turned to the top.
  HWND Page(const std::string& tab) {
    for (ULONG id : PageIds()) {
      if (TabText(id) == tab) {
        WinSendMsg(notebook_, BKM_TURNTOPAGE, id, 0);
        pmhost::ProcessPendingMessages();
        return HWNDFROMMP(WinSendMsg(notebook_, BKM_QUERYPAGEWINDOWHWND, id, 0));
      }
    }
    ADD_FAILURE() << "no page " << tab;
    return NULLHANDLE;
  }

  static HWND Item(HWND page, ULONG id) { return WinWindowFromID(page, id); }
  static bool Checked(HWND page, ULONG id) {
    return WinSendDlgItemMsg(page, id, BM_QUERYCHECK, 0, 0) != 0;
  }
  static bool Enabled(HWND page, ULONG id) { return WinIsWindowEnabled(Item(page, id)) != FALSE; }
  static std::string Text(HWND page, ULONG id) {
    // Larger than the 256 characters a path field holds, so a shortened text is the field's doing
    // and not this buffer's.
    char text[512] = {};
    WinQueryDlgItemText(page, id, sizeof text, text);
    return text;
  }

  // A click with the mouse in the middle of a control.
  static void Click(HWND page, ULONG id) {
    const HWND control = Item(page, id);
    SWP swp;
    WinQueryWindowPos(control, &swp);
    pmhost::InjectButton(control, 1, true, swp.cx / 2, swp.cy / 2);
    pmhost::InjectButton(control, 1, false, swp.cx / 2, swp.cy / 2);
    pmhost::ProcessPendingMessages();
  }

  // The field is emptied first so that the new text replaces the old. The text then arrives as
  // typed input, which makes the field's length limit apply.
  static void Type(HWND page, ULONG id, const std::string& text) {
    const HWND field = Item(page, id);
    WinSetDlgItemText(page, id, "");
    WinSetFocus(HWND_DESKTOP, field);
    pmhost::InjectText(field, text.c_str());
    pmhost::ProcessPendingMessages();
  }

  // Only the folder of the registered path matters to these tests; they put no WPLUMARS.DLL into
  // it.
  static void UseLibraryIn(const fs::path& folder) {
    const std::string library = Os2Path(folder / "WPLUMARS.DLL");
    SetClassFilePath(library);
  }

  // 0 stands for no help instance, so a comparison with a panel id fails instead of querying a
  // null handle.
  static USHORT ShownPanel() {
    return HelpInstance ? pmhost::QueryHelpViewer(HelpInstance).panel : 0;
  }

  // The copy is made while the lock is held, so it cannot mix an old text with a new one.
  static std::string MailFile() {
    std::lock_guard lock(SettingsTextLock);
    return Settings.mailFile;
  }
  static std::string MailReader() {
    std::lock_guard lock(SettingsTextLock);
    return Settings.mailReader;
  }

  static inline fs::path home_, library_;
  static inline HAB hab_;
  // Shared by the suite; once it is set, SetUpTestSuite has nothing left to do.
  static inline SOMClass* class_ = nullptr;
  SOMObject* object_ = nullptr;
  HWND panel_, frame_, notebook_;
};

TEST_F(SettingsPages, ClockAndEMailComeInFrontOfTheLastMajorTabAfterTheParentsPages) {
  OpenNotebook();
  std::vector<std::string> tabs;
  for (ULONG id : PageIds()) tabs.push_back(TabText(id));
  // The texts keep their "~" marks, and the list is in notebook order, so this checks the placing
  // between the parent's pages too.
  EXPECT_EQ(tabs, (std::vector<std::string>{"~LaunchPad", "~Clock", "~eMail", "~General"}));
  for (const char* tab : {"~Clock", "~eMail"}) EXPECT_TRUE(Page(tab)) << tab;
}

// SHOW_SECONDS without SHOW_CLOCK is the telling case: the box shows its flag as checked but
// cannot be changed while the clock is off.
TEST_F(SettingsPages, ClockPageShowsTheFlagsAndNeverEnablesItsEnableBox) {
  struct Case {
    ULONG flags;
    bool clockChecked, secondsChecked, secondsEnabled;
  } cases[] = {
      {SHOW_CLOCK | SHOW_SECONDS, true, true, true},
      {SHOW_SECONDS, false, true, false},
      {0, false, false, false},
  };
  for (const Case& c : cases) {
    Settings.flags.store(c.flags);
    // Opened anew for each case, because the controls take their state from the flags when the
    // pages are made.
    OpenNotebook();
    const HWND page = Page("~Clock");
    EXPECT_EQ(Checked(page, ID_CLOCK_ENABLE), c.clockChecked) << c.flags;
    EXPECT_FALSE(Enabled(page, ID_CLOCK_ENABLE)) << c.flags;
    EXPECT_EQ(Checked(page, ID_CLOCK_SECONDS), c.secondsChecked) << c.flags;
    EXPECT_EQ(Enabled(page, ID_CLOCK_SECONDS), c.secondsEnabled) << c.flags;
    CloseNotebook();
    EXPECT_EQ(Settings.flags.load(), c.flags) << "closing changes nothing";
  }
}

TEST_F(SettingsPages, SecondsTakesEffectAtEachClickAndUndoShowsTheCurrentState) {
  // WATCH_MAIL has no control on this page; it is set to show that a click changes only the
  // seconds flag.
  Settings.flags.store(SHOW_CLOCK | SHOW_SECONDS | WATCH_MAIL);
  OpenNotebook();
  const HWND page = Page("~Clock");
  Click(page, ID_CLOCK_SECONDS);
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | WATCH_MAIL);
  // exchange clears the mark, so the second click has to raise it again by itself.
  EXPECT_EQ(RepaintAllPending.exchange(0), 1u);
  Click(page, ID_CLOCK_SECONDS);
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | SHOW_SECONDS | WATCH_MAIL);
  EXPECT_EQ(RepaintAllPending.exchange(0), 1u);

  // Turns seconds off in the flags. The default button then checks the box without storing it, so
  // box and flags differ when undo is pressed.
  Click(page, ID_CLOCK_SECONDS);
  Click(page, ID_CLOCK_DEFAULT);
  EXPECT_TRUE(Checked(page, ID_CLOCK_SECONDS));
  EXPECT_EQ(Settings.flags.load() & SHOW_SECONDS, 0u) << "default only sets the boxes";
  // The click on seconds left the mark raised; clearing it shows that undo asks for a repaint too.
  RepaintAllPending.store(0);
  Click(page, ID_CLOCK_UNDO);
  EXPECT_FALSE(Checked(page, ID_CLOCK_SECONDS)) << "undo shows the flags after the clicks";
  EXPECT_EQ(RepaintAllPending.load(), 1u);
  // Enter and Escape do not dismiss the page.
  WinSendMsg(page, WM_COMMAND, DID_OK, 0);
  WinSendMsg(page, WM_COMMAND, DID_CANCEL, 0);
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, page));
  // Checks the box again while the stored flag is still off, so only the close can bring
  // SHOW_SECONDS back.
  Click(page, ID_CLOCK_DEFAULT);
  CloseNotebook();
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | SHOW_SECONDS | WATCH_MAIL)
      << "a default without undo takes effect at the close";
}

TEST_F(SettingsPages, EMailControlsFollowEnableAndReaderAndKeepStartReader) {
  // START_READER without WATCH_MAIL: the reader box must keep its check mark while it is disabled,
  // and the flag must survive the close.
  Settings.flags.store(SHOW_CLOCK | START_READER);
  Settings.mailDelayMinutes.store(7);
  Settings.mailLoopMinutes.store(-3);
  std::strcpy(Settings.mailFile, "c:\\var\\mail\\someone");
  std::strcpy(Settings.mailReader, "thunderbird");
  OpenNotebook();
  const HWND page = Page("~eMail");
  // Everything that is usable only while mail watching is enabled, labels included. The enable box
  // and the three buttons stay usable, or the page could not be turned on again.
  const ULONG dependents[] = {ID_MAIL_FILE_LABEL,   ID_MAIL_FILE,  ID_MAIL_DELAY_LABEL,
                              ID_MAIL_DELAY,        ID_MAIL_LOOP,  ID_MAIL_LOOP_LABEL,
                              ID_MAIL_START_READER, ID_MAIL_READER};
  EXPECT_FALSE(Checked(page, ID_MAIL_ENABLE));
  EXPECT_TRUE(Checked(page, ID_MAIL_START_READER));
  for (ULONG id : dependents) EXPECT_FALSE(Enabled(page, id)) << id;
  for (ULONG id : {ID_MAIL_ENABLE, ID_MAIL_UNDO, ID_MAIL_DEFAULT, ID_MAIL_HELP}) {
    EXPECT_TRUE(Enabled(page, id)) << id;
  }
  EXPECT_EQ(Text(page, ID_MAIL_FILE), "c:\\var\\mail\\someone");
  EXPECT_EQ(Text(page, ID_MAIL_DELAY), "7");
  EXPECT_EQ(Text(page, ID_MAIL_LOOP), "-3");
  EXPECT_EQ(Text(page, ID_MAIL_READER), "thunderbird");

  Click(page, ID_MAIL_ENABLE);
  for (ULONG id : dependents) EXPECT_TRUE(Enabled(page, id)) << id;
  // The box was checked, so this click clears it. Only the reader field depends on it; the mail
  // file stays enabled.
  Click(page, ID_MAIL_START_READER);
  EXPECT_FALSE(Enabled(page, ID_MAIL_READER));
  EXPECT_TRUE(Enabled(page, ID_MAIL_FILE));
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | START_READER) << "clicks change only controls";
  // Undo loads the controls from Settings again, which the clicks have not touched, so both boxes
  // return to their first state.
  Click(page, ID_MAIL_UNDO);
  EXPECT_FALSE(Checked(page, ID_MAIL_ENABLE));
  EXPECT_TRUE(Checked(page, ID_MAIL_START_READER));
  CloseNotebook();
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | START_READER);
  EXPECT_EQ(MailFile(), "c:\\var\\mail\\someone");
  EXPECT_EQ(Settings.mailLoopMinutes.load(), -3);
}

TEST_F(SettingsPages, DefaultThenCloseClearsTheMailSettings) {
  Settings.flags.store(SHOW_CLOCK | WATCH_MAIL | START_READER);
  std::strcpy(Settings.mailFile, "/var/mail/someone");
  std::strcpy(Settings.mailReader, "mutt");
  OpenNotebook();
  const HWND page = Page("~eMail");
  EXPECT_TRUE(Enabled(page, ID_MAIL_READER));
  // Changes the controls only; the values reach Settings when the notebook closes. The default
  // also clears START_READER, which merely disabling the mail watch keeps.
  Click(page, ID_MAIL_DEFAULT);
  EXPECT_FALSE(Enabled(page, ID_MAIL_FILE));
  CloseNotebook();
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK);
  EXPECT_EQ(MailFile(), "");
  EXPECT_EQ(MailReader(), "");
  EXPECT_EQ(Settings.mailDelayMinutes.load(), 2);
  EXPECT_EQ(Settings.mailLoopMinutes.load(), 30);
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit, so "5min" is 5 and "min5" is 0. A number too large for a LONG becomes the nearest limit:
// 99999999999999 gives 2147483647.
TEST_F(SettingsPages, NumberFieldsReadTheirLeadingDigits) {
  struct Case {
    const char* typed;
    LONG value;
  } cases[] = {
      {"5min", 5},
      {"min5", 0},
      {"", 0},
      {"  -12", -12},
      {"+8", 8},
      {"2147483647", 2147483647},
      {"99999999999999", 2147483647},
      {"-99999999999999", -2147483647 - 1},
  };
  // With mail watching off the number fields would be disabled and could not be typed into.
  Settings.flags.store(WATCH_MAIL);
  for (const Case& c : cases) {
    OpenNotebook();
    const HWND page = Page("~eMail");
    Type(page, ID_MAIL_DELAY, c.typed);
    Type(page, ID_MAIL_LOOP, c.typed);
    CloseNotebook();
    EXPECT_EQ(Settings.mailDelayMinutes.load(), c.value) << '"' << c.typed << '"';
    EXPECT_EQ(Settings.mailLoopMinutes.load(), c.value) << '"' << c.typed << '"';
  }
}

TEST_F(SettingsPages, ALongPathIsStoredAsItsFirst255Characters) {
  // Both flags are needed: the reader field is enabled only when watching and starting the reader
  // are both on.
  Settings.flags.store(WATCH_MAIL | START_READER);
  std::string path = "/var/mail/";
  // Pads the path to exactly 256 characters. The field drops the "yz" typed after it, and storing
  // cuts one more, leaving 255.
  path += std::string(256 - path.size(), 'x');
  OpenNotebook();
  const HWND page = Page("~eMail");
  Type(page, ID_MAIL_FILE, path + "yz");
  Type(page, ID_MAIL_READER, path);
  EXPECT_EQ(Text(page, ID_MAIL_FILE), path) << "the field holds 256 characters";
  CloseNotebook();
  EXPECT_EQ(MailFile(), path.substr(0, 255));
  EXPECT_EQ(MailReader(), path.substr(0, 255));
}

// One instance serves the gauges and both pages, changing only its panel. Closing the notebook
// ends it, although it was first made by the panel's double click, and the next request has to
// make a new one.
TEST_F(SettingsPages, HelpShowsEachPanelAndComesBackAfterTheNotebookClosed) {
  const std::string current = CurrentDirectory();
  WinSendMsg(panel_, WM_BUTTON1DBLCLK, 0, 0);
  ASSERT_TRUE(HelpInstance);
  EXPECT_EQ(ShownPanel(), HELP_PANEL_GAUGES);
  EXPECT_EQ(CurrentDirectory(), current) << "the current directory is given back";
  // Kept to tell the same instance being used again from a new one after the close.
  const HWND first = HelpInstance;

  OpenNotebook();
  Click(Page("~eMail"), ID_MAIL_HELP);
  EXPECT_EQ(HelpInstance, first);
  EXPECT_EQ(ShownPanel(), HELP_PANEL_MAIL_PAGE);
  Click(Page("~Clock"), ID_CLOCK_HELP);
  EXPECT_EQ(ShownPanel(), HELP_PANEL_CLOCK_PAGE);
  CloseNotebook();
  EXPECT_FALSE(HelpInstance) << "the Clock page's close ends the instance";

  WinSendMsg(panel_, WM_BUTTON1DBLCLK, 0, 0);
  ASSERT_TRUE(HelpInstance);
  EXPECT_NE(HelpInstance, first);
  EXPECT_EQ(ShownPanel(), HELP_PANEL_GAUGES);
  EXPECT_EQ(CurrentDirectory(), current);
}

// Nothing has asked for help before this, so F1 must work from what opening the pages has set up.
// The key goes to a control inside the page, and the page's own help panel is expected.
TEST_F(SettingsPages, F1InAFreshlyOpenedNotebooksPagesShowsTheirHelp) {
  OpenNotebook();
  struct Case {
    const char* tab;
    ULONG control;
    USHORT panel;
  } cases[] = {
      {"~eMail", ID_MAIL_ENABLE, HELP_PANEL_MAIL_PAGE},
      {"~Clock", ID_CLOCK_UNDO, HELP_PANEL_CLOCK_PAGE},
  };
  for (const Case& c : cases) {
    const HWND control = Item(Page(c.tab), c.control);
    WinSetFocus(HWND_DESKTOP, control);
    pmhost::InjectKey(control, KC_VIRTUALKEY, 0, VK_F1);
    pmhost::ProcessPendingMessages();
    EXPECT_EQ(ShownPanel(), c.panel) << c.tab;
  }
}

TEST_F(SettingsPages, TheRunningPanelWindowsDestructionEndsTheHelp) {
  WinSendMsg(panel_, WM_BUTTON1DBLCLK, 0, 0);
  ASSERT_TRUE(HelpInstance);
  const HWND instance = HelpInstance;
  // The panel is marked as running before its window goes, since that is the situation under test.
  CurrentAttachState.store(ATTACH_RUNNING);
  WinDestroyWindow(panel_);
  pmhost::ProcessPendingMessages();
  EXPECT_FALSE(HelpInstance);
  // The old handle is asked, to show that the viewer itself is gone and not just the HelpInstance
  // variable cleared.
  EXPECT_EQ(pmhost::QueryHelpViewer(instance).panel, 0);
}

TEST_F(SettingsPages, AMissingHelpFileShowsNothingAndTheNextRequestTriesAgain) {
  fs::remove(library_ / "wplumars.hlp");
  const std::string current = CurrentDirectory();
  OpenNotebook();
  // Opening the notebook with the help file missing must leave no half-made instance behind.
  EXPECT_FALSE(HelpInstance);
  const HWND page = Page("~Clock");
  Click(page, ID_CLOCK_HELP);
  EXPECT_FALSE(HelpInstance);
  // The current directory is given back after a failed request too.
  EXPECT_EQ(CurrentDirectory(), current);
  fs::copy_file(WPLUMARS_HLP, library_ / "wplumars.hlp");
  // The same page is used without being reopened: a failed try is not remembered, so the request
  // succeeds once the file is there.
  Click(page, ID_CLOCK_HELP);
  ASSERT_TRUE(HelpInstance);
  EXPECT_EQ(ShownPanel(), HELP_PANEL_CLOCK_PAGE);
}

// The help file is the one in the library's own folder, as registered: a folder of the same
// name in another case (someone else's, beside a shared folder) is not searched, and a file there
// that is not a regular one is refused without holding the window thread.
TEST_F(SettingsPages, HelpComesFromTheLibrarysOwnFolderOnly) {
  const fs::path own = home_ / "Shared" / "Lumaris";
  // Differs from the registered folder only in the case of one letter. It gets the only help file
  // at first, so a search that ignores case would find it and fail the test.
  const fs::path twin = home_ / "Shared" / "lumaris";
  fs::create_directories(own);
  fs::create_directories(twin);
  fs::copy_file(WPLUMARS_HLP, twin / "wplumars.hlp", fs::copy_options::overwrite_existing);
  UseLibraryIn(own);
  WinSendMsg(panel_, WM_BUTTON1DBLCLK, 0, 0);
  EXPECT_FALSE(HelpInstance) << "not taken from " << twin;

  // Opening a FIFO for reading normally waits for a writer, so a request that simply opened the
  // file would hang here.
  ASSERT_TRUE(testing_files::MakeFifo((own / "wplumars.hlp").string()));
  // Captured around this one request, so the message is known to come from it; it must name the
  // file by its full Linux path.
  testing::internal::CaptureStderr();
  WinSendMsg(panel_, WM_BUTTON1DBLCLK, 0, 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(HelpInstance);
  EXPECT_NE(said.find((own / "wplumars.hlp").string() + ": not a regular file"), std::string::npos)
      << said;

  // The FIFO has to go first, because copy_file does not replace an existing entry here. With a
  // regular file in its place the same request succeeds.
  fs::remove(own / "wplumars.hlp");
  fs::copy_file(WPLUMARS_HLP, own / "wplumars.hlp");
  WinSendMsg(panel_, WM_BUTTON1DBLCLK, 0, 0);
  ASSERT_TRUE(HelpInstance);
  EXPECT_EQ(ShownPanel(), HELP_PANEL_GAUGES);
  fs::remove_all(home_ / "Shared");
}

TEST_F(SettingsPages, PagesANotebookRefusesLeaveNoWindowAndTheSettingsAsTheyWere) {
  Settings.flags.store(SHOW_CLOCK | SHOW_SECONDS | WATCH_MAIL);
  Settings.mailDelayMinutes.store(4);
  std::strcpy(Settings.mailFile, "/var/mail/someone");
  // Without a page with a major tab there is nothing to insert the pages in front of.
  frame_ = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 100, 480, 420, NULLHANDLE,
                           HWND_TOP, 0, nullptr, nullptr);
  notebook_ = WinCreateWindow(frame_, WC_NOTEBOOK, "", WS_VISIBLE, 0, 0, 480, 420, frame_, HWND_TOP,
                              1, nullptr, nullptr);
  // Called directly rather than through the object, whose parent would add pages with major tabs.
  AddLumarisSettingsPages(notebook_);
  pmhost::ProcessPendingMessages();
  EXPECT_TRUE(PageIds().empty());
  // The page windows are looked for under the notebook by id, to show that pages which could not
  // be inserted were not left behind.
  EXPECT_FALSE(WinWindowFromID(notebook_, ID_CLOCK_PAGE));
  EXPECT_FALSE(WinWindowFromID(notebook_, ID_MAIL_PAGE));
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | SHOW_SECONDS | WATCH_MAIL);
  EXPECT_EQ(Settings.mailDelayMinutes.load(), 4);
  EXPECT_EQ(MailFile(), "/var/mail/someone");
}

TEST_F(SettingsPages, ATextIsReplacedWholeWhileTheUpdateThreadReadsIt) {
  Settings.flags.store(WATCH_MAIL);
  // The texts differ in length, 210 and 112 characters, and in their first character, so a mixture
  // of the two equals neither.
  const std::string texts[] = {"/var/mail/" + std::string(200, 'a'),
                               "c:\\var\\mail\\" + std::string(100, 'b')};
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  // Reads as the mail watcher does, once a cycle but without the pause.
  std::thread reader([&] {
    while (!done.load()) {
      const std::string seen = MailFile();
      // An empty text is accepted because the settings start without a mail file and the reader
      // may run before the first close.
      if (!seen.empty() && seen != texts[0] && seen != texts[1]) torn.fetch_add(1);
    }
  });
  // Each round stores the other text at its close, so the reader meets many replacements. The last
  // round has i = 9, which leaves texts[1] in place.
  for (int i = 0; i < 10; ++i) {
    OpenNotebook();
    Type(Page("~eMail"), ID_MAIL_FILE, texts[i % 2]);
    CloseNotebook();
  }
  // Set before the join, since the reader loops until it sees this.
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(MailFile(), texts[1]);
}

}  // namespace
