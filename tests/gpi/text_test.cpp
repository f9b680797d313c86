/*
 * Checks text by measuring it, by looking at the pels it leaves and by reading the journal it
 * writes. Measured positions are the yardstick: ink, the current position after drawing and the
 * widths of different fonts are all compared with them. The font tests build logical fonts, select
 * them by id and size them with the char box. The journal tests point an environment variable at a
 * temporary file before they draw, then compare its lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

using gpitest::Canvas;

// Returns one entry more than the text has characters; the last is where the next character would
// start.
std::vector<POINTL> Positions(HPS hps, POINTL start, const char* text) {
  std::vector<POINTL> positions(std::strlen(text) + 1);
  EXPECT_TRUE(GpiQueryCharStringPosAt(hps, &start, 0, LONG(std::strlen(text)), text, nullptr,
                                      positions.data()));
  return positions;
}

LONG Width(HPS hps, const char* text) {
  auto positions = Positions(hps, {0, 0}, text);
  return positions.back().x - positions.front().x;
}

// Columns that hold ink (anything but the background) in a band of rows.
std::pair<LONG, LONG> InkColumns(const Canvas& canvas, LONG width, LONG height) {
  // A band without ink leaves left at width and right at -1, so left > right tells the caller that
  // nothing was drawn.
  LONG left = width, right = -1;
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      if (canvas.Pel(x, y) != gpitest::kPaleGray) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

TEST(Text, MeasuredWidthMatchesTheInkDrawn) {
  struct Case {
    const char* text;
    const char* font;
  } cases[] = {{"88888.8", "8.Helv"}, {"MMM", "8.Helv"}, {"c:", "8.Helv"}, {"88:88", "12.Helv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.text);
    Canvas canvas(120, 30, 0, 0, 42, c.font);
    const POINTL start{4, 8};
    auto positions = Positions(canvas.hps(), start, c.text);
    for (size_t i = 1; i < positions.size(); ++i) {
      EXPECT_GT(positions[i].x, positions[i - 1].x);
      EXPECT_EQ(positions[i].y, start.y);
    }
    EXPECT_EQ(positions.front(), start);
    GpiSetColor(canvas.hps(), CLR_DEFAULT);
    ASSERT_EQ(GpiCharStringAt(canvas.hps(), &start, LONG(std::strlen(c.text)), c.text), GPI_OK);
    auto [left, right] = InkColumns(canvas, 120, 30);
    ASSERT_LE(left, right) << "nothing drawn";
    // Ink lies between the first and the end position, short of them only by the side bearings.
    EXPECT_GE(left, positions.front().x);
    EXPECT_LE(left, positions.front().x + 2);
    // The last inked column may fall on the end position itself but not beyond it.
    EXPECT_LT(right, positions.back().x + 1);
    EXPECT_GE(right, positions.back().x - 3);
    POINTL after;
    // Drawing must leave the current position where measuring said the text would end.
    GpiQueryCurrentPosition(canvas.hps(), &after);
    EXPECT_EQ(after, positions.back());
  }
}

// A text laid out again at another start, as a panel redraws the same value, lands exactly where
// the first layout, moved, would put it: the same places and the same pels.
TEST(Text, ATextDrawnAgainElsewhereIsTheSameTextMoved) {
  const char* text = "98.7 \xE9";
  // The temporary canvas lives until the end of the statement, so its space is still valid during
  // the measuring, and the positions come back by value.
  const std::vector<POINTL> first = Positions(Canvas(1, 1).hps(), {3, 5}, text);
  const std::vector<POINTL> again = Positions(Canvas(1, 1).hps(), {10, 7}, text);
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].x - first[i].x, 7) << i;
    EXPECT_EQ(again[i].y - first[i].y, 2) << i;
  }

  Canvas a(60, 20), b(60, 20);
  const POINTL at{3, 5}, moved{10, 7};
  GpiCharStringAt(a.hps(), &at, LONG(std::strlen(text)), text);
  GpiCharStringAt(b.hps(), &moved, LONG(std::strlen(text)), text);
  // The bounds keep the shifted pel inside the second canvas: at most 49 + 7 = 56 of 60 columns
  // and 12 + 2 = 14 of 20 rows.
  for (LONG y = 0; y < 13; ++y)
    for (LONG x = 0; x < 50; ++x) ASSERT_EQ(a.Pel(x, y), b.Pel(x + 7, y + 2)) << x << "," << y;
}

TEST(Text, HelvHasHelveticaMetricsNotTheWiderDefaultSans) {
  // Large enough that rounding advances to whole pels does not hide the difference.
  Canvas helv(10, 10, 0, 0, 1, "20.Helv");
  Canvas dejavu(10, 10, 0, 0, 1, "20.DejaVu Sans");
  const LONG helvWidth = Width(helv.hps(), "8888888888");
  // The factor demands a clear gap: if Helv measures 100 pels, the other face must exceed 110.
  EXPECT_LT(helvWidth * 1.1, Width(dejavu.hps(), "8888888888"));
}

TEST(Text, TransformableLogicalFontTakesItsSizeFromTheCharBox) {
  Canvas canvas(64, 64, 0, 0, 43, "");
  HPS hps = canvas.hps();
  // Taken before any logical font or char box is set, for the comparison at the end.
  const LONG defaultWidth = Width(hps, "88:88");
  FATTRS attrs;
  attrs.usRecordLength = sizeof attrs;
  attrs.lMatch = 41;
  std::strcpy(attrs.szFacename, "Helv Bold");
  attrs.usCodePage = 850;
  attrs.lMaxBaselineExt = 20;
  attrs.lAveCharWidth = 8;
  attrs.fsType = FATTR_TYPE_KERNING;
  attrs.fsFontUse = FATTR_FONTUSE_TRANSFORMABLE;
  ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &attrs), FONT_MATCH);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &attrs), GPI_ERROR) << "id already in use";
  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  SIZEF big{MAKEFIXED(19, 0), MAKEFIXED(19, 0)}, small{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
  GpiSetCharBox(hps, &big);
  const LONG bigWidth = Width(hps, "88:88");
  GpiSetCharBox(hps, &small);
  const LONG smallWidth = Width(hps, "88:88");
  // 19 / 12 is about 1.58; the tolerance accepts roughly 1.43 to 1.73, since advances are rounded
  // to whole pels.
  EXPECT_NEAR(double(bigWidth) / smallWidth, 19.0 / 12.0, 0.15);
  EXPECT_GT(bigWidth, 40);  // five bold glyphs of a 19-pel em
  EXPECT_LT(bigWidth, 64);  // the clock's time fits its bitmap

  // The default font is selected again before id 1 is deleted, so the font being deleted is not
  // the current one.
  ASSERT_TRUE(GpiSetCharSet(hps, LCID_DEFAULT));
  EXPECT_TRUE(GpiDeleteSetId(hps, 1));
  EXPECT_FALSE(GpiSetCharSet(hps, 1));
  // The char box is still 12 pels here, and the default font must keep its first width all the
  // same.
  EXPECT_EQ(Width(hps, "88:88"), defaultWidth);
}

TEST(Text, BoldIsWiderThanRegular) {
  Canvas canvas(8, 8, 0, 0, 1, "");
  HPS hps = canvas.hps();
  FATTRS attrs;
  std::strcpy(attrs.szFacename, "Helv");
  attrs.fsFontUse = FATTR_FONTUSE_TRANSFORMABLE;
  GpiCreateLogFont(hps, nullptr, 1, &attrs);
  // Only the face name changes between the two fonts, so a difference in width comes from the
  // weight.
  std::strcpy(attrs.szFacename, "Helv Bold");
  GpiCreateLogFont(hps, nullptr, 2, &attrs);
  SIZEF box{MAKEFIXED(19, 0), MAKEFIXED(19, 0)};
  // Set once for both fonts: the box belongs to the space and stays in force when the character
  // set changes.
  GpiSetCharBox(hps, &box);
  GpiSetCharSet(hps, 1);
  const LONG regular = Width(hps, "MEM 88:88");
  GpiSetCharSet(hps, 2);
  EXPECT_GT(Width(hps, "MEM 88:88"), regular);
}

// Gives a test its own journal file, named through the environment while the test runs.
class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "gpi-journal.txt";
    // Removes what an earlier test left, as its lines would otherwise be counted in this one.
    std::remove(path_.c_str());
    setenv("PMSHELL_JOURNAL", path_.c_str(), 1);
  }
  void TearDown() override { unsetenv("PMSHELL_JOURNAL"); }

  // Reads the whole file afresh on each call. A file that does not exist gives no lines, which is
  // what a test expecting silence needs.
  std::vector<std::string> Lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string path_;
};

TEST_F(JournalTest, RecordsEveryTextWithWindowPositionAndColour) {
  Canvas canvas(100, 40, 5, 5, 42);
  // The point lies outside the 100 by 40 window, yet the text must be recorded, with the
  // coordinates as passed and not shifted by the window's origin.
  POINTL at{107, 49};
  GpiSetColor(canvas.hps(), CLR_DEFAULT);
  GpiCharStringAt(canvas.hps(), &at, 3, "MEMORY");  // only the count's characters

  HDC hdc = DevOpenDC(HAB{}, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL size{};
  HPS memory = GpiCreatePS(HAB{}, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  GpiSetColor(memory, CLR_PALEGRAY);
  at = {1, 22};
  GpiCharStringAt(memory, &at, 8, "16-12-26");
  GpiSetColor(memory, CLR_WHITE);
  at = {0, 1};
  GpiCharStringAt(memory, &at, 4, "a\"b\n");
  GpiDestroyPS(memory);
  DevCloseDC(hdc);

  // A record holds the window's id or the word memory, then x, y, the colour index and the quoted
  // text. A quote and a line feed inside the text are escaped, which keeps a record on one line.
  // The canvas is still alive here, so records must reach the file without waiting for its end.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "text 42 107 49 -3 \"MEM\"",
                         "text memory 1 22 15 \"16-12-26\"",
                         "text memory 0 1 -2 \"a\\\"b\\x0A\"",
                     }));
}

TEST_F(JournalTest, MeasuringWritesNothing) {
  Canvas canvas(10, 10);
  Positions(canvas.hps(), {0, 0}, "MMM");
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
