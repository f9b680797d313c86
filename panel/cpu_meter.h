// The processor-load meter's arithmetic, kept free of state so that every rule can be checked
// on its own: the length of a measuring window, the reading it gives, the text and the bar.
#pragma once

#include "kernel/doscalls.h"
#include "os2def.h"

// The length of a measuring window in milliseconds. Only the low halves of the two timer readings
// are used, as an unsigned 32-bit difference, so that a single wrap of the low half between them
// still counts right.
double ElapsedMillisecondsBetween(QWORD start, QWORD end, ULONG frequency);

// The idle time that all processors have in 999 ms when nothing runs, in the idle counter's unit
// (ticks of the high-resolution timer). A processor count of 0 is taken as 1, so that the meter
// never divides by zero.
double IdleRateMaxFor(ULONG processors, ULONG frequency);

// The processor-load reading of one window: the busy share in tenths of a percent, truncated
// toward zero, plus 5. The idle counts are 32-bit and may wrap between the two readings; a window
// in which the count did not advance, or seems to have gone back, counts as one unit. Figures
// that do not fit a 32-bit reading (a window of no measurable length) are clamped.
LONG CpuReadingFor(ULONG countStart, ULONG countEnd, double elapsedMs, double idleRateMax);

// The percentage that a reading shows, kept between 0.1 and 100.0.
double CpuPercentShown(LONG reading);

// The number of lit segments of the load bar for a reading: 10 % a segment, at most 10; a
// negative figure lights none.
LONG CpuScaleFor(LONG reading);
