// The panel's figures read back from drawing journals: the last text at each place is the one
// shown, only the panel's window and the clock's bitmap count, and a journal without a panel
// says so.
#include "shell/panel_figures.h"

#include <gtest/gtest.h>

namespace {

// A full drawing of a panel with two drives (window 42), the clock in its bitmap, and the pad's
// title (window 0).
const std::string kPanel =
    "text 0 6 6 -1 \"LaunchPad\"\n"
    "text 42 4 49 -3 \"c:\"\n"
    "text 42 45 49 -3 \"d:\"\n"
    "text 42 86 49 -3 \"MEM\"\n"
    "text 42 86 34 -3 \"SFS\"\n"
    "text 42 86 19 -3 \"ASS\"\n"
    "text 42 86 4 -3 \"CPU\"\n"
    "text 42 120 49 -3 \"524.3\"\n"
    "text 42 125 34 -3 \"20.0\"\n"
    "text 42 125 19 -3 \"22.4\"\n"
    "text 42 125 4 -3 \"25.5\"\n"
    "text 42 4 4 -3 \"24.4\"\n"
    "text 42 45 4 -3 \"19531k\"\n"
    "text memory 20 1 -2 \"12:07\"\n"
    "text memory 1 22 15 \"16-12-26\"\n";

TEST(PanelFigures, TheLastTextAtEachOfThePanelsPlacesIsTheOneShown) {
  struct Case {
    const char* name;
    std::string journal;
    std::string mem, cpu, freeC, time;
  } cases[] = {
      {"one full drawing", kPanel, "524.3", "25.5", "24.4", "12:07"},
      {"figures drawn again",
       kPanel + "text 42 118 49 -3 \"511.9\"\ntext 42 4 4 -3 \"24.3\"\ntext 42 121 4 -3 "
                "\"100.0\"\ntext memory 20 1 -2 \"12:08\"\n",
       "511.9", "100.0", "24.3", "12:08"},
      {"other windows and broken lines",
       kPanel + "text 65280 10 49 -3 \"MEM\"\ntext 65280 90 49 -3 \"1.0\"\n"
                "text 42 118 49 -3 \"9.9\ntext 42 118 49 x \"9.9\"\nnoise\n",
       "524.3", "25.5", "24.4", "12:07"},
  };
  for (const Case& c : cases) {
    auto figures = shell::ReadPanelFigures(c.journal);
    ASSERT_TRUE(figures) << c.name;
    EXPECT_EQ(figures->mem, c.mem) << c.name;
    EXPECT_EQ(figures->sfs, "20.0") << c.name;
    EXPECT_EQ(figures->ass, "22.4") << c.name;
    EXPECT_EQ(figures->cpu, c.cpu) << c.name;
    ASSERT_EQ(figures->drives.size(), 2u) << c.name;
    EXPECT_EQ(figures->drives[0].name, "c:");
    EXPECT_EQ(figures->drives[0].free, c.freeC) << c.name;
    EXPECT_EQ(figures->drives[1].name, "d:");
    EXPECT_EQ(figures->drives[1].free, "19531k");
    EXPECT_EQ(figures->time, c.time) << c.name;
    EXPECT_EQ(figures->date, "16-12-26");
  }
}

TEST(PanelFigures, AJournalWithoutAPanelSaysSo) {
  for (const char* journal : {"", "text 0 6 6 -1 \"LaunchPad\"\n",
                              "text 42 86 49 -3 \"MEM\"\ntext 42 86 4 -3 \"CPU\"\n"}) {
    EXPECT_FALSE(shell::ReadPanelFigures(journal)) << journal;
  }
  EXPECT_EQ(shell::FormatPanelFigures(std::nullopt), "The panel showed no figures.\n");
}

TEST(PanelFigures, EscapedTextsAreReadAsDrawn) {
  auto figures = shell::ReadPanelFigures(kPanel + "text 42 4 49 -3 \"\\\"\\\\\\x01\"\n");
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->drives[0].name, "\"\\\x01");
}

}  // namespace
