// The panel's figures: the four metric records, the drive table, the redraw mask through which
// their producers tell the drawing what changed, and the swap drive values.
//
// State and its writers:
// - At start-up (panel/startup.cpp, on the shell thread at the first attach, before the update
//   thread exists): ReadSwapPath sets the swap file (metrics/swap_file.h) and SwapDriveNumber;
//   BuildDriveTable makes DriveTable and DriveCount, which stay for the life of the library.
//   None of these change afterwards. Where the figures go on the panel is render's (PanelLayout
//   in render/render.h), by the same index as MetricItems and the rows of DriveTable.
// - Every cycle, on the update thread, holding GaugeLock: the readings of this folder write the
//   figures of MEM, SFS and ASS (value, text, length, `shown`), the drive rows' sizes, texts and
//   angles, and SwapFileAngle and SwapAvailAngle; the update loop (panel/update_loop.cpp) writes
//   the CPU item's figures.
// - The gauges (render/gauges.cpp) read all of it holding GaugeLock, on the update thread or in
//   the panel window's paint on the shell thread.
// - `RedrawMask` (relaxed): the producers above raise their bits while holding GaugeLock; the
//   update loop clears it under GaugeLock before a cycle's figures and sets it whole for a
//   pending full repaint; a paint sets it whole under GaugeLock. GaugeLock, held around every
//   drawing that reads it, orders it against the figures that it names.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "os2def.h"

inline constexpr double BYTES_PER_MB = 1024000.0;

using MetricId = LONG;
inline constexpr MetricId METRIC_MEM = 0x100;
inline constexpr MetricId METRIC_SFS = 0x101;
inline constexpr MetricId METRIC_ASS = 0x102;
inline constexpr MetricId METRIC_CPU = 0x103;

inline constexpr ULONG REDRAW_MEM = 0x00000001;
inline constexpr ULONG REDRAW_SFS = 0x00000002;
inline constexpr ULONG REDRAW_ASS = 0x00000004;
inline constexpr ULONG REDRAW_CPU_TEXT = 0x08000000;
inline constexpr ULONG REDRAW_CPU_BARS = 0x10000000;
inline constexpr ULONG REDRAW_ALL = 0xFFFFFFFF;

// Room for the longest text of a figure and its terminating zero.
inline constexpr int METRIC_TEXT_SIZE = 8;

struct MetricItem {
  // The last raw reading that was formatted: bytes (MEM, SFS, ASS) or the processor-load reading.
  LLONG lastValue = 0;
  char text[METRIC_TEXT_SIZE] = {};
  LONG textLength = 0;
  // Set once the first reading has been formatted, so that a first reading equal to the start
  // value is shown too.
  bool shown = false;
};

struct DriveEntry {
  LONG driveNumber = 0;  // 3 = C: ... 26 = Z:
  char name[4] = {};     // "c:"
  ULLONG totalBytes = 0;
  ULLONG freeBytes = 0;  // also the last value for change detection
  char text[METRIC_TEXT_SIZE] = {};
  LONG textLength = 0;
  LONG usedAngle = 0;
  bool shown = false;  // the first reading has been formatted
};

// MEM, SFS, ASS, CPU; index = MetricId - METRIC_MEM.
extern MetricItem MetricItems[4];
extern DriveEntry* DriveTable;
extern LONG DriveCount;
extern std::atomic<ULONG> RedrawMask;

// Taken around every formatting of a text and every drawing of the gauges, so that a paint on
// the shell thread never sees a text that the update thread is rewriting. Taken before any
// presentation space is obtained.
extern std::mutex GaugeLock;

// The swap drive (set once by ReadSwapPath) and the two angles of its pie.
extern LONG SwapDriveNumber;  // -1: no swap drive
extern LONG SwapFileAngle;
extern LONG SwapAvailAngle;

// Drives C: to Z:, the most rows the drive table can have: DriveCount never passes it.
inline constexpr int MAX_DRIVE_ROWS = 24;

// The update thread's readings of the machine, taken apart from their recording: a file system
// that does not answer (a hung network or FUSE mount) can hold a reading for as long as it likes,
// and no lock that a paint or a detach waits for may be held meanwhile.
struct DriveSpaceReading {
  ULLONG totalBytes = 0;
  ULLONG freeBytes = 0;
};
struct MachineReadings {
  std::optional<LLONG> freeMemory;
  std::optional<LLONG> swapFileSize;
  std::optional<DriveSpaceReading> driveSpace[MAX_DRIVE_ROWS];  // by row of the drive table
};
// Takes no lock and changes nothing but `readings`.
void TakeMachineReadings(MachineReadings* readings);

// The calls below do not take GaugeLock themselves: the update thread holds it around each of
// them (and the start-up calls run before the update thread exists), so that a paint never meets
// a text or an angle half rewritten.

// What UpdateFreeMemory, UpdateSwapFileSize and UpdateDriveSpace do with their readings.
void RecordMachineReadings(const MachineReadings& readings);

// Formats value with the figure rules into item `id` (METRIC_MEM..METRIC_CPU) or drive row `id`.
void SetMetricText(MetricId id, double value);
// Writes the text of a figure into `out` (METRIC_TEXT_SIZE bytes); returns its length.
int FormatFigure(double value, char* out);

void ReadSwapPath();
void UpdateFreeMemory();
void UpdateSwapFileSize();
void BuildDriveTable();
void UpdateDriveSpace();

// Back to the state of a freshly loaded library (tests only).
void ResetMetricsForTest();
