// The drive table: which drives get a pie, their free space, and the swap drive's figures.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "kernel/doscalls.h"
#include "metrics/metric_reading.h"
#include "metrics/swap_file.h"

namespace {

constexpr ULONG DRIVES_C_TO_Z = 0x03FFFFFC;
constexpr ULONG FIRST_DRIVE_INDEX = 2;  // C:
constexpr ULONG LAST_DRIVE_INDEX = 25;  // Z:
constexpr std::size_t FS_NAME_BUFFER_SIZE = 2048;
constexpr std::size_t DEVICE_PARAMS_SIZE = 36;

// Local disk file systems; anything else (CD-ROM, network, pseudo file systems) gets no pie.
// FUSEBLK is a disk through a FUSE driver (ntfs-3g).
constexpr const char* LOCAL_FILE_SYSTEMS[] = {
    "FAT",  "HPFS",  "JFS", "EXT2",     "EXT3",    "EXT4",     "XFS",    "BTRFS",
    "F2FS", "EXFAT", "ZFS", "BCACHEFS", "FUSEBLK", "REISERFS", "NILFS2", "NTFS"};

bool IsFixedDisk(ULONG driveIndex) {
  BYTE params[2] = {0, static_cast<BYTE>(driveIndex)};
  ULONG paramsLength = sizeof params;
  BYTE data[DEVICE_PARAMS_SIZE] = {};
  ULONG dataLength = sizeof data;
  // A failed call leaves the zero-filled device type, which is no fixed disk.
  DosDevIOCtl(HFILE{0xFFFFFFFF}, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, sizeof params,
              &paramsLength, data, sizeof data, &dataLength);
  return data[DEVICE_TYPE_OFFSET] == DEVTYPE_FIXED;
}

bool HasLocalFileSystem(const char* driveName) {
  BYTE buffer[FS_NAME_BUFFER_SIZE] = {};
  ULONG length = sizeof buffer;
  if (DosQueryFSAttach(driveName, 0, FSAIL_QUERYNAME, buffer, &length) != NO_ERROR) return false;
  // After four 16-bit fields come the device name and its zero, then the driver's name.
  USHORT deviceNameLength = 0;
  std::memcpy(&deviceNameLength, buffer + 2, sizeof deviceNameLength);
  const std::size_t offset = 8 + std::size_t{deviceNameLength} + 1;
  if (offset >= sizeof buffer) return false;
  const char* driver = reinterpret_cast<const char*>(buffer + offset);
  if (strnlen(driver, sizeof buffer - offset) == sizeof buffer - offset) return false;
  for (const char* name : LOCAL_FILE_SYSTEMS) {
    if (std::strcmp(driver, name) == 0) return true;
  }
  return false;
}

bool QueryAllocation(ULONG driveNumber, FSALLOCATE* allocation) {
  return DosQueryFSInfo(driveNumber, FSIL_ALLOC, allocation, sizeof *allocation) == NO_ERROR;
}

// Degrees of the pie of a drive of `totalBytes` that `partBytes` take, truncated toward zero; a
// drive that reports no size has no angles.
LONG PieAngle(double partBytes, ULLONG totalBytes) {
  if (totalBytes == 0) return 0;
  const double degrees = std::trunc(partBytes * 360.0 / static_cast<double>(totalBytes));
  // A reserve far beyond its drive's size must not push the angle past what a LONG holds.
  constexpr double kLimit = std::numeric_limits<LONG>::max();
  return static_cast<LONG>(std::clamp(degrees, -kLimit, kLimit));
}

double Bytes(ULLONG count) {
  return static_cast<double>(count);
}

}  // namespace

void BuildDriveTable() {
  // The drives are chosen once for the life of the library.
  if (DriveTable != nullptr) return;
  ULONG currentDrive = 0;
  ULONG driveMap = 0;
  DosQueryCurrentDisk(&currentDrive, &driveMap);
  const int room = std::popcount(driveMap & DRIVES_C_TO_Z);
  DriveTable = new (std::nothrow) DriveEntry[room]();
  if (DriveTable == nullptr) return;

  for (ULONG index = FIRST_DRIVE_INDEX; index <= LAST_DRIVE_INDEX; ++index) {
    if ((driveMap & (1u << index)) == 0 || !IsFixedDisk(index)) continue;
    const ULONG driveNumber = index + 1;
    FSALLOCATE allocation;
    if (!QueryAllocation(driveNumber, &allocation)) continue;
    DriveEntry& row = DriveTable[DriveCount];
    std::snprintf(row.name, sizeof row.name, "%c:", static_cast<char>('a' + index));
    if (!HasLocalFileSystem(row.name)) {
      row = DriveEntry{};
      continue;
    }
    row.driveNumber = static_cast<LONG>(driveNumber);
    row.totalBytes = allocation.cUnit * allocation.cSectorUnit * allocation.cbSector;
    row.freeBytes = 0;
    ++DriveCount;
  }
  UpdateDriveSpace();
}

void ReadDriveSpace(std::optional<DriveSpaceReading>* rows) {
  for (LONG rowIndex = 0; rowIndex < DriveCount; ++rowIndex) {
    FSALLOCATE allocation;
    rows[rowIndex].reset();
    if (!QueryAllocation(static_cast<ULONG>(DriveTable[rowIndex].driveNumber), &allocation)) {
      continue;
    }
    rows[rowIndex] =
        DriveSpaceReading{allocation.cUnit * allocation.cSectorUnit * allocation.cbSector,
                          allocation.cUnitAvail * allocation.cSectorUnit * allocation.cbSector};
  }
}

void RecordDriveSpace(const std::optional<DriveSpaceReading>* rows) {
  for (LONG rowIndex = 0; rowIndex < DriveCount; ++rowIndex) {
    if (!rows[rowIndex]) continue;
    DriveEntry& row = DriveTable[rowIndex];
    const ULLONG freeBytes = rows[rowIndex]->freeBytes;
    // A drive's size can change (a grown volume, another disk under the same mount point): the
    // pie is measured against what the drive holds now, so that its angles stay within 360.
    const ULLONG totalBytes = rows[rowIndex]->totalBytes;
    const bool totalChanged = totalBytes != row.totalBytes;
    row.totalBytes = totalBytes;
    const bool isSwapDrive = row.driveNumber == SwapDriveNumber;

    if (!row.shown || freeBytes != row.freeBytes || totalChanged) {
      row.freeBytes = freeBytes;
      SetMetricText(rowIndex, Bytes(freeBytes) / BYTES_PER_MB);
      row.shown = true;
      RedrawMask.fetch_or(1u << row.driveNumber);
      if (!isSwapDrive) {
        row.usedAngle = PieAngle(Bytes(row.totalBytes) - Bytes(freeBytes), row.totalBytes);
      }
    }
    if (!isSwapDrive) continue;

    const LLONG assBytes = static_cast<LLONG>(freeBytes) - SwapMinFree;
    if (!RecordReading(METRIC_ASS, assBytes, REDRAW_ASS) && !totalChanged) continue;
    // The pie splits the drive into other files, the swap file and the room the swap file may
    // still grow into.
    const double swapFileBytes =
        static_cast<double>(MetricItems[METRIC_SFS - METRIC_MEM].lastValue);
    row.usedAngle =
        PieAngle(Bytes(row.totalBytes) - Bytes(freeBytes) - swapFileBytes, row.totalBytes);
    SwapFileAngle = PieAngle(swapFileBytes, row.totalBytes);
    SwapAvailAngle = PieAngle(static_cast<double>(assBytes), row.totalBytes);
  }
}

void UpdateDriveSpace() {
  std::optional<DriveSpaceReading> rows[MAX_DRIVE_ROWS];
  ReadDriveSpace(rows);
  RecordDriveSpace(rows);
}
