// The help table and subtable of a module's resources, decoded (docs/resources.md gives the
// compiled form). The Help Manager finds a window's help panel through them: the table names,
// per application window, the subtable and the extended help panel; the subtable names, per
// window or dialog id, the help panel. The readers refuse damaged bytes and never read past
// their end.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct HelpTableEntry {
  USHORT windowId = 0;
  USHORT subtableId = 0;  // resource id of its RT_HELPSUBTABLE
  USHORT extendedPanel = 0;
  friend bool operator==(const HelpTableEntry&, const HelpTableEntry&) = default;
};

struct HelpSubtableItem {
  USHORT windowId = 0;
  USHORT panel = 0;
  friend bool operator==(const HelpSubtableItem&, const HelpSubtableItem&) = default;
};

// False, with *reason saying what is wrong, for bytes that are not a whole, sound table.
bool ReadHelpTable(const BYTE* data, ULONG size, std::vector<HelpTableEntry>* out,
                   std::string* reason);
bool ReadHelpSubtable(const BYTE* data, ULONG size, std::vector<HelpSubtableItem>* out,
                      std::string* reason);

}  // namespace pmhost

PMHOST_API_END
