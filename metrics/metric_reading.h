// What the producers of the four figures share: recording a changed reading into its item.
#pragma once

#include "metrics/metrics.h"

// Stores `reading` into item `id`, formats it in the panel's unit and raises `redrawBit`, unless
// the item has already shown this very reading. Returns whether the reading was new. The caller
// holds GaugeLock.
bool RecordReading(MetricId id, LLONG reading, ULONG redrawBit);

// Each figure's reading, which may wait on a file system, and its recording.
std::optional<LLONG> ReadFreeMemory();
void RecordFreeMemory(std::optional<LLONG> bytes);
std::optional<LLONG> ReadSwapFileSize();
void RecordSwapFileSize(std::optional<LLONG> bytes);
// One reading per row of the drive table.
void ReadDriveSpace(std::optional<DriveSpaceReading>* rows);
void RecordDriveSpace(const std::optional<DriveSpaceReading>* rows);
