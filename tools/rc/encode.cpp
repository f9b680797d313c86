/*
 * Turns dialog templates and help tables into the byte layouts that the format headers describe.
 * Each encoder appends a zero-filled block with PutZeros, keeps the offset it returns and fills
 * the fields there with PutAt. A dialog is a header, then equal-sized records, then the strings
 * and presentation parameters that the records point to by offset. Help tables and subtables hold
 * their entries in a row and close with a zero one.
 */
#include "encode.h"

#include <string>

#include "controls/dialog_template_format.h"
#include "help/help_table_format.h"
#include "kernel/byte_writer.h"

namespace rc {
namespace {

using pmhost::ByteWriter;

// Appends a length-prefixed string and returns its offset; 0 for the empty string.
ULONG PutString(ByteWriter& out, const std::string& text) {
  using namespace pmhost::dialog_format;
  // In a dialog, offset 0 is where the magic stands, so no string can start there and 0 is free to
  // mean none.
  if (text.empty()) return 0;
  const ULONG offset = out.PutZeros(kStringBytes);
  out.PutAt(offset, kStringLength, static_cast<USHORT>(text.size()));
  out.PutBytes(text.data(), text.size());
  return offset;
}

ULONG PutPresParams(ByteWriter& out, const std::vector<pmhost::DialogPresParam>& params) {
  using namespace pmhost::dialog_format;
  if (params.empty()) return 0;
  const ULONG offset = out.PutZeros(kParamEntries);
  out.PutAt(offset, kParamCount, static_cast<USHORT>(params.size()));
  for (const pmhost::DialogPresParam& param : params) {
    // The value's offset within an entry is also the size of the fixed part before it. Entries
    // vary in length, so the next one is found only through kParamLength.
    const ULONG entry = out.PutZeros(kParamValue);
    out.PutAt(entry, kParamId, param.id);
    out.PutAt(entry, kParamLength, static_cast<USHORT>(param.value.size()));
    out.PutBytes(param.value.data(), param.value.size());
  }
  return offset;
}

}  // namespace

std::vector<BYTE> EncodeDialog(const pmhost::DialogTemplate& dialog) {
  using namespace pmhost::dialog_format;
  // The frame goes first as record 0, so a dialog with three items has an item count of 4.
  std::vector<const pmhost::DialogItemTemplate*> items{&dialog.frame};
  for (const pmhost::DialogItemTemplate& item : dialog.items) items.push_back(&item);

  std::vector<BYTE> bytes;
  ByteWriter out(&bytes);
  out.PutBytes(kMagic, sizeof kMagic);
  out.PutZeros(kHeaderSize - sizeof kMagic);
  out.PutAt(0, kItemCount, static_cast<USHORT>(items.size()));
  out.PutAt(0, kRecordSize, kItemRecordSize);
  // All records are reserved before any string is appended; that keeps them adjacent, so record i
  // lies at records + i * kItemRecordSize.
  const ULONG records = out.PutZeros(kItemRecordSize * items.size());
  out.PutAt(0, kRecords, records);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const pmhost::DialogItemTemplate& item = *items[i];
    const ULONG record = records + kItemRecordSize * static_cast<ULONG>(i);
    out.PutAt(record, kClassNumber, static_cast<USHORT>(item.classNumber));
    out.PutAt(record, kStyle, item.style);
    out.PutAt(record, kId, item.id);
    out.PutAt(record, kX, item.x);
    out.PutAt(record, kY, item.y);
    out.PutAt(record, kCx, item.cx);
    out.PutAt(record, kCy, item.cy);
    // The name is stored only when there is no class number. PutString grows the buffer, but
    // record is an offset and stays valid.
    out.PutAt(record, kClassName, item.classNumber == 0 ? PutString(out, item.className) : 0);
    out.PutAt(record, kText, PutString(out, item.text));
    out.PutAt(record, kPresParams, PutPresParams(out, item.presParams));
  }
  return bytes;
}

std::vector<BYTE> EncodeHelpTable(const std::vector<pmhost::HelpTableEntry>& entries) {
  using namespace pmhost::help_table_format;
  std::vector<BYTE> bytes;
  ByteWriter out(&bytes);
  for (const pmhost::HelpTableEntry& entry : entries) {
    const ULONG at = out.PutZeros(kEntrySize);
    out.PutAt(at, kWindowId, entry.windowId);
    out.PutAt(at, kSubtableId, entry.subtableId);
    out.PutAt(at, kSubtableReference, kResourceReference);
    out.PutAt(at, kExtendedPanel, entry.extendedPanel);
  }
  // No count is stored; this zero entry ends the table, and is all that an empty list yields.
  out.PutZeros(kEntrySize);
  return bytes;
}

std::vector<BYTE> EncodeHelpSubtable(const std::vector<pmhost::HelpSubtableItem>& items) {
  using namespace pmhost::help_table_format;
  std::vector<BYTE> bytes;
  ByteWriter out(&bytes);
  out.PutAt(out.PutZeros(kItems), kWordsPerItem, kItemWords);
  for (const pmhost::HelpSubtableItem& item : items) {
    // kItemWords counts 16-bit words, hence twice as many bytes.
    const ULONG at = out.PutZeros(2 * kItemWords);
    out.PutAt(at, kItemWindowId, item.windowId);
    out.PutAt(at, kItemPanel, item.panel);
  }
  out.PutZeros(2 * kItemWords);
  return bytes;
}

}  // namespace rc
