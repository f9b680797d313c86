// The figures' texts: their formats, their seven-character limit and where they are written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "metrics/metrics.h"

namespace {

// Pins down the texts FormatFigure writes and where SetMetricText puts them. Format fills its
// buffer with '#' first, so a missing terminator or a wrong returned length shows up in the
// comparison. The sweep over magnitudes uses a longer buffer to notice writing past the field. The
// SetMetricText tests change global tables, so their fixture resets these before and after.
std::string Format(double value) {
  char text[METRIC_TEXT_SIZE];
  std::memset(text, '#', sizeof text);
  const int length = FormatFigure(value, text);
  EXPECT_EQ(length, static_cast<int>(strnlen(text, sizeof text))) << value;
  return std::string(text, strnlen(text, sizeof text));
}

// The form is chosen by the length after rounding. 9999999.6 would round to 10000000, eight
// characters, so it becomes 10000k. A minus sign takes a place too: 12345.6 would fit with its
// decimal, but -12345.6 has eight characters and becomes -12346.
TEST(FormatFigure, WritesEachRangeInItsForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {12.34, "12.3"},
      {100.0, "100.0"},
      {10240000 / BYTES_PER_MB, "10.0"},
      {-0.5, "-0.5"},
      {-2097.2, "-2097.2"},
      {99999.9, "99999.9"},
      // Rounding up to 100000.0 would need eight characters.
      {99999.96, "100000"},
      {100000.0, "100000"},
      {1234567.8, "1234568"},
      {9999999.4, "9999999"},
      {9999999.6, "10000k"},
      {12345678.0, "12346k"},
      {999999000.0, "999999k"},
      {2e9, "2000M"},
      // The largest 64-bit byte count in the panel's unit.
      {9223372036854775807.0 / BYTES_PER_MB, "9007G"},
      // Negative figures go by magnitude and give up a digit for their sign.
      {-9999.9, "-9999.9"},
      {-12345.6, "-12346"},
      {-99999.9, "-100000"},
      {-150000.0, "-150000"},
      {-1234567.0, "-1235k"},
      {-99999999.0, "-100M"},
      {-9223372036854775807.0 / BYTES_PER_MB, "-9007G"},
      {1e300, "1e+300"},
      {-1e300, "-1e+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.value), c.text) << c.value;
}

TEST(FormatFigure, EveryMagnitudeFitsTheField) {
  for (int exponent = -3; exponent <= 24; ++exponent) {
    // The mantissas just under 10 round up to one digit more, which is where a text could grow
    // past the field.
    for (double mantissa : {1.0, 4.99999, 5.0, 9.9994, 9.99995, 9.999999}) {
      for (double sign : {1.0, -1.0}) {
        const double value = sign * mantissa * std::pow(10.0, exponent);
        // The eight spare bytes let an overrun be seen: the first byte after the field must still
        // be '#'.
        char text[METRIC_TEXT_SIZE + 8];
        std::memset(text, '#', sizeof text);
        const int length = FormatFigure(value, text);
        ASSERT_GT(length, 0) << value;
        ASSERT_LE(length, METRIC_TEXT_SIZE - 1) << value;
        ASSERT_EQ(text[length], '\0') << value;
        ASSERT_EQ(text[METRIC_TEXT_SIZE], '#') << value;
      }
    }
  }
}

class SetMetricTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMetricsForTest(); }
  void TearDown() override { ResetMetricsForTest(); }
};

TEST_F(SetMetricTextTest, ItemGetsItsText) {
  const struct {
    MetricId id;
    double value;
    const char* text;
  } cases[] = {
      {METRIC_MEM, 12.34, "12.3"},
      {METRIC_SFS, 10.0, "10.0"},
      {METRIC_ASS, -0.5, "-0.5"},
      {METRIC_CPU, 100.0, "100.0"},
  };
  for (const auto& c : cases) {
    MetricItem& item = MetricItems[c.id - METRIC_MEM];
    SetMetricText(c.id, c.value);
    EXPECT_STREQ(item.text, c.text);
    EXPECT_EQ(item.textLength, static_cast<LONG>(std::strlen(c.text)));
  }
  EXPECT_EQ(RedrawMask.load(), 0u) << "the caller raises the bit";
}

TEST_F(SetMetricTextTest, DriveRowGetsOnlyItsText) {
  DriveTable = new DriveEntry[3]();
  DriveCount = 3;
  for (LONG i = 0; i < DriveCount; ++i) {
    DriveTable[i].driveNumber = 3 + i;
    DriveTable[i].usedAngle = 90;
  }
  // For a drive the id is the row index: row 2 is written, although its drive number is 5.
  SetMetricText(2, 24.414);

  EXPECT_STREQ(DriveTable[2].text, "24.4");
  EXPECT_EQ(DriveTable[2].textLength, 4);
  EXPECT_EQ(DriveTable[2].usedAngle, 90);
  EXPECT_EQ(DriveTable[2].freeBytes, 0u);
  for (LONG i : {0, 1}) EXPECT_EQ(DriveTable[i].textLength, 0) << i;
  for (const MetricItem& item : MetricItems) EXPECT_EQ(item.textLength, 0);
  EXPECT_EQ(RedrawMask.load(), 0u);
}

}  // namespace
