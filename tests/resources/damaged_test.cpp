// Damaged resources are refused whole: the library's own Clock page and help tables, cut short at
// every byte and with each count, offset and length made to point outside.
#include <gtest/gtest.h>

#include <functional>

#include "controls/dialog_template.h"
#include "help/help_table.h"
#include "library_resources.h"

namespace {

// Takes intact resource bytes, spoils a copy in one place and expects the platform's readers to
// refuse it with a fitting reason. Put16, Put32 and Get32 edit and read the little-endian fields
// in place, and Accepted runs the dialog reader on the result. The dialog tests first cut the
// template at each size, then damage single fields at full size. The help tests do the same for
// the two table formats, where some cuts are still accepted because only padding is lost.
void Put16(std::vector<BYTE>* bytes, std::size_t at, USHORT value) {
  (*bytes)[at] = value & 0xFF;
  (*bytes)[at + 1] = value >> 8;
}
// The low half goes first, which together with Put16 gives four bytes in little-endian order. The
// caller must leave room for all four, as nothing here checks the range.
void Put32(std::vector<BYTE>* bytes, std::size_t at, ULONG value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

// The last byte is widened to ULONG before its shift, because a value of 0x80 or more moved up by
// 24 bits does not fit a signed int.
ULONG Get32(const std::vector<BYTE>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<ULONG>(bytes[at + 3]) << 24;
}

// The parsed dialog is dropped; the callers need only the verdict and, after a refusal, the
// reason.
bool Accepted(const std::vector<BYTE>& bytes, std::string* reason) {
  pmhost::DialogTemplate dialog;
  return pmhost::ReadDialogTemplate(bytes.data(), bytes.size(), &dialog, reason);
}

TEST(DamagedTemplates, EveryTruncationIsRefused) {
  const std::vector<BYTE> whole = ResourceBytes(RT_DIALOG, 256);
  std::string reason;
  // The whole template has to pass first, or the refusals below would prove nothing about the
  // cuts.
  ASSERT_TRUE(Accepted(whole, &reason)) << reason;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<BYTE> cut(whole.begin(), whole.begin() + size);
    EXPECT_FALSE(Accepted(cut, &reason)) << "cut to " << size;
  }
  pmhost::DialogTemplate dialog;
  // A null pointer is refused even though the size given with it is not zero.
  EXPECT_FALSE(pmhost::ReadDialogTemplate(nullptr, 100, &dialog, &reason));
}

TEST(DamagedTemplates, OffsetsAndCountsOutsideAreRefused) {
  const std::vector<BYTE> whole = ResourceBytes(RT_DIALOG, 256);
  const ULONG size = whole.size();
  // Record i starts at 12 + 32 i; item 1 is the group box with its text and colour.
  constexpr std::size_t kGroup = 12 + 32;
  using Damage = std::function<void(std::vector<BYTE>*)>;
  // The group box's record starts at 44, so its text offset is read from byte 68 and its parameter
  // offset from byte 72. Both values are positions in the template, which lets the cases below
  // damage the data they lead to.
  const ULONG text = Get32(whole, kGroup + 24);
  const ULONG params = Get32(whole, kGroup + 28);
  // Offsets are tried at the edges as well as far outside: size - 1 leaves one byte of the
  // two-byte text length, and 0xFFFFFFFF would wrap round to a small number if a length were added
  // to it in 32 bits.
  const struct {
    const char* what;
    Damage damage;
    const char* reason;
  } cases[] = {
      {"magic", [](auto* b) { (*b)[3] = '2'; }, "not a dialog template"},
      {"count 0", [](auto* b) { Put16(b, 4, 0); }, "no frame"},
      {"count too large", [](auto* b) { Put16(b, 4, 0xFFFF); }, "the item records run past"},
      {"record size", [](auto* b) { Put16(b, 6, 28); }, "unknown item record size"},
      {"records outside", [](auto* b) { Put32(b, 8, 0xFFFFFFF0); }, "the item records run past"},
      {"records near the end", [&](auto* b) { Put32(b, 8, size - 32); },
       "the item records run past"},
      {"text outside", [&](auto* b) { Put32(b, kGroup + 24, size); }, "item 1: text runs past"},
      {"text offset wraps", [](auto* b) { Put32(b, kGroup + 24, 0xFFFFFFFF); },
       "item 1: text runs past"},
      {"text length cut", [&](auto* b) { Put32(b, kGroup + 24, size - 1); },
       "item 1: text runs past"},
      {"text too long", [&](auto* b) { Put16(b, text, 0xFFFF); }, "item 1: text runs past"},
      {"text not UTF-8", [&](auto* b) { (*b)[text + 2] = 0xFF; }, "item 1: text is not a valid"},
      {"text with a zero", [&](auto* b) { (*b)[text + 3] = 0; }, "item 1: text is not a valid"},
      {"class name outside", [&](auto* b) { Put16(b, kGroup, 0), Put32(b, kGroup + 20, size); },
       "item 1: class name runs past"},
      {"no class", [](auto* b) { Put16(b, kGroup, 0); }, "item 1 has no class"},
      {"negative width", [](auto* b) { Put16(b, kGroup + 16, 0xFFFF); }, "item 1 has a negative"},
      {"negative height", [](auto* b) { Put16(b, 12 + 18, 0x8000); }, "the frame has a negative"},
      {"parameters outside", [&](auto* b) { Put32(b, kGroup + 28, size - 1); },
       "item 1: presentation parameters run past"},
      {"parameter count", [&](auto* b) { Put16(b, params, 0xFFFF); },
       "item 1: presentation parameters run past"},
      {"parameter length", [&](auto* b) { Put16(b, params + 6, 0xFFFF); },
       "item 1: presentation parameters run past"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so the reason can come only from its own damage.
    std::vector<BYTE> damaged = whole;
    c.damage(&damaged);
    std::string reason;
    EXPECT_FALSE(Accepted(damaged, &reason)) << c.what;
    // Searching backwards from position 0 can match only at the start, so the table needs to give
    // just the beginning of each message.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.what << ": " << reason;
  }
}

TEST(DamagedHelpTables, CutShortOrMisreferencedTablesAreRefused) {
  const std::vector<BYTE> table = ResourceBytes(RT_HELPTABLE, 4096);
  const std::vector<BYTE> subtable = ResourceBytes(RT_HELPSUBTABLE, 8192);
  std::string reason;
  // A reader needs the entries and the end's window id: one entry of 8 bytes, then 2.
  for (std::size_t size = 0; size < table.size(); ++size) {
    // The table has 16 bytes, so sizes 10 to 15 cut only bytes after the end's window id and are
    // accepted. A null output asks for the check alone.
    EXPECT_EQ(pmhost::ReadHelpTable(table.data(), size, nullptr, &reason), size >= 10) << size;
  }
  // The words per item, three items of 2 words, then the end's window id.
  for (std::size_t size = 0; size < subtable.size(); ++size) {
    // 2 + 3 * 4 + 2 = 16 bytes.
    EXPECT_EQ(pmhost::ReadHelpSubtable(subtable.data(), size, nullptr, &reason), size >= 16)
        << size;
  }

  std::vector<BYTE> pointer = table;
  // Bytes 4 and 5 are the upper half of the subtable reference and hold 0xFFFF when it is a
  // resource id.
  Put16(&pointer, 4, 0x1234);  // a subtable given as an address, not a resource id
  EXPECT_FALSE(pmhost::ReadHelpTable(pointer.data(), pointer.size(), nullptr, &reason));
  EXPECT_EQ(reason, "a subtable is not given as a resource id");

  // An item needs two words, its window id and its panel, so a width of 0 or 1 cannot hold one.
  for (USHORT words : {0, 1}) {
    std::vector<BYTE> narrow = subtable;
    Put16(&narrow, 0, words);
    EXPECT_FALSE(pmhost::ReadHelpSubtable(narrow.data(), narrow.size(), nullptr, &reason));
  }
  // Wider items are read by their first two words; one cut short before the end is refused.
  std::vector<BYTE> wide = {3, 0, 42, 0, 76, 4, 9, 9, 0, 0};
  std::vector<pmhost::HelpSubtableItem> items;
  ASSERT_TRUE(pmhost::ReadHelpSubtable(wide.data(), wide.size(), &items, &reason)) << reason;
  EXPECT_EQ(items, std::vector<pmhost::HelpSubtableItem>({{42, 1100}}));
  // The item's third word is missing, although the two that would be used are there.
  wide = {3, 0, 42, 0, 76, 4};
  EXPECT_FALSE(pmhost::ReadHelpSubtable(wide.data(), wide.size(), nullptr, &reason));
  EXPECT_EQ(reason, "an item runs past the end");
}

}  // namespace
