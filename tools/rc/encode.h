// The compiled forms of dialog templates and help tables (docs/resources.md).
#pragma once

#include <vector>

#include "controls/dialog_template.h"
#include "help/help_table.h"

namespace rc {

std::vector<BYTE> EncodeDialog(const pmhost::DialogTemplate& dialog);
std::vector<BYTE> EncodeHelpTable(const std::vector<pmhost::HelpTableEntry>& entries);
std::vector<BYTE> EncodeHelpSubtable(const std::vector<pmhost::HelpSubtableItem>& items);

}  // namespace rc
