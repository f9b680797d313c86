// pmshell with the real class library on a private headless sway, driven as a user would: the
// pad and drawer as layer surfaces at the bottom centre with the panel's own pels, the arrow
// closing and opening the drawer, a drag to a place kept for the next start, the menu's
// Settings as a toplevel that takes typed keys, F1's help viewer, and the compositor's end
// ending the shell in order. Skipped where sway cannot start.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>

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

  // Whether the screen shows `picture`'s pels in `area`, taken from (fromX, fromY) of it.
  bool Shows(const Picture& picture, int fromX, int fromY, const Area& area) const {
    Picture screen = Screenshot();
    if (screen.width() != kWidth || screen.height() != kHeight) return false;
    for (int y = 0; y < area.cy; ++y) {
      for (int x = 0; x < area.cx; ++x) {
        if (screen.at(area.x + x, area.y + y) != picture.at(fromX + x, fromY + y)) return false;
      }
    }
    return true;
  }

  // Whether the drawer in `drawer` shows the snapshot's figures, the disk pie and the meters on
  // its right: they stand still on the simulated machine, while the clock's seconds go on.
  bool ShowsFigures(const Picture& snapshot, const Area& drawer) const {
    constexpr int kFiguresWidth = 150;
    const int from = drawer.cx - kFiguresWidth;
    return Shows(snapshot, from, 0, Area{drawer.x + from, drawer.y, kFiguresWidth, drawer.cy});
  }

  // Whether the screen shows nothing of the shell's in `area`, only the desktop's colour (that
  // of the top left corner, where nothing stands).
  bool Empty(const Area& area) const {
    Picture screen = Screenshot();
    if (screen.width() != kWidth) return false;
    const std::uint32_t desktop = screen.at(0, 0);
    for (int y = area.y; y < area.y + area.cy; ++y) {
      for (int x = area.x; x < area.x + area.cx; ++x) {
        if (screen.at(x, y) != desktop) return false;
      }
    }
    return true;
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
  // With a button held only a device's motion drags.
  void MoveWithButtonHeld(int x, int y) const {
    testing_process::Run({bin_ + "/wayland_input_devices", "move", std::to_string(x),
                          std::to_string(y), std::to_string(kWidth), std::to_string(kHeight)},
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

  // Whether sway shows a toplevel of app id pmshell titled `title`.
  bool ToplevelShown(const std::string& title) const {
    const std::string tree = Tree();
    return tree.find("\"name\":\"" + title + "\"") != std::string::npos &&
           tree.find("\"app_id\":\"pmshell\"") != std::string::npos;
  }

  // Where sway shows the pels of the toplevel titled `title`: its left and top on the screen.
  POINTL ToplevelOrigin(const std::string& title) const {
    const std::string tree = Tree();
    const std::size_t name = tree.find("\"name\":\"" + title + "\"");
    auto field = [&](const std::string& key, const char* what) {
      std::size_t at = tree.rfind("\"" + key + "\":{", name);
      at = tree.find(std::string("\"") + what + "\":", at);
      return static_cast<LONG>(std::atol(tree.c_str() + at + std::strlen(what) + 3));
    };
    if (name == std::string::npos) return {-1, -1};
    return {field("rect", "x") + field("window_rect", "x"),
            field("rect", "y") + field("window_rect", "y")};
  }

  bool JournalShows(const std::string& text, const std::string& start = "text ") const {
    return shell_e2e::JournalShows(root_ / "journal", text, start);
  }

  // The pad where it starts, on the screen: low in the middle.
  static Area DefaultPad() {
    POINTL p =
        shell::DefaultPlace(shell::kPadWidth, shell::kPadHeight, {RECTL{0, 0, kWidth, kHeight}});
    return Area{static_cast<int>(p.x), kHeight - static_cast<int>(p.y) - shell::kPadHeight,
                shell::kPadWidth, shell::kPadHeight};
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
  const Area pad = DefaultPad();
  ASSERT_TRUE(testing_wait::WaitUntil([&] { return !Empty(pad); }));

  // The pad's menu opens where it is clicked with button 2 (the right button); "Settings" is
  // its first item.
  Click(pad.x + 20, pad.y + 26, "button3");
  const Area menu{pad.x + 20, pad.y + 26 - 2 * shell::kMenuItemHeight + 1, shell::kMenuWidth,
                  2 * shell::kMenuItemHeight};
  // Shown once its first item's dark blue band is there.
  ASSERT_TRUE(
      testing_wait::WaitUntil([&] { return Screenshot().at(menu.x + 2, menu.y + 2) == 0x000080; }));
  Click(menu.x + 10, menu.y + shell::kMenuItemHeight / 2);
  // The pad's title, which the class gives, and " - Settings".
  const std::string title = "WPLumaris - Settings";
  ASSERT_TRUE(testing_wait::WaitUntil([&] { return ToplevelShown(title); }))
      << sway_.Message({"-t", "get_tree"});
  ASSERT_TRUE(JournalShows("\"eMail\""));

  // The notebook's tabs stand on its right, one under the other: ~LaunchPad, ~Clock, ~eMail,
  // ~General; pages start 5 pels in. On ~eMail, "enable" opens the file to monitor to typing.
  const POINTL notebook = ToplevelOrigin(title);
  ASSERT_GE(notebook.x, 0);
  auto clickOnPage = [&](POINTL at) {
    Click(static_cast<int>(notebook.x + at.x),
          static_cast<int>(notebook.y + kNotebookHeight - 1 - at.y));
  };
  clickOnPage({kNotebookWidth - 14, kNotebookHeight - 4 - 10 - 2 * 21});
  ASSERT_TRUE(JournalShows("\"file to monitor\""));
  const POINTL enable = ItemMiddle(20, 114, 140, 10), file = ItemMiddle(20, 89, 140, 8);
  clickOnPage({5 + enable.x, 5 + enable.y});
  clickOnPage({5 + file.x, 5 + file.y});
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
