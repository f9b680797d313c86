#include "panel/cpu_meter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kWindowMilliseconds = 999.0;

}  // namespace

double ElapsedMillisecondsBetween(QWORD start, QWORD end, ULONG frequency) {
  const ULONG ticks = end.ulLo - start.ulLo;
  const double q = static_cast<double>(ticks) / static_cast<double>(frequency);
  return q * 1000.0;
}

double IdleRateMaxFor(ULONG processors, ULONG frequency) {
  const double count = processors == 0 ? 1.0 : static_cast<double>(processors);
  return count * static_cast<double>(frequency) * kWindowMilliseconds / 1000.0;
}

LONG CpuReadingFor(ULONG countStart, ULONG countEnd, double elapsedMs, double idleRateMax) {
  LONG d = static_cast<LONG>(countEnd - countStart);
  if (d < 1) d = 1;
  const double rate = static_cast<double>(d) / elapsedMs * kWindowMilliseconds;
  double load = (idleRateMax - rate) * 1000.0 / idleRateMax;
  // A window of no measurable length or a calibration of nothing gives infinities or no number
  // at all; converting those to an integer would be undefined, so they are pinned to the range
  // that the reading can hold.
  constexpr double kLowest = std::numeric_limits<LONG>::min();
  constexpr double kHighest = std::numeric_limits<LONG>::max() - 5;
  if (std::isnan(load)) load = 0.0;
  if (load < kLowest) load = kLowest;
  if (load > kHighest) load = kHighest;
  return static_cast<LONG>(load) + 5;
}

double CpuPercentShown(LONG reading) {
  const double v = reading / 10.0;
  double shown = v > 0.1 ? v : 0.1;
  if (!(shown < 100.0)) shown = 100.0;
  return shown;
}

LONG CpuScaleFor(LONG reading) {
  // Computed in 64 bits so that the largest readings do not overflow when 50 is added.
  const std::int64_t scale = (static_cast<std::int64_t>(reading) + 50) / 100;
  return scale >= 10 ? 10 : static_cast<LONG>(scale);
}
