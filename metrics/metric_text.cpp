// The texts of the panel's figures, and how a changed reading reaches them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "metrics/metric_reading.h"

namespace {

constexpr int MAX_TEXT_LENGTH = METRIC_TEXT_SIZE - 1;

// Writes `value` with `format` into out when the text fits the field; returns its length or -1.
template <class... Args>
int TryFormat(char* out, const char* format, Args... args) {
  char text[64];
  int length = std::snprintf(text, sizeof text, format, args...);
  if (length < 0 || length > MAX_TEXT_LENGTH) return -1;
  std::memcpy(out, text, static_cast<std::size_t>(length) + 1);
  return length;
}

}  // namespace

int FormatFigure(double value, char* out) {
  // One decimal below 100000, whole numbers above, then thousands (and beyond, millions and
  // milliards), so that every figure keeps to the seven characters of its field. The choice goes
  // by magnitude, and a minus sign that would make a text too long moves it to the next, coarser
  // form: -12345.6 is shown as -12346 rather than cut short.
  int length = -1;
  if (std::fabs(value) < 100000.0) length = TryFormat(out, "%.1f", value);
  if (length < 0) length = TryFormat(out, "%.0f", value);
  static constexpr struct {
    double divisor;
    char suffix;
  } kScales[] = {{1e3, 'k'}, {1e6, 'M'}, {1e9, 'G'}};
  for (const auto& scale : kScales) {
    if (length >= 0) break;
    length = TryFormat(out, "%.0f%c", value / scale.divisor, scale.suffix);
  }
  // Beyond any byte count the panel can meet; still a figure of the right size.
  if (length < 0) length = TryFormat(out, "%.0e", value);
  return length;
}

void SetMetricText(MetricId id, double value) {
  // An item's text stays where the panel's layout put it: the drawing right-aligns it on its
  // row, so only the row's baseline matters, and the layout has set that before any drawing.
  if (id >= METRIC_MEM && id <= METRIC_CPU) {
    MetricItem& item = MetricItems[id - METRIC_MEM];
    item.textLength = FormatFigure(value, item.text);
    return;
  }
  if (id < 0 || id >= DriveCount || DriveTable == nullptr) return;
  DriveEntry& row = DriveTable[id];
  row.textLength = FormatFigure(value, row.text);
}

bool RecordReading(MetricId id, LLONG reading, ULONG redrawBit) {
  MetricItem& item = MetricItems[id - METRIC_MEM];
  if (item.shown && item.lastValue == reading) return false;
  item.lastValue = reading;
  SetMetricText(id, static_cast<double>(reading) / BYTES_PER_MB);
  item.shown = true;
  RedrawMask.fetch_or(redrawBit);
  return true;
}
