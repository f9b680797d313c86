// The binary dialog template, field by field (docs/resources.md): the one description that the
// resource compiler writes by and ReadDialogTemplate reads by. Offsets of strings and parameter
// lists count from the first byte of the resource; offset 0 stands for none.
#pragma once

#include "kernel/byte_layout.h"
#include "os2def.h"

namespace pmhost::dialog_format {

inline constexpr BYTE kMagic[4] = {'D', 'L', 'G', '1'};

// The header.
inline constexpr ULONG kHeaderSize = 12;
inline constexpr ByteField<USHORT> kItemCount{4};  // the frame included
inline constexpr ByteField<USHORT> kRecordSize{6};
inline constexpr ByteField<ULONG> kRecords{8};  // offset of item record 0

// An item record; record i follows record 0 by i records.
inline constexpr USHORT kItemRecordSize = 32;
inline constexpr ByteField<USHORT> kClassNumber{0};  // 0 when the class is named
inline constexpr ByteField<ULONG> kStyle{4};
inline constexpr ByteField<ULONG> kId{8};
inline constexpr ByteField<SHORT> kX{12};
inline constexpr ByteField<SHORT> kY{14};
inline constexpr ByteField<SHORT> kCx{16};
inline constexpr ByteField<SHORT> kCy{18};
inline constexpr ByteField<ULONG> kClassName{20};   // offset of a string
inline constexpr ByteField<ULONG> kText{24};        // offset of a string
inline constexpr ByteField<ULONG> kPresParams{28};  // offset of a parameter list

// A string: its length in bytes, then that many bytes of UTF-8 without a terminating zero.
inline constexpr ByteField<USHORT> kStringLength{0};
inline constexpr ULONG kStringBytes = 2;

// A parameter list: a count, then that many entries of an id, a value length and the value.
inline constexpr ByteField<USHORT> kParamCount{0};
inline constexpr ULONG kParamEntries = 2;
inline constexpr ByteField<ULONG> kParamId{0};
inline constexpr ByteField<USHORT> kParamLength{4};
inline constexpr ULONG kParamValue = 6;

}  // namespace pmhost::dialog_format
