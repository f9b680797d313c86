// Device parameters, sizes and file-system names of drives.
#include <cstring>

#include "kernel/machine.h"

using namespace pmhost::kernel;

namespace {

constexpr ULONG kDeviceParameterBytes = 36;
constexpr BYTE kDeviceTypeOther = 7;  // removable media: diskettes, compact discs
constexpr USHORT kAttributeNotRemovable = 0x0001;
constexpr USHORT kFsAttachLocal = 3;
constexpr USHORT kFsAttachRemote = 4;

// Copies bytewise, because the fields lie in a caller's byte buffer that need not be aligned for a
// USHORT.
void PutUshort(BYTE* at, USHORT value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, void* pParams, ULONG cbParmLenMax,
                   ULONG* pcbParmLen, void* pData, ULONG cbDataLenMax, ULONG* pcbDataLen) {
  if (hDevice.value != 0xFFFFFFFFu) return ERROR_INVALID_HANDLE;
  if (category != IOCTL_DISK || function != DSK_GETDEVICEPARAMS) return ERROR_INVALID_FUNCTION;
  // Two parameter bytes are needed because the unit is read from the second one.
  if (pParams == nullptr || cbParmLenMax < 2 || pData == nullptr ||
      cbDataLenMax < kDeviceParameterBytes) {
    return ERROR_INVALID_PARAMETER;
  }
  const auto* params = static_cast<const BYTE*>(pParams);
  // The packet counts units from 0 and the drive map counts from 1, so unit 2 is drive 3, C:.
  const ULONG driveNumber = static_cast<ULONG>(params[1]) + 1;
  // Held until the end of the call, since the Drive pointer found below points into this map.
  const auto map = CurrentMachine()->Drives();
  const Drive* drive = map->Find(driveNumber);
  if (drive == nullptr) return ERROR_INVALID_DRIVE;
  // A network drive has no device of its own to describe.
  if (drive->device == DeviceKind::network) return ERROR_NOT_SUPPORTED;

  auto* data = static_cast<BYTE*>(pData);
  // Fields that are not set below read as zero.
  std::memset(data, 0, kDeviceParameterBytes);
  PutUshort(data + 0, 512);  // bytes per sector
  data[2] = 1;               // sectors per cluster
  const bool fixed = drive->device == DeviceKind::fixed;
  data[10] = fixed ? 0xF8 : 0xF0;  // media descriptor
  data[DEVICE_TYPE_OFFSET] = fixed ? DEVTYPE_FIXED : kDeviceTypeOther;
  PutUshort(data + 34, fixed ? kAttributeNotRemovable : 0);
  if (pcbParmLen != nullptr) *pcbParmLen = 2;
  if (pcbDataLen != nullptr) *pcbDataLen = kDeviceParameterBytes;
  return NO_ERROR;
}

// The arguments are checked before the machine is asked, and the buffer is written only at the
// very end, so it stays untouched on every error.
APIRET DosQueryFSInfo(ULONG disknum, ULONG level, void* pBuf, ULONG cbBuf) {
  if (level != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
  if (pBuf == nullptr) return ERROR_INVALID_PARAMETER;
  if (cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
  const auto machine = CurrentMachine();
  const auto map = machine->Drives();
  ULONG drive = disknum;
  if (drive == 0) {
    ULONG logical = 0;
    // Cannot fail here, as both pointers are valid. It locks the directory state itself.
    DosQueryCurrentDisk(&drive, &logical);
  }
  const Drive* d = map->Find(drive);
  if (d == nullptr) return ERROR_INVALID_DRIVE;
  DriveSpace space;
  if (!machine->QueryDriveSpace(drive, *d, &space)) return ERROR_NOT_READY;
  // Sizes are given in units of one byte, so that every file system's figures fit exactly
  // whatever its block size.
  FSALLOCATE answer;
  answer.idFileSystem = 0;
  answer.cSectorUnit = 1;
  answer.cbSector = 1;
  answer.cUnit = space.totalBytes;
  answer.cUnitAvail = space.freeBytes;
  // The answer is built apart and copied, so pBuf needs no particular alignment.
  std::memcpy(pBuf, &answer, sizeof answer);
  return NO_ERROR;
}

APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG, ULONG level, BYTE* pfsqb, ULONG* pcbBuffLength) {
  if (level != FSAIL_QUERYNAME) return ERROR_INVALID_LEVEL;
  if (pszDeviceName == nullptr || pfsqb == nullptr || pcbBuffLength == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  // Setting bit 0x20 folds capitals to small letters: 'C', 0x43, becomes 0x63.
  const char letter = static_cast<char>(pszDeviceName[0] | 0x20);
  // The order of the tests matters: each one fails on a terminating zero, or on a missing colon,
  // before the next character is read, so a short name is never read past its end.
  if (letter < 'a' || letter > 'z' || pszDeviceName[1] != ':' || pszDeviceName[2] != '\0') {
    return ERROR_INVALID_DRIVE;
  }
  const auto map = CurrentMachine()->Drives();
  const Drive* drive = map->Find(static_cast<ULONG>(letter - 'a' + 1));
  if (drive == nullptr) return ERROR_INVALID_DRIVE;

  const char name[3] = {static_cast<char>(letter - 'a' + 'A'), ':', '\0'};
  const std::string& fsName = drive->fsName;
  // Four 16-bit fields, the device name, the driver name and an empty attach-data block.
  const ULONG needed = 8 + 3 + static_cast<ULONG>(fsName.size()) + 1 + 1;
  // When the buffer is too small only the length is written, so a caller can ask again with the
  // right size.
  if (*pcbBuffLength < needed) {
    *pcbBuffLength = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  PutUshort(pfsqb + 0, drive->device == DeviceKind::network ? kFsAttachRemote : kFsAttachLocal);
  // The name lengths leave out the terminating zeros: 2 for "C:", though 3 bytes are copied.
  PutUshort(pfsqb + 2, 2);
  PutUshort(pfsqb + 4, static_cast<USHORT>(fsName.size()));
  PutUshort(pfsqb + 6, 0);
  std::memcpy(pfsqb + 8, name, 3);
  std::memcpy(pfsqb + 11, fsName.c_str(), fsName.size() + 1);
  // The empty attach data is a single zero byte, at offset 16 for "ext4".
  pfsqb[11 + fsName.size() + 1] = 0;
  *pcbBuffLength = needed;
  return NO_ERROR;
}
