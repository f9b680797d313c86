// pmshell with the real class library on a private headless sway, driven as a user would: the
// pad and drawer as layer surfaces at the bottom centre with the panel's own pels, the arrow
// closing and opening the drawer, a drag to a place kept for the next start, the menu's
// Settings as a toplevel that takes typed keys, F1's help viewer, the clipboard both ways with
// wl-clipboard, "Float above other windows" putting the panel over or under the notebook, an
// output's scale, a second output, and the compositor's end ending the shell in order. Skipped
// where sway cannot start.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "controls/controls.h"
#include "display/sway_server.h"
#include "pm/win.h"
#include "shell/end_to_end.h"
#include "shell/launchpad_place.h"
#include "shell/launchpad_windows.h"
#include "testclass/run_process.h"
#include "testclass/scratch_dir.h"
#include "testclass/test_machine.h"
#include "testclass/wait_until.h"

namespace {

namespace fs = std::filesystem;
using shell_e2e::ItemMiddle;
using shell_e2e::ReadFile;

constexpr int kWidth = SwayServer::kWidth, kHeight = SwayServer::kHeight;
constexpr char kHelpTitle[] = "the system Lumaris - online hints";
constexpr int kNotebookWidth = 420, kNotebookHeight = 300;
// The pad's title, which the class gives, and " - Settings".
constexpr char kSettingsTitle[] = "WPLumaris - Settings";
// The drawer's right part, where the disk pie and the meters stand.
constexpr int kFiguresWidth = 150;

// A PNG's pels as 0xRRGGBB, top row first.
class Picture {
 public:
  explicit Picture(const std::string& png) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      width_ = cairo_image_surface_get_width(s);
      height_ = cairo_image_surface_get_height(s);
      const int stride = cairo_image_surface_get_stride(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) pels_.push_back(row[x] & 0xFFFFFF);
      }
    }
    cairo_surface_destroy(s);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t at(int x, int y) const { return pels_[static_cast<std::size_t>(y) * width_ + x]; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pels_;
};

// A window's area on the screen: left, top (screen rows run down), width, height.
struct Area {
  int x, y, cx, cy;
};

class PmshellOnSway : public testing::Test {
 protected:
  void SetUp() override {
    if (!sway_.reason().empty()) GTEST_SKIP() << sway_.reason();
    bin_ = std::getenv("LUMARIS_BIN_DIR");
    machine_ = shell_e2e::InstallPanel(root_, bin_, {{"DISPLAY", ""}});
    ASSERT_FALSE(machine_.empty());
    devices_.emplace(std::vector<std::string>{bin_ + "/wayland_input_devices"}, root_.path(),
                     sway_.Environment());
    ASSERT_TRUE(devices_->ReadOutputUntil("ready\n"));
    Park();
  }

  std::map<std::string, std::string> Env() const {
    auto env = sway_.Environment();
    env["PMSHELL_HOME"] = root_ / "home";
    env["PMSHELL_MACHINE"] = machine_;
    env["PMSHELL_JOURNAL"] = root_ / "journal";
    return env;
  }

  Picture Screenshot() const {
    const std::string file = root_ / "screen.png";
    fs::remove(file);
    testing_process::Run({"/usr/bin/grim", file}, root_.path(), sway_.Environment());
    return Picture(file);
  }

  // Whether the screen shows `picture`'s pels in `area`, taken from (fromX, fromY) of it. The
  // area is in the compositor's layout, where an output of scale 2 shows each pel as a 2 x 2
  // block of the screenshot.
  bool Shows(const Picture& picture, int fromX, int fromY, const Area& area, int scale = 1) const {
    Picture screen = Screenshot();
    if (screen.width() < (area.x + area.cx) * scale ||
        screen.height() < (area.y + area.cy) * scale) {
      return false;
    }
    for (int y = 0; y < area.cy * scale; ++y) {
      for (int x = 0; x < area.cx * scale; ++x) {
        if (screen.at(area.x * scale + x, area.y * scale + y) !=
            picture.at(fromX + x / scale, fromY + y / scale)) {
          return false;
        }
      }
    }
    return true;
  }

  // Whether the drawer in `drawer` shows the snapshot's figures, the disk pie and the meters on
  // its right: they stand still on the simulated machine, while the clock's seconds go on.
  bool ShowsFigures(const Picture& snapshot, const Area& drawer, int scale = 1) const {
    const int from = drawer.cx - kFiguresWidth;
    return Shows(snapshot, from, 0, Area{drawer.x + from, drawer.y, kFiguresWidth, drawer.cy},
                 scale);
  }

  // Whether the screen shows nothing of the shell's in `area`, only the desktop's colour (that
  // of the top left corner, where nothing stands).
  bool Empty(const Area& area, int scale = 1) const {
    Picture screen = Screenshot();
    if (screen.width() < (area.x + area.cx) * scale ||
        screen.height() < (area.y + area.cy) * scale) {
      return false;
    }
    const std::uint32_t desktop = screen.at(0, 0);
    for (int y = area.y * scale; y < (area.y + area.cy) * scale; ++y) {
      for (int x = area.x * scale; x < (area.x + area.cx) * scale; ++x) {
        if (screen.at(x, y) != desktop) return false;
      }
    }
    return true;
  }

  // The pad and drawer as the headless display draws them, once the panel's figures stand
  // still: the pels that every display shows at scale 1.
  Picture HeadlessSnapshot() const {
    auto env = Env();
    env["PMSHELL_JOURNAL"] = root_ / "headless-journal";
    const std::string file = root_ / "headless.png";
    testing_process::Process shell({bin_ + "/pmshell", "--headless", "--snapshot", file},
                                   root_.path(), env);
    // The CPU meter's second reading is the panel's last change on the simulated machine.
    if (!shell_e2e::JournalShows(root_ / "headless-journal", "\"25.5\"")) return Picture("");
    shell.Signal(SIGTERM);
    if (shell.Finish().exitStatus != 0) return Picture("");
    return Picture(file);
  }

  void Cursor(const std::vector<std::string>& words) const {
    std::vector<std::string> args{"seat", "-", "cursor"};
    args.insert(args.end(), words.begin(), words.end());
    sway_.Message(args);
  }
  void Click(int x, int y, const char* button = "button1") const {
    Cursor({"set", std::to_string(x), std::to_string(y)});
    Cursor({"press", button});
    Cursor({"release", button});
    Park();
  }
  // Screenshots show the pointer: it waits in the top right corner, off everything.
  void Park() const { Cursor({"set", std::to_string(kWidth - 1), "0"}); }
  // With a button held only a device's motion drags; it moves to a place of the layout of all
  // outputs, `width` x `height`.
  void MoveWithButtonHeld(int x, int y, int width = kWidth, int height = kHeight) const {
    testing_process::Run({bin_ + "/wayland_input_devices", "move", std::to_string(x),
                          std::to_string(y), std::to_string(width), std::to_string(height)},
                         root_.path(), sway_.Environment());
  }
  void Type(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"/usr/bin/wtype"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(testing_process::Run(all, root_.path(), sway_.Environment()).exitStatus, 0);
  }

  // sway's tree of windows as JSON without the spaces between its tokens.
  std::string Tree() const {
    std::string tree;
    bool quoted = false;
    for (char c : sway_.Message({"-t", "get_tree"})) {
      if (c == '"') quoted = !quoted;
      if (quoted || !std::isspace(static_cast<unsigned char>(c))) tree += c;
    }
    return tree;
  }

  // The rectangle `key` ("rect", "window_rect", "deco_rect") of the toplevel titled `title` in
  // `tree`: sway writes a node's rectangles before its name.
  static Area TreeRect(const std::string& tree, const std::string& title, const std::string& key) {
    const std::size_t name = tree.find("\"name\":\"" + title + "\"");
    const std::size_t rect = tree.rfind("\"" + key + "\":{", name);
    if (name == std::string::npos || rect == std::string::npos) return {};
    auto field = [&](const std::string& what) {
      const std::size_t at = tree.find("\"" + what + "\":", rect);
      return std::atoi(tree.c_str() + at + what.size() + 3);
    };
    return {field("x"), field("y"), field("width"), field("height")};
  }

  // Whether sway shows a toplevel of app id pmshell titled `title`.
  bool ToplevelShown(const std::string& title) const {
    const std::string tree = Tree();
    return tree.find("\"name\":\"" + title + "\"") != std::string::npos &&
           tree.find("\"app_id\":\"pmshell\"") != std::string::npos;
  }

  // Where sway shows the pels of the toplevel titled `title`: its left and top on the screen.
  POINTL ToplevelOrigin(const std::string& title) const {
    const std::string tree = Tree();
    if (tree.find("\"name\":\"" + title + "\"") == std::string::npos) return {-1, -1};
    const Area frame = TreeRect(tree, title, "rect"), pels = TreeRect(tree, title, "window_rect");
    return {frame.x + pels.x, frame.y + pels.y};
  }

  // Moves the toplevel titled `title` (floating, as the notebook is) so that its pels start at
  // `to`; true once sway shows them there. sway places a floating window by the top left corner
  // of its frame, above which stands its title bar.
  bool MoveToplevel(const std::string& title, POINTL to) const {
    const std::string tree = Tree();
    const Area pels = TreeRect(tree, title, "window_rect"),
               titleBar = TreeRect(tree, title, "deco_rect");
    sway_.Message({"[title=\"" + title + "\"]", "move", "position", std::to_string(to.x - pels.x),
                   std::to_string(to.y - pels.y - titleBar.cy)});
    return testing_wait::WaitUntil([&] {
      const POINTL at = ToplevelOrigin(title);
      return at.x == to.x && at.y == to.y;
    });
  }

  // Once the pad shows, its menu opens where button 2 (the right button) clicks it; the menu's
  // first item, "Settings", opens the notebook. Where the notebook's pels stand once sway shows
  // it, else (-1, -1).
  POINTL OpenSettings(const Area& pad) const {
    if (!testing_wait::WaitUntil([&] { return !Empty(pad); })) return {-1, -1};
    Click(pad.x + 20, pad.y + 26, "button3");
    const Area menu{pad.x + 20, pad.y + 26 - 2 * shell::kMenuItemHeight + 1, shell::kMenuWidth,
                    2 * shell::kMenuItemHeight};
    // Shown once its first item's dark blue band is there.
    if (!testing_wait::WaitUntil(
            [&] { return Screenshot().at(menu.x + 2, menu.y + 2) == 0x000080; })) {
      return {-1, -1};
    }
    Click(menu.x + 10, menu.y + shell::kMenuItemHeight / 2);
    if (!testing_wait::WaitUntil([&] { return ToplevelShown(kSettingsTitle); })) return {-1, -1};
    return ToplevelOrigin(kSettingsTitle);
  }

  // A click at `at` on the notebook's page, in pels from the notebook's lower left corner.
  void ClickOnPage(POINTL notebook, POINTL at) const {
    Click(static_cast<int>(notebook.x + at.x),
          static_cast<int>(notebook.y + kNotebookHeight - 1 - at.y));
  }
  // The notebook's tabs stand on its right, one under the other: ~LaunchPad, ~Clock, ~eMail,
  // ~General.
  void ClickTab(POINTL notebook, int index) const {
    ClickOnPage(notebook, {kNotebookWidth - 14, kNotebookHeight - 4 - 10 - index * 21});
  }

  // On ~eMail, "enable" opens the file to monitor to typing; a click there gives it the keys.
  bool ClickMailFileField(POINTL notebook) const {
    ClickTab(notebook, 2);
    if (!JournalShows("\"file to monitor\"")) return false;
    // Pages start 5 pels in.
    const POINTL enable = ItemMiddle(20, 114, 140, 10), file = ItemMiddle(20, 89, 140, 8);
    ClickOnPage(notebook, {5 + enable.x, 5 + enable.y});
    ClickOnPage(notebook, {5 + file.x, 5 + file.y});
    return true;
  }

  bool JournalShows(const std::string& text, const std::string& start = "text ") const {
    return shell_e2e::JournalShows(root_ / "journal", text, start);
  }

  // The pad where it starts, on the screen of `width` x `height`: low in the middle.
  static Area DefaultPad(int width = kWidth, int height = kHeight) {
    POINTL p =
        shell::DefaultPlace(shell::kPadWidth, shell::kPadHeight, {RECTL{0, 0, width, height}});
    return Area{static_cast<int>(p.x), height - static_cast<int>(p.y) - shell::kPadHeight,
                shell::kPadWidth, shell::kPadHeight};
  }

  // The drawer just above `pad`, as large as the snapshot shows it.
  static Area DrawerAbove(const Area& pad, const Picture& snapshot) {
    const int cy = snapshot.height() - shell::kPadHeight;
    return Area{pad.x, pad.y - cy, snapshot.width(), cy};
  }

  SwayServer sway_;
  testing_scratch::ScratchDir root_;
  std::string bin_, machine_;
  std::optional<testing_process::Process> devices_;
};

TEST_F(PmshellOnSway, PadAndDrawerShowThePanelsPelsTheArrowTogglesAndADragIsKept) {
  const Area pad = DefaultPad();
  Picture snapshot("");
  Area drawer{};
  {
    testing_process::Process shell({bin_ + "/pmshell", "--snapshot", root_ / "snapshot.png"},
                                   root_.path(), Env());
    // The CPU meter's second reading is the panel's last change on the simulated machine.
    ASSERT_TRUE(JournalShows("\"25.5\""));
    testing_wait::WaitUntil([&] { return !Empty(pad); });
    shell.Signal(SIGTERM);
    ASSERT_EQ(shell.Finish().exitStatus, 0);
    // Taken at the end from the shell's own surfaces: the pels of the headless display.
    snapshot = Picture(root_ / "snapshot.png");
    ASSERT_GT(snapshot.height(), shell::kPadHeight);
    drawer = Area{pad.x, pad.y - (snapshot.height() - shell::kPadHeight), snapshot.width(),
                  snapshot.height() - shell::kPadHeight};
  }

  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  ASSERT_TRUE(JournalShows("\"25.5\""));
  // The pad at the bottom centre and the drawer just above it, pel for pel as the shell drew
  // them.
  EXPECT_TRUE(testing_wait::WaitUntil(
      [&] { return Shows(snapshot, 0, drawer.cy, pad) && ShowsFigures(snapshot, drawer); }));

  // The arrow, in the middle of the pad's top, closes the drawer and opens it again.
  const int arrowX = pad.x + pad.cx / 2, arrowY = pad.y + shell::kArrowBox / 2;
  Click(arrowX, arrowY);
  EXPECT_TRUE(testing_wait::WaitUntil([&] { return Empty(drawer); }));
  Click(arrowX, arrowY);
  EXPECT_TRUE(testing_wait::WaitUntil([&] { return ShowsFigures(snapshot, drawer); }));

  // Button 1 near the pad's lower left corner, away from the arrow, dragged in steps by 100
  // pels right and 100 up; the place is kept in the shell's home, in desktop pels.
  Cursor({"set", std::to_string(pad.x + 10), std::to_string(pad.y + 30)});
  Cursor({"press", "button1"});
  MoveWithButtonHeld(pad.x + 40, pad.y);
  MoveWithButtonHeld(pad.x + 80, pad.y - 40);
  MoveWithButtonHeld(pad.x + 110, pad.y - 70);
  Cursor({"release", "button1"});
  Park();
  const Area moved{pad.x + 100, pad.y - 100, pad.cx, pad.cy};
  const std::string kept =
      std::to_string(moved.x) + " " + std::to_string(kHeight - moved.y - moved.cy) + "\n";
  EXPECT_TRUE(testing_wait::WaitUntil([&] { return ReadFile(root_ / "home/launchpad") == kept; }))
      << ReadFile(root_ / "home/launchpad");
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);

  // The next start stands there, the drawer above it.
  fs::remove(root_ / "journal");
  testing_process::Process again({bin_ + "/pmshell"}, root_.path(), Env());
  ASSERT_TRUE(JournalShows("\"25.5\""));
  const Area drawerMoved{moved.x, moved.y - drawer.cy, drawer.cx, drawer.cy};
  EXPECT_TRUE(testing_wait::WaitUntil(
      [&] { return Shows(snapshot, 0, drawer.cy, moved) && ShowsFigures(snapshot, drawerMoved); }));
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Finish().exitStatus, 0);
}

TEST_F(PmshellOnSway, SettingsIsAToplevelThatTakesKeysAndHelpAndClosesWithoutEndingTheShell) {
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  WinInitialize(0);
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  const POINTL notebook = OpenSettings(DefaultPad());
  ASSERT_GE(notebook.x, 0) << sway_.Message({"-t", "get_tree"});
  const std::string title = kSettingsTitle;
  ASSERT_TRUE(JournalShows("\"eMail\""));
  ASSERT_TRUE(ClickMailFileField(notebook));
  Type({"typed"});
  EXPECT_TRUE(JournalShows("typed\""));
  Type({"-k", "F1"});
  EXPECT_TRUE(testing_wait::WaitUntil([&] { return ToplevelShown(kHelpTitle); }));

  // Closed by the compositor (as from its title bar), the notebook takes its help along and
  // the shell goes on.
  sway_.Message({"[title=\"" + title + "\"]", "kill"});
  EXPECT_TRUE(
      testing_wait::WaitUntil([&] { return !ToplevelShown(title) && !ToplevelShown(kHelpTitle); }));
  EXPECT_FALSE(shell.FinishWithin(std::chrono::milliseconds(0)));
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

TEST_F(PmshellOnSway, TheClipboardCarriesAnEntryFieldsTextToOtherProgramsAndBack) {
  for (const char* tool : {"/usr/bin/wl-copy", "/usr/bin/wl-paste"}) {
    if (access(tool, X_OK) != 0) {
      GTEST_SKIP() << tool << " is not installed (tools/install-deps --tests)";
    }
  }
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  WinInitialize(0);
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  const POINTL notebook = OpenSettings(DefaultPad());
  ASSERT_GE(notebook.x, 0) << sway_.Message({"-t", "get_tree"});
  ASSERT_TRUE(ClickMailFileField(notebook));
  auto paste = [&] {
    return testing_process::Run({"/usr/bin/wl-paste", "--no-newline"}, root_.path(),
                                sway_.Environment(), std::chrono::seconds(10))
        .out;
  };
  auto ctrl = [&](const char* key) { Type({"-M", "ctrl", key, "-m", "ctrl"}); };

  // Typed over what the field held, selected whole and copied: another program pastes it.
  ctrl("a");
  Type({"Grüße"});
  ASSERT_TRUE(JournalShows("\"Grüße\""));
  ctrl("a");
  ctrl("c");
  EXPECT_TRUE(testing_wait::WaitUntil([&] { return paste() == "Grüße"; })) << paste();

  // Another program's text, pasted over the field's.
  testing_process::Process copier({"/usr/bin/wl-copy", "--foreground", "Ölfeld"}, root_.path(),
                                  sway_.Environment());
  ASSERT_TRUE(testing_wait::WaitUntil([&] { return paste() == "Ölfeld"; }));
  ctrl("a");
  ctrl("v");
  EXPECT_TRUE(JournalShows("\"Ölfeld\""));
  copier.Signal(SIGTERM);
  copier.Finish();
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

TEST_F(PmshellOnSway, FloatAboveOtherWindowsPutsThePanelOverOrUnderThem) {
  pmhost::StartDisplay(pmhost::DisplayKind::kHeadless, nullptr);
  WinInitialize(0);
  const Picture snapshot = HeadlessSnapshot();
  ASSERT_GT(snapshot.height(), shell::kPadHeight);
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  const Area pad = DefaultPad(), drawer = DrawerAbove(pad, snapshot);
  ASSERT_TRUE(testing_wait::WaitUntil([&] { return Shows(snapshot, 0, drawer.cy, pad); }));
  const POINTL opened = OpenSettings(pad);
  ASSERT_GE(opened.x, 0) << sway_.Message({"-t", "get_tree"});

  // The notebook moved over the left part of the panel: its right edge, where only tabs stand,
  // over the start of the drawer's figures and its lower edge over the middle of the pad. Its
  // LaunchPad page (the first) stays clear of them.
  const int figures = drawer.cx - kFiguresWidth, edge = figures + kFiguresWidth / 4;
  const POINTL notebook{drawer.x + edge - kNotebookWidth, pad.y + pad.cy / 2 - kNotebookHeight};
  ASSERT_TRUE(MoveToplevel(kSettingsTitle, notebook)) << sway_.Message({"-t", "get_tree"});
  ClickTab(notebook, 0);
  // The page's items keep their distance from its top, 5 pels below the notebook's.
  const POINTL box = ItemMiddle(20, 46, 140, 10);
  const LONG pageTop = pmhost::DialogUnitsToPelsY(80);
  auto clickFloat = [&] {
    Click(static_cast<int>(notebook.x + 5 + box.x),
          static_cast<int>(notebook.y + 5 + pageTop - box.y));
  };
  // The parts of the pad and the figures that the notebook covers when the panel lies under
  // it, and the parts that still show beyond the frame sway draws around the notebook.
  constexpr int kFrame = 4;
  const int half = pad.cy / 2, shownX = edge + kFrame, shownY = half + kFrame;
  const Area padCovered{pad.x, pad.y, pad.cx, half},
      padShown{pad.x, pad.y + shownY, pad.cx, pad.cy - shownY},
      figuresCovered{drawer.x + figures, drawer.y, edge - figures, drawer.cy},
      figuresShown{drawer.x + shownX, drawer.y, drawer.cx - shownX, drawer.cy};
  auto panelOver = [&] {
    return Shows(snapshot, 0, drawer.cy, pad) && ShowsFigures(snapshot, drawer);
  };
  auto panelUnder = [&] {
    return Shows(snapshot, 0, drawer.cy + shownY, padShown) &&
           Shows(snapshot, shownX, 0, figuresShown) && !Shows(snapshot, 0, drawer.cy, padCovered) &&
           !Shows(snapshot, figures, 0, figuresCovered);
  };
  // A pad starts above other windows.
  EXPECT_TRUE(testing_wait::WaitUntil(panelOver));

  clickFloat();
  EXPECT_TRUE(testing_wait::WaitUntil(panelUnder));
  clickFloat();
  EXPECT_TRUE(testing_wait::WaitUntil(panelOver));
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

TEST_F(PmshellOnSway, AnOutputsScaleEnlargesThePanelPelForPel) {
  const Picture snapshot = HeadlessSnapshot();
  ASSERT_GT(snapshot.height(), shell::kPadHeight);
  // An output of 2560 x 1600 at scale 2 has the desktop of 1280 x 800 pels that the other tests
  // have; at scale 1 one as high (the panel's rows depend on the desktop's height).
  auto scaled = [&](const char* scale) {
    sway_.Message({"output", "HEADLESS-1", "resolution", "2560x1600", "scale", scale});
    return testing_wait::WaitUntil([&] {
      std::string outputs = sway_.Message({"-t", "get_outputs"});
      std::erase(outputs, ' ');
      return outputs.find(std::string("\"scale\":") + scale + ".0") != std::string::npos;
    });
  };
  ASSERT_TRUE(scaled("1"));

  // The pad stands where it was left, 100 pels from the left and 40 from the bottom.
  std::ofstream(root_ / "home/launchpad") << "100 40\n";
  const Area pad{100, kHeight - 40 - shell::kPadHeight, shell::kPadWidth, shell::kPadHeight};
  const Area drawer = DrawerAbove(pad, snapshot);
  auto showsAt2 = [&] {
    return Shows(snapshot, 0, drawer.cy, pad, 2) && ShowsFigures(snapshot, drawer, 2);
  };
  {
    // sway draws a buffer of the wrong scale enlarged pel for pel all the same (it can only draw
    // with pixman here, which ignores its scale filter), so the pels cannot tell whether the
    // shell made its buffers for the output's scale: what it asks of the compositor does.
    auto env = Env();
    env["WAYLAND_DEBUG"] = "client";
    const std::string requests = root_ / "requests";
    testing_process::Process shell(
        {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", bin_ + "/pmshell", requests}, root_.path(), env);
    const Area padAt1{pad.x, pad.y + kHeight, pad.cx, pad.cy};
    const Area drawerAt1 = DrawerAbove(padAt1, snapshot);
    EXPECT_TRUE(testing_wait::WaitUntil([&] {
      return Shows(snapshot, 0, drawer.cy, padAt1) && ShowsFigures(snapshot, drawerAt1);
    }));
    // Scaled under the running shell, every pel becomes a 2 x 2 block of the screen, and the
    // panel keeps its distance from the bottom left corner.
    ASSERT_TRUE(scaled("2"));
    EXPECT_TRUE(testing_wait::WaitUntil(showsAt2));
    EXPECT_TRUE(testing_wait::WaitUntil(
        [&] { return ReadFile(requests).find("set_buffer_scale(2)") != std::string::npos; }));
    shell.Signal(SIGTERM);
    EXPECT_EQ(shell.Finish().exitStatus, 0);
  }

  // Started at scale 2, the same; the pad takes the pointer there.
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  EXPECT_TRUE(testing_wait::WaitUntil(showsAt2));
  Click(pad.x + pad.cx / 2, pad.y + shell::kArrowBox / 2);
  EXPECT_TRUE(testing_wait::WaitUntil([&] { return Empty(drawer, 2); }));
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

TEST_F(PmshellOnSway, ThePadStandsOnTheOutputThatHoldsItsPlace) {
  const Picture snapshot = HeadlessSnapshot();
  ASSERT_GT(snapshot.height(), shell::kPadHeight);
  // A second output of 800 x 600 on the right of the first, their tops in line: in desktop pels
  // (y up from the lowest edge) it spans x 1280 to 2080 and y 200 to 800.
  sway_.Message({"create_output"});
  sway_.Message({"output", "HEADLESS-2", "resolution", "800x600", "position", "1280", "0"});
  ASSERT_TRUE(testing_wait::WaitUntil([&] {
    std::string outputs = sway_.Message({"-t", "get_outputs"});
    std::erase_if(outputs, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return outputs.find("\"rect\":{\"x\":1280,\"y\":0,\"width\":800,\"height\":600}") !=
           std::string::npos;
  }));
  std::ofstream(root_ / "home/launchpad") << "1380 250\n";

  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  const Area pad{1380, kHeight - 250 - shell::kPadHeight, shell::kPadWidth, shell::kPadHeight};
  const Area drawer = DrawerAbove(pad, snapshot);
  EXPECT_TRUE(testing_wait::WaitUntil(
      [&] { return Shows(snapshot, 0, drawer.cy, pad) && ShowsFigures(snapshot, drawer); }));
  EXPECT_TRUE(Empty(DefaultPad()));

  // Dragged by 700 pels to the left, wholly onto the first output, the pad and the drawer go on
  // following the pointer and stay there once it is let go; nothing of them is left behind.
  constexpr int kLayoutWidth = 1280 + 800, kLeft = 700;
  Cursor({"set", std::to_string(pad.x + 10), std::to_string(pad.y + 30)});
  Cursor({"press", "button1"});
  for (int dx : {40, 200, 400, 600, kLeft}) {
    MoveWithButtonHeld(pad.x + 10 - dx, pad.y + 30, kLayoutWidth, kHeight);
  }
  Cursor({"release", "button1"});
  Park();
  EXPECT_TRUE(testing_wait::WaitUntil([&] {
    return ReadFile(root_ / "home/launchpad") == std::to_string(1380 - kLeft) + " 250\n";
  })) << ReadFile(root_ / "home/launchpad");
  const Area moved{pad.x - kLeft, pad.y, pad.cx, pad.cy};
  const Area drawerMoved = DrawerAbove(moved, snapshot);
  EXPECT_TRUE(testing_wait::WaitUntil(
      [&] { return Shows(snapshot, 0, drawer.cy, moved) && ShowsFigures(snapshot, drawerMoved); }));
  // sway 1.7 may leave the pels of layer surfaces that moved away on the second headless output
  // until it draws that output whole again, as it does when the output wakes.
  sway_.Message({"output", "HEADLESS-2", "dpms", "off"});
  sway_.Message({"output", "HEADLESS-2", "dpms", "on"});
  EXPECT_TRUE(testing_wait::WaitUntil([&] {
    return Empty(Area{1280, drawer.y, drawer.x + drawer.cx - 1280, drawer.cy + pad.cy});
  }));
  shell.Signal(SIGTERM);
  EXPECT_EQ(shell.Finish().exitStatus, 0);
}

TEST_F(PmshellOnSway, TheCompositorEndingEndsTheShellInOrder) {
  testing_process::Process shell({bin_ + "/pmshell"}, root_.path(), Env());
  ASSERT_TRUE(JournalShows("\"25.5\""));
  ASSERT_FALSE(fs::exists(root_ / "PANEL/wplumars.cfg"));
  sway_.Stop();
  auto result = shell.Finish();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.signal, 0);
  // The drawer was destroyed before the process ended: the class detached and saved.
  EXPECT_TRUE(fs::is_regular_file(root_ / "PANEL/wplumars.cfg")) << result.err;
}

}  // namespace
