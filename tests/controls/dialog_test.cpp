// Dialogs from templates: where the items land, the tab order, mnemonics, and the keys that
// never dismiss a page.
#include <cmath>
#include <set>

#include "controls_fixture.h"
#include "gpi/gpi.h"
#include "kernel/doscalls.h"
#include "pm/testing_hooks.h"

namespace {

using DialogTest = ControlsTest;

// The dialog font's units, measured here through a window's presentation space: the average
// advance of the 52 letters and the font's height.
void MeasureDialogFont(HWND window, double* averageWidth, LONG* height) {
  // Measured through the window's own presentation space, so that the expected sizes rest on the
  // font the dialog really uses. Both figures are taken before the space is released.
  HPS hps = WinGetPS(window);
  const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Fifty-two letters give 53 positions: the start of each letter and the end of the last. As the
  // text starts at 0, the last position is the whole advance; 330 pels, say, make 6.35 a letter,
  // which is rounded to 6.
  POINTL positions[53];
  POINTL start{0, 0};
  GpiQueryCharStringPosAt(hps, &start, 0, 52, letters, nullptr, positions);
  pmhost::FontMeasures measures;
  pmhost::QueryFontMeasures(hps, &measures);
  WinReleasePS(hps);
  *averageWidth = std::lround(positions[52].x / 52.0);
  *height = measures.height;
}

// Works out each item's rectangle from the measured font instead of fixed pel numbers, so the test
// holds for whatever font and scale the machine has.
TEST_F(DialogTest, ItemsLandAtThePelsThatTheirDialogUnitsGive) {
  HWND dialog = Dialog({
      VisibleDialogItem(kStatic, 518, SS_TEXT | DT_RIGHT | DT_VCENTER, 20, 99, 140, 8,
                        "file to monitor"),
      VisibleDialogItem(kButton, 276, BS_PUSHBUTTON | WS_TABSTOP, 10, 5, 40, 14, "undo"),
      VisibleDialogItem(kEntry, 519, ES_MARGIN | WS_TABSTOP, 20, 89, 140, 8),
  });
  double average;
  LONG height;
  MeasureDialogFont(dialog, &average, &height);
  // A measure that came back as zero would make the expected places meaningless, so the test stops
  // here in that case.
  ASSERT_GT(average, 3);
  ASSERT_GT(height, 8);
  // Four horizontal units make one average letter width and eight vertical ones the font's height.
  // With a width of 6 and a height of 16, 20 units across are 30 pels and 99 units up are 198. The
  // average is a double and the 8.0 keeps the other division from cutting off its fraction, so
  // both round to the nearest pel.
  auto px = [&](LONG units) { return static_cast<LONG>(std::lround(units * average / 4)); };
  auto py = [&](LONG units) { return static_cast<LONG>(std::lround(units * height / 8.0)); };

  struct Case {
    ULONG id;
    LONG x, y, cx, cy;  // expected pels
  } cases[] = {
      {518, px(20), py(99), px(140), py(8)},
      {276, px(10), py(5), px(40), py(14)},
      // An entry field with a margin grows by its border on every side.
      {519, px(20) - 2, py(89) - 2, px(140) + 4, py(8) + 4},
  };
  // The four numbers are compared as one vector, so a failure shows the whole rectangle along with
  // the item's id.
  for (const Case& c : cases) {
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dialog, c.id), &swp)) << c.id;
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{c.x, c.y, c.cx, c.cy}))
        << c.id;
  }
  // Only the size of the frame is checked, against the 200 x 100 units that the fixture's Dialog()
  // gives it.
  SWP frame;
  WinQueryWindowPos(dialog, &frame);
  EXPECT_EQ(frame.cx, px(200));
  EXPECT_EQ(frame.cy, py(100));
}

TEST_F(DialogTest, TabAndShiftTabFollowTheTemplateOrderNotThePositions) {
  // Listed bottom first, and with a label and a box that is no tab stop in between.
  HWND dialog = Dialog({
      VisibleDialogItem(kButton, 1, BS_PUSHBUTTON | WS_TABSTOP, 10, 5, 40, 14, "a"),
      VisibleDialogItem(kStatic, 2, SS_TEXT, 10, 90, 40, 8, "label"),
      VisibleDialogItem(kEntry, 3, ES_MARGIN | WS_TABSTOP, 10, 80, 60, 8),
      VisibleDialogItem(kButton, 4, BS_AUTOCHECKBOX, 10, 60, 60, 10, "no stop"),
      VisibleDialogItem(kButton, 5, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 40, 60, 10, "c"),
  });
  // A dialog of its own starts on its first tab stop.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dialog, 1));
  // The focus starts on 1, so four Tabs visit 3, 5, 1 and 3: past the label and the box without
  // WS_TABSTOP, and round from the last stop to the first.
  std::vector<ULONG> forward, backward;
  for (int i = 0; i < 4; ++i) {
    Key(dialog, VK_TAB);
    forward.push_back(WinQueryWindowUShortId(WinQueryFocus(HWND_DESKTOP)));
  }
  // Going back starts where the forward run ended, on 3, and gives 1, 5, 3, 1, which wraps round
  // at the other end.
  for (int i = 0; i < 4; ++i) {
    Key(dialog, VK_BACKTAB, KC_SHIFT);
    backward.push_back(WinQueryWindowUShortId(WinQueryFocus(HWND_DESKTOP)));
  }
  EXPECT_EQ(forward, (std::vector<ULONG>{3, 5, 1, 3}));
  EXPECT_EQ(backward, (std::vector<ULONG>{1, 5, 3, 1}));
}

// A label cannot take the focus itself, so its mnemonic hands it to the item listed after it,
// while a push button's mnemonic presses the button.
TEST_F(DialogTest, AltWithALabelsMnemonicFocusesTheNextItemAndEnterAndEscapeOnlyCommand) {
  HWND dialog = Dialog({
      VisibleDialogItem(kButton, 1, BS_PUSHBUTTON | WS_TABSTOP, 10, 5, 40, 14, "~undo"),
      VisibleDialogItem(kStatic, 2, SS_TEXT, 10, 90, 40, 8, "~file"),
      VisibleDialogItem(kEntry, 3, ES_MARGIN | WS_TABSTOP, 10, 80, 60, 8),
  });
  // No virtual key is given, so this arrives as a plain character with Alt held. The focus began
  // on the button, the first tab stop, so its being on the entry field shows a real move.
  Key(dialog, 0, KC_ALT, 'f');
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dialog, 3));
  Key(dialog, VK_NEWLINE);
  Key(dialog, VK_ESC);
  Key(dialog, 0, KC_ALT, 'u');
  // Drops whatever the items told by WM_CONTROL, leaving the commands and their order to be
  // compared.
  std::erase_if(HeardLog(), [](const Heard& h) { return h.msg != WM_COMMAND; });
  EXPECT_EQ(HeardLog(), (std::vector<Heard>{{WM_COMMAND, MPFROMSHORT(DID_OK)},
                                            {WM_COMMAND, MPFROMSHORT(DID_CANCEL)},
                                            {WM_COMMAND, MPFROMSHORT(1)}}));
  // RecordingDlgProc passes each command on to WinDefDlgProc, and even after OK and Cancel the
  // dialog must still exist.
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, dialog));
}

TEST_F(DialogTest, ItemTextsAreSetAndQueriedThroughTheDialog) {
  HWND dialog = Dialog({VisibleDialogItem(kEntry, 3, ES_MARGIN | WS_TABSTOP, 10, 80, 60, 8)});
  EXPECT_TRUE(WinSetDlgItemText(dialog, 3, "c:\\mail"));
  // Room for three characters and the closing zero, so "c:\mail" comes back cut to "c:\" with a
  // length of 3.
  char buffer[4];
  EXPECT_EQ(WinQueryDlgItemText(dialog, 3, sizeof buffer, buffer), 3u);
  EXPECT_STREQ(buffer, "c:\\");
  EXPECT_FALSE(WinSetDlgItemText(dialog, 99, "x"));
  // For an item that does not exist the buffer must be emptied as well; it still holds "c:\" from
  // the query before.
  EXPECT_EQ(WinQueryDlgItemText(dialog, 99, sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "");
}

// One bad item refuses the whole dialog. The label ahead of it is valid, so the refusal has to
// come even though an earlier item could be made.
TEST_F(DialogTest, ATemplateWithAnUnknownClassMakesNoDialog) {
  pmhost::DialogItemTemplate unknown = VisibleDialogItem(0, 3, 0, 0, 0, 10, 10);
  unknown.className = "NoSuchClass";
  pmhost::DialogTemplate tmpl;
  tmpl.frame = VisibleDialogItem(1, 100, 0, 0, 0, 200, 100);
  tmpl.items = {VisibleDialogItem(kStatic, 2, SS_TEXT, 0, 0, 10, 10, "x"), unknown};
  EXPECT_FALSE(pmhost::CreateDialogFromTemplate(HWND_DESKTOP, NULLHANDLE, nullptr, tmpl, nullptr));
}

}  // namespace

namespace {

// Loads the module with the dialog resources once for the whole suite and frees it after the last
// test, when each test's TearDown has already destroyed its windows.
class LoadDialogTest : public ControlsTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base class's one of the same name, so it has to call it; without
    // that the thread would have no message queue.
    ControlsTest::SetUpTestSuite();
    std::string os2;
    // DosLoadModule is given an OS/2 path, so the Linux path from the build is translated first.
    ASSERT_TRUE(pmhost::LinuxToOs2Path(TEST_DIALOG_MODULE, &os2));
    char failName[256] = {};
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, os2.c_str(), &module_), NO_ERROR)
        << failName;
  }
  static void TearDownTestSuite() { DosFreeModule(module_); }

  // Static because the suite's set-up and tear-down run without a test object.
  static HMODULE module_;
};
HMODULE LoadDialogTest::module_;

TEST_F(LoadDialogTest, ADialogFromAModulesResourcesLandsWhereItsDialogUnitsSay) {
  HWND top = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 0, 500, 400, NULLHANDLE,
                             HWND_TOP, 0, nullptr, nullptr);
  // Only the top window is noted for TearDown; the page is its child and is destroyed with it.
  made_.push_back(top);
  HWND page = WinLoadDlg(top, top, RecordingDlgProc, module_, 1, nullptr);
  ASSERT_TRUE(page);
  EXPECT_EQ(WinQueryWindow(page, QW_PARENT), top);
  // The window's id comes from the frame item inside the template, not from the resource id 1 that
  // it was loaded by.
  EXPECT_EQ(WinQueryWindowUShortId(page), 100u);
  double average;
  LONG height;
  MeasureDialogFont(page, &average, &height);
  // The same conversion as for a template built in memory, but with the font measured on the page
  // itself.
  auto px = [&](LONG units) { return static_cast<LONG>(std::lround(units * average / 4)); };
  auto py = [&](LONG units) { return static_cast<LONG>(std::lround(units * height / 8.0)); };
  struct Case {
    HWND hwnd;
    LONG x, y, cx, cy;
  } cases[] = {
      {page, px(10), py(10), px(180), py(120)},
      {WinWindowFromID(page, 518), px(20), py(99), px(140), py(8)},
      {WinWindowFromID(page, 276), px(10), py(5), px(40), py(14)},
      {WinWindowFromID(page, 519), px(20) - 2, py(89) - 2, px(140) + 4, py(8) + 4},
  };
  for (const Case& c : cases) {
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(c.hwnd, &swp));
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{c.x, c.y, c.cx, c.cy}));
  }
  char text[32];
  WinQueryDlgItemText(page, 518, sizeof text, text);
  EXPECT_STREQ(text, "file to monitor");
  // A page waits for the user before it takes the focus.
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(page, 276));
}

// Each id names a template with one kind of damage, except 11, which names none. All must fail
// cleanly, with no dialog returned.
TEST_F(LoadDialogTest, DamagedOrMissingTemplatesAreRefusedAndLeaveNoWindow) {
  HWND top = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 0, 500, 400, NULLHANDLE,
                             HWND_TOP, 0, nullptr, nullptr);
  made_.push_back(top);
  const struct {
    ULONG id;
    const char* damage;
  } cases[] = {
      {2, "shorter than the header"},
      {3, "ends inside an item record"},
      {4, "the last text cut short"},
      {5, "a text offset past the end"},
      {6, "a wrong magic"},
      {7, "no frame"},
      {8, "more records than bytes"},
      {9, "an offset that wraps round"},
      {10, "a text that is not UTF-8"},
      {11, "no such template"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(WinLoadDlg(top, top, RecordingDlgProc, module_, c.id, nullptr)) << c.damage;
    // The top window starts without children, so any child found here would be a half-made page
    // left behind by the refused load.
    EXPECT_FALSE(WinQueryWindow(top, QW_TOP)) << c.damage;
  }
  // Template 1 loads from the test module, so here it is the missing module handle alone that
  // causes the refusal.
  EXPECT_FALSE(WinLoadDlg(top, top, RecordingDlgProc, NULLHANDLE, 1, nullptr));
}

}  // namespace

namespace {

using DrawingTest = ControlsTest;

// The colours that a window's pels show, as a set.
std::set<long> ColoursOf(HWND hwnd) {
  // Reads every pel of the window, so a colour counts as shown even when a single pel has it. A
  // window without width or height gives an empty set.
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  std::set<long> colours;
  for (LONG y = 0; y < swp.cy; ++y) {
    for (LONG x = 0; x < swp.cx; ++x) colours.insert(pmhost::ReadPel(hwnd, x, y));
  }
  return colours;
}

TEST_F(DrawingTest, ALabelDrawsInItsForegroundColourAndGreyWhenDisabled) {
  pmhost::DialogItemTemplate red =
      VisibleDialogItem(kStatic, 1, SS_TEXT | DT_CENTER | DT_VCENTER, 10, 10, 100, 10, "~Red");
  // The colour's bytes stand lowest first, which puts red in the third.
  red.presParams.push_back({PP_FOREGROUNDCOLOR, {0x00, 0x00, 0xFF, 0x00}});  // 0x00FF0000
  HWND dialog = Dialog({red});
  HWND label = WinWindowFromID(dialog, 1);
  pmhost::ProcessPendingMessages();
  std::set<long> enabled = ColoursOf(label);
  EXPECT_TRUE(enabled.count(0xFF0000)) << "the text and its mnemonic's underline";
  EXPECT_TRUE(enabled.count(0xCCCCCC)) << "the background";

  // The change of state has to be followed by a run of the message queue, so that the label is
  // painted again before its pels are read.
  WinEnableWindow(label, FALSE);
  pmhost::ProcessPendingMessages();
  std::set<long> disabled = ColoursOf(label);
  // Not one red pel may remain, so the mnemonic's underline has to turn grey along with the text.
  EXPECT_FALSE(disabled.count(0xFF0000));
  EXPECT_TRUE(disabled.count(0x808080));
}

}  // namespace
