// Reading the compiled help table and subtable through one bounds-checked reader.
#include "help/help_table.h"

#include "help/help_table_format.h"
#include "kernel/byte_reader.h"

namespace pmhost {
namespace {

using namespace help_table_format;

// Answers false for every failure, so a reader can set the reason and refuse in one return; a
// caller may pass no reason.
bool Fail(std::string* reason, const char* text) {
  if (reason != nullptr) *reason = text;
  return false;
}

}  // namespace

bool ReadHelpTable(const BYTE* data, ULONG size, std::vector<HelpTableEntry>* out,
                   std::string* reason) {
  const ByteReader bytes(data, size);
  std::vector<HelpTableEntry> entries;
  // Entry n starts at 8 * n, and only a window id of 0 or a failed read ends the loop.
  for (std::uint64_t at = 0;; at += kEntrySize) {
    HelpTableEntry entry;
    // Read alone, so the end mark needs just its two bytes: 10 bytes hold one entry and a mark at
    // offset 8.
    if (!bytes.Read(at, kWindowId, &entry.windowId)) return Fail(reason, "the table has no end");
    if (entry.windowId == 0) break;
    USHORT reference = 0;
    if (!bytes.Read(at, kSubtableId, &entry.subtableId) ||
        !bytes.Read(at, kSubtableReference, &reference) ||
        !bytes.Read(at, kExtendedPanel, &entry.extendedPanel)) {
      return Fail(reason, "an entry runs past the end");
    }
    if (reference != kResourceReference) {
      return Fail(reason, "a subtable is not given as a resource id");
    }
    entries.push_back(entry);
  }
  // Reached only by a whole table, so a refused one leaves the caller's vector as it was.
  if (out != nullptr) *out = std::move(entries);
  return true;
}

bool ReadHelpSubtable(const BYTE* data, ULONG size, std::vector<HelpSubtableItem>* out,
                      std::string* reason) {
  const ByteReader bytes(data, size);
  USHORT wordsPerItem = 0;
  if (!bytes.Read(0, kWordsPerItem, &wordsPerItem)) {
    return Fail(reason, "the subtable has no header");
  }
  // This also keeps the stride below from being 0, which would read the same item forever.
  if (wordsPerItem < kItemWords) return Fail(reason, "an item has fewer than two words");
  std::vector<HelpSubtableItem> items;
  // With 3 words per item, items start at offsets 2, 8 and 14.
  for (std::uint64_t at = kItems;; at += 2ull * wordsPerItem) {
    HelpSubtableItem item;
    if (!bytes.Read(at, kItemWindowId, &item.windowId)) {
      return Fail(reason, "the subtable has no end");
    }
    if (item.windowId == 0) break;
    // The ignored words must be present too, so an item cut short after its panel is refused.
    if (!bytes.Has(at, 2ull * wordsPerItem) || !bytes.Read(at, kItemPanel, &item.panel)) {
      return Fail(reason, "an item runs past the end");
    }
    items.push_back(item);
  }
  if (out != nullptr) *out = std::move(items);
  return true;
}

}  // namespace pmhost
