// The class library's settings pages and help tables, item for item, as the platform reads them
// from wplumars.dll.
#include <gtest/gtest.h>

#include "controls/controls.h"
#include "controls/dialog_template.h"
#include "help/help_table.h"
#include "library_resources.h"

namespace {

// Compares the dialog templates and help tables in the library with lists written out by hand.
// ReadDialog fetches and parses a template, ExpectDialog matches its frame and then its items by
// position, and ExpectItem compares one record field by field. The help tables are checked through
// the platform's readers, and the main table byte for byte as well. Ids, positions and styles must
// match exactly, so a change to the resources needs the same change here.
constexpr ULONG kFrame = 1, kButton = 3, kStatic = 5, kEntry = 6;
// Styles are compared as whole values, so these sets must name each bit that the resource sets,
// WS_VISIBLE included.
constexpr ULONG kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kPushButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kEntryField = ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE;

// One expected record, used for the frame as well as for the items in it.
struct Item {
  ULONG id;
  ULONG classNumber;
  const char* text;
  SHORT x, y, cx, cy;
  ULONG style;
  bool black;  // black foreground colour
};

// A failed read is reported but does not stop the test: the caller gets whatever was parsed, and
// its own comparisons then fail too.
pmhost::DialogTemplate ReadDialog(ULONG id) {
  const std::vector<BYTE> bytes = ResourceBytes(RT_DIALOG, id);
  pmhost::DialogTemplate dialog;
  std::string reason;
  EXPECT_TRUE(pmhost::ReadDialogTemplate(bytes.data(), bytes.size(), &dialog, &reason)) << reason;
  return dialog;
}

// The trace adds the wanted id to each failure, which tells the items apart when several differ.
void ExpectItem(const pmhost::DialogItemTemplate& got, const Item& want) {
  SCOPED_TRACE(want.id);
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.classNumber, want.classNumber);
  // The class is given by number here, so the name has to be empty.
  EXPECT_EQ(got.className, "");
  EXPECT_EQ(got.text, want.text);
  // Comparing the four numbers as one list shows the whole rectangle when any of them differs.
  EXPECT_EQ(std::vector<SHORT>({got.x, got.y, got.cx, got.cy}),
            std::vector<SHORT>({want.x, want.y, want.cx, want.cy}));
  EXPECT_EQ(got.style, want.style);
  if (want.black) {
    // This must stop the function on a mismatch, since the next lines read element 0. It leaves
    // only ExpectItem, so the remaining items are still checked.
    ASSERT_EQ(got.presParams.size(), 1u);
    EXPECT_EQ(got.presParams[0].id, PP_FOREGROUNDCOLOR);
    EXPECT_EQ(got.presParams[0].value, std::vector<BYTE>({0, 0, 0, 0}));
  } else {
    // An item not marked black must carry no presentation parameters at all, not merely a
    // different colour.
    EXPECT_TRUE(got.presParams.empty());
  }
}

void ExpectDialog(ULONG id, const Item& frame, const std::vector<Item>& items) {
  const pmhost::DialogTemplate dialog = ReadDialog(id);
  ExpectItem(dialog.frame, frame);
  // The loop indexes both lists with one counter, so their lengths have to agree before it starts.
  ASSERT_EQ(dialog.items.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) ExpectItem(dialog.items[i], items[i]);
}

TEST(LibraryResources, TheClockPage) {
  // Only the enable box starts disabled; the ids jump from 259 to 276 at the push buttons.
  ExpectDialog(256, {256, kFrame, "clock", 10, 10, 180, 180, FS_NOBYTEALIGN | WS_VISIBLE, false},
               {
                   {257, kStatic, "clock", 10, 94, 160, 40, SS_GROUPBOX | WS_VISIBLE, true},
                   {258, kButton, "enable", 20, 114, 140, 10, kCheckBox | WS_DISABLED, false},
                   {259, kButton, "seconds", 20, 99, 140, 10, kCheckBox, false},
                   {276, kButton, "undo", 10, 5, 40, 14, kPushButton, false},
                   {277, kButton, "default", 53, 5, 40, 14, kPushButton, false},
                   {278, kButton, "help", 96, 5, 40, 14, kPushButton, false},
               });
}

TEST(LibraryResources, TheMailPageInTabOrder) {
  constexpr ULONG kLabel = SS_TEXT | DT_RIGHT | WS_VISIBLE;
  // The order of the list is part of the check: 528 and 529 come after 530 and 531, so sorting the
  // items by id would make this fail.
  ExpectDialog(512,
               {512, kFrame, "post office", 10, 10, 180, 195, FS_NOBYTEALIGN | WS_VISIBLE, false},
               {
                   {516, kStatic, "post office", 10, 24, 160, 110, SS_GROUPBOX | WS_VISIBLE, true},
                   {517, kButton, "enable", 20, 114, 140, 10, kCheckBox, false},
                   {518, kStatic, "file to monitor", 20, 99, 140, 8, kLabel | DT_VCENTER, true},
                   {519, kEntry, "", 20, 89, 140, 8, kEntryField, false},
                   {520, kStatic, "delay in min", 20, 74, 100, 8, kLabel, true},
                   {521, kEntry, "", 128, 74, 32, 8, kEntryField, false},
                   {530, kStatic, "loop for min", 20, 59, 100, 8, kLabel, true},
                   {531, kEntry, "", 128, 59, 32, 8, kEntryField, false},
                   {528, kButton, "mailreader to start", 20, 44, 140, 10, kCheckBox, false},
                   {529, kEntry, "", 20, 34, 140, 8, kEntryField, false},
                   {532, kButton, "undo", 10, 5, 40, 14, kPushButton, false},
                   {533, kButton, "default", 53, 5, 40, 14, kPushButton, false},
                   {534, kButton, "help", 96, 5, 40, 14, kPushButton, false},
               });
}

TEST(LibraryResources, TheHelpTableAndSubtable) {
  // The words are stored low byte first: 8192 is 0x2000 and appears as 00 20, 1000 is 0x03E8 and
  // appears as E8 03.
  const std::vector<BYTE> table = ResourceBytes(RT_HELPTABLE, 4096);
  // Window 42, subtable 8192 as a resource reference, extended panel 1000, then the end.
  EXPECT_EQ(table,
            std::vector<BYTE>({42, 0, 0x00, 0x20, 0xFF, 0xFF, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<pmhost::HelpTableEntry> entries;
  std::string reason;
  ASSERT_TRUE(pmhost::ReadHelpTable(table.data(), table.size(), &entries, &reason)) << reason;
  EXPECT_EQ(entries, std::vector<pmhost::HelpTableEntry>({{42, 8192, 1000}}));

  const std::vector<BYTE> subtable = ResourceBytes(RT_HELPSUBTABLE, 8192);
  std::vector<pmhost::HelpSubtableItem> items;
  // The next line reads two bytes directly, so a shorter subtable has to end the test here.
  ASSERT_GE(subtable.size(), 2u);
  EXPECT_EQ(subtable[0] | subtable[1] << 8, 2);  // words per item
  ASSERT_TRUE(pmhost::ReadHelpSubtable(subtable.data(), subtable.size(), &items, &reason))
      << reason;
  // Items 256 and 512 carry the same numbers as the Clock and mail pages' frames, and 42 is the
  // window of the main table's entry.
  EXPECT_EQ(items, std::vector<pmhost::HelpSubtableItem>({{42, 1100}, {256, 1200}, {512, 1300}}));
}

}  // namespace
