// The processor-load meter's arithmetic: window length, reading, text and bar scale.
#include "panel/cpu_meter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

TEST(ElapsedMilliseconds, UsesOnlyTheLowHalvesAndSurvivesOneWrap) {
  struct Case {
    QWORD start, end;
    ULONG frequency;
    double expectedMs;
  } cases[] = {
      {{0xFFFFFF00, 5}, {0x00000100, 6}, 1000000, 0.512},
      {{1000, 0}, {1000 + 999000, 0}, 1000000, 999.0},
      // The high halves play no part even when they disagree with the low ones.
      {{0, 7}, {1193, 3}, 1193000, 1.0},
      {{42, 0}, {42, 0}, 1000000, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ElapsedMillisecondsBetween(c.start, c.end, c.frequency), c.expectedMs)
        << std::hex << c.start.ulLo << " -> " << c.end.ulLo;
  }
}

TEST(IdleRateMax, IsTheIdleTimeOfAllProcessorsIn999Ms) {
  EXPECT_DOUBLE_EQ(IdleRateMaxFor(1, 1000000), 999000.0);
  EXPECT_DOUBLE_EQ(IdleRateMaxFor(4, 1000000), 3996000.0);
  // A machine that reports no processors still gives a meter that can divide.
  EXPECT_DOUBLE_EQ(IdleRateMaxFor(0, 1000000), 999000.0);
}

std::string TextOf(LONG reading) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", CpuPercentShown(reading));
  return text;
}

// One window of 999 ms with a full idle rate of 1000000 units: the idle units counted are the
// rate, so the per-mille load is (1000000 - d) / 1000.
TEST(CpuReading, FromIdleCountsToTextAndBar) {
  struct Case {
    const char* what;
    ULONG countStart, countEnd;
    LONG reading;
    const char* text;
    LONG scale;
  } cases[] = {
      {"idle as at calibration", 0, 1000000, 5, "0.5", 0},
      {"per mille 44", 0, 956000, 49, "4.9", 0},
      {"per mille 45", 0, 955000, 50, "5.0", 1},
      {"per mille 944", 0, 56000, 949, "94.9", 9},
      {"per mille 945", 0, 55000, 950, "95.0", 10},
      {"counter stood still", 500, 500, 1004, "100.0", 10},
      {"counter went back", 500, 400, 1004, "100.0", 10},
      {"counter wrapped", 0xFFFF0000, 0x000E4240, 5, "0.5", 0},
      {"faster than calibration, -30", 0, 1030000, -25, "0.1", 0},
      {"faster than calibration, -155", 0, 1155000, -150, "0.1", -1},
      {"reading 1 is not above 0.1", 0, 1004000, 1, "0.1", 0},
      {"a load of -5 gives reading 0", 0, 1005000, 0, "0.1", 0},
  };
  for (const Case& c : cases) {
    const LONG reading = CpuReadingFor(c.countStart, c.countEnd, 999.0, 1000000.0);
    EXPECT_EQ(reading, c.reading) << c.what;
    EXPECT_EQ(TextOf(reading), c.text) << c.what;
    EXPECT_EQ(CpuScaleFor(reading), c.scale) << c.what;
  }
}

TEST(CpuReading, WindowsOfNoLengthOrNoCalibrationStayInRange) {
  constexpr LONG kLowest = std::numeric_limits<LONG>::min();
  // A window of zero length: an infinite idle rate reads as the lowest load there is.
  EXPECT_EQ(CpuReadingFor(0, 1000, 0.0, 1000000.0), kLowest + 5);
  // A calibration that found no idle time at all reads the same way.
  EXPECT_EQ(CpuReadingFor(0, 1000, 999.0, 0.0), kLowest + 5);
  // A timer of frequency 0 makes every window endless; with no calibration either, the load is
  // no number at all and is taken as none.
  EXPECT_EQ(CpuReadingFor(0, 1000, std::numeric_limits<double>::infinity(), 0.0), 5);
  EXPECT_EQ(TextOf(kLowest + 5), "0.1");
  EXPECT_EQ(CpuScaleFor(kLowest + 5), -21474835);
  EXPECT_EQ(CpuScaleFor(std::numeric_limits<LONG>::max()), 10);
}

}  // namespace
