// The MEM and SFS figures: free memory and the size of the swap file.
#include "kernel/doscalls.h"
#include "metrics/metric_reading.h"
#include "metrics/swap_file.h"

// An empty result keeps a failed query apart from a true reading of 0; RecordFreeMemory then
// leaves the last figure standing.
std::optional<LLONG> ReadFreeMemory() {
  ULLONG available = 0;
  if (DosMemAvail(&available) != NO_ERROR) return std::nullopt;
  return static_cast<LLONG>(available);
}

void RecordFreeMemory(std::optional<LLONG> bytes) {
  if (bytes) RecordReading(METRIC_MEM, *bytes, REDRAW_MEM);
}

std::optional<LLONG> ReadSwapFileSize() {
  // The path stays empty when ReadSwapPath found no swap file; SFS then gets no reading.
  if (SwapFilePath[0] == '\0') return std::nullopt;
  FILESTATUS3L status;
  if (DosQueryPathInfo(SwapFilePath, FIL_STANDARDL, &status, sizeof status) != NO_ERROR) {
    return std::nullopt;
  }
  return static_cast<LLONG>(status.cbFile);
}

void RecordSwapFileSize(std::optional<LLONG> bytes) {
  if (bytes) RecordReading(METRIC_SFS, *bytes, REDRAW_SFS);
}

void UpdateFreeMemory() {
  RecordFreeMemory(ReadFreeMemory());
}

void UpdateSwapFileSize() {
  RecordSwapFileSize(ReadSwapFileSize());
}

void TakeMachineReadings(MachineReadings* readings) {
  readings->freeMemory = ReadFreeMemory();
  readings->swapFileSize = ReadSwapFileSize();
  // Fills only the first DriveCount rows of the array, the same ones that RecordDriveSpace visits.
  ReadDriveSpace(readings->driveSpace);
}

void RecordMachineReadings(const MachineReadings& readings) {
  RecordFreeMemory(readings.freeMemory);
  // Must come before the drives: RecordDriveSpace takes the swap file's share of the pie from the
  // SFS item's lastValue, which would otherwise be the previous cycle's.
  RecordSwapFileSize(readings.swapFileSize);
  RecordDriveSpace(readings.driveSpace);
}
