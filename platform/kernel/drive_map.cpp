/*
 * Answers which drives exist, as a bit mask or by number; numbers count from 1, table slots from
 * 0.
 */
#include "kernel/machine.h"

namespace pmhost::kernel {

ULONG DriveMap::LogicalBits() const {
  ULONG bits = 0;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (drives[i]) bits |= 1u << i;
  }
  return bits;
}

// The pointer is good only while the map lives.
const Drive* DriveMap::Find(ULONG driveNumber) const {
  if (driveNumber < 1 || driveNumber > drives.size() || !drives[driveNumber - 1]) return nullptr;
  return &*drives[driveNumber - 1];
}

}  // namespace pmhost::kernel
