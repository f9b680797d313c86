// The entry field: typing, editing keys, selection, the clipboard and the byte limit, which a
// character either fits whole or is refused.
#include "controls_fixture.h"
#include "pm/testing_hooks.h"

namespace {

// Drives one entry field through typed text, editing keys, clipboard keys and a mouse drag, then
// compares its text, its selection and the messages its owner heard. Each test gets its field from
// a helper that builds the dialog, sets the byte limit and gives the field the focus before any
// input. Selection offsets and the text limit are message parameters, so the checks go through the
// same messages a program would send.
class EntryFieldTest : public ControlsTest {
 protected:
  HWND Field(ULONG limit) {
    HWND dialog = Dialog(
        {VisibleDialogItem(kEntry, 7, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 10, 10, 60, 8)});
    HWND field = WinWindowFromID(dialog, 7);
    // The limit is set before anything is typed. The log is cleared only after the pending
    // messages have run, so creation and focus changes do not count among what a test hears.
    WinSendMsg(field, EM_SETTEXTLIMIT, limit, 0);
    WinSetFocus(HWND_DESKTOP, field);
    pmhost::ProcessPendingMessages();
    HeardLog().clear();
    return field;
  }
};

TEST_F(EntryFieldTest, TypingAndEditingKeysChangeTheTextAndTellTheOwner) {
  HWND field = Field(64);
  Type(field, "hello");
  Key(field, VK_LEFT);
  Key(field, VK_LEFT);
  Key(field, VK_BACKSPACE);  // removes the first 'l'
  Key(field, VK_HOME);
  Key(field, VK_DELETE);  // removes 'h'
  Type(field, "J");
  Key(field, VK_END);
  Type(field, "ö!");
  Key(field, VK_LEFT);
  Key(field, VK_LEFT);
  Key(field, VK_BACKSPACE);  // 'o', a whole character before the two-byte 'ö'
  EXPECT_EQ(Text(field), "Jelö!");
  // One notification for each change of the text: five for "hello", one each for Backspace, Delete
  // and "J", two for "ö!", and one for the last Backspace. Cursor keys add none.
  EXPECT_EQ(HeardLog().size(), 11u);
  for (const Heard& h : HeardLog()) EXPECT_EQ(h, (Heard{WM_CONTROL, MPFROM2SHORT(7, EN_CHANGE)}));
  EXPECT_EQ(WinSendMsg(field, EM_QUERYCHANGED, 0, 0), 1u);
  // Asking resets the flag, so a second question with no edit between them answers 0.
  EXPECT_EQ(WinSendMsg(field, EM_QUERYCHANGED, 0, 0), 0u);
}

TEST_F(EntryFieldTest, ShiftSelectsAndTheClipboardCopiesCutsAndPastes) {
  HWND field = Field(64);
  Type(field, "one two");
  Key(field, VK_LEFT, KC_SHIFT);
  Key(field, VK_LEFT, KC_SHIFT);
  Key(field, VK_LEFT, KC_SHIFT);
  // Three steps left from the end of the seven-character text select offsets 4 to 7, which is
  // "two".
  EXPECT_EQ(WinSendMsg(field, EM_QUERYSEL, 0, 0), MPFROM2SHORT(4, 7));
  Key(field, 0, KC_CTRL, 'c');
  EXPECT_EQ(pmhost::QueryClipboardText(), "two");
  Key(field, 0, KC_CTRL, 'x');
  EXPECT_EQ(Text(field), "one ");
  Key(field, VK_HOME);
  Key(field, 0, KC_CTRL, 'v');
  EXPECT_EQ(Text(field), "twoone ");
  // A pasted line break ends what is pasted.
  pmhost::SetClipboardText("A\nB");
  // The cursor still stands behind the "two" just pasted at the start, so "A" lands at offset 3.
  WinSendMsg(field, EM_PASTE, 0, 0);
  EXPECT_EQ(Text(field), "twoAone ");
}

TEST_F(EntryFieldTest, AMouseDragSelects) {
  HWND field = Field(64);
  Type(field, "abcdefgh");
  SWP swp;
  WinQueryWindowPos(field, &swp);
  pmhost::InjectButton(field, 1, true, 2, swp.cy / 2);
  pmhost::InjectButton(field, 1, false, swp.cx - 1, swp.cy / 2);
  pmhost::ProcessPendingMessages();
  EXPECT_EQ(WinSendMsg(field, EM_QUERYSEL, 0, 0), MPFROM2SHORT(0, 8));
}

TEST_F(EntryFieldTest, AtItsByteLimitACharacterFitsWholeOrIsRefusedAndPasteObeysTheLimit) {
  struct Case {
    const char* name;
    ULONG limit;
    const char* typed;
    const char* clipboard;
    const char* expected;
  } cases[] = {
      {"ASCII up to the limit", 4, "abcdef", nullptr, "abcd"},
      {"a two-byte character with one byte left is refused", 4, "abcé", nullptr, "abc"},
      {"a later one-byte character still fits", 4, "abcéd", nullptr, "abcd"},
      {"a four-byte character fits exactly", 6, "ab😀c", nullptr, "ab😀"},
      {"paste takes the whole characters that fit", 5, "ab", "xéy", "abxé"},
      {"paste never cuts a character", 4, "ab", "xé", "abx"},
      {"paste into a full field changes nothing", 2, "ab", "z", "ab"},
  };
  for (const Case& c : cases) {
    HWND field = Field(c.limit);
    Type(field, c.typed);
    // A null clipboard means typing alone is tested. With limit 5, "ab" plus "x" and the two-byte
    // "é" fills the field, and "y" is left out.
    if (c.clipboard) {
      pmhost::SetClipboardText(c.clipboard);
      Key(field, 0, KC_CTRL, 'v');
    }
    EXPECT_EQ(Text(field), c.expected) << c.name;
  }
}

}  // namespace
