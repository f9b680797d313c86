// The compiled help table and subtable, field by field (docs/resources.md): the one description
// that the resource compiler writes by and the Help Manager's readers read by.
#pragma once

#include "kernel/byte_layout.h"
#include "os2def.h"

namespace pmhost::help_table_format {

// The table: entries one after another, ended by an entry whose window id is 0 (written as a
// whole entry of zeros).
inline constexpr ULONG kEntrySize = 8;
inline constexpr ByteField<USHORT> kWindowId{0};
// The subtable as a 32-bit reference: its resource id in the low half, kResourceReference in the
// high half.
inline constexpr ByteField<USHORT> kSubtableId{2};
inline constexpr ByteField<USHORT> kSubtableReference{4};
inline constexpr USHORT kResourceReference = 0xFFFF;
inline constexpr ByteField<USHORT> kExtendedPanel{6};

// The subtable: the number of 2-byte words per item, then the items, ended by an item whose
// window id is 0 (written as a whole item of zeros). Words past the second are ignored.
inline constexpr ByteField<USHORT> kWordsPerItem{0};
inline constexpr ULONG kItems = 2;
inline constexpr USHORT kItemWords = 2;  // what an item needs, and what the compiler writes
inline constexpr ByteField<USHORT> kItemWindowId{0};
inline constexpr ByteField<USHORT> kItemPanel{2};

}  // namespace pmhost::help_table_format
