// The readers of the resources behind WinLoadDlg and the Help Manager: the dialog template, the
// help table and the help subtable (the input's first byte chooses). None reads past the end of
// its bytes (they are copied to an area of exactly their size); an accepted template has no
// negative size and only valid UTF-8 texts without zero bytes; and what is accepted, written back
// by the resource compiler and read again, is the same.
#include <cstring>
#include <memory>

#include "encode.h"
#include "fuzz_check.h"

namespace {

using pmhost::DialogItemTemplate;
using pmhost::DialogTemplate;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsStrictUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

void CheckItem(const DialogItemTemplate& item) {
  FUZZ_CHECK(item.cx >= 0 && item.cy >= 0, "an accepted item has a negative size");
  FUZZ_CHECK(item.classNumber != 0 || !item.className.empty(), "an item has no class");
  for (const std::string* text : {&item.className, &item.text}) {
    FUZZ_CHECK(text->find('\0') == std::string::npos, "an accepted text holds a zero byte");
    FUZZ_CHECK(IsStrictUtf8(*text), "an accepted text is not valid UTF-8");
  }
}

bool SameItem(const DialogItemTemplate& a, const DialogItemTemplate& b) {
  if (a.presParams.size() != b.presParams.size()) return false;
  for (std::size_t i = 0; i < a.presParams.size(); ++i) {
    if (a.presParams[i].id != b.presParams[i].id ||
        a.presParams[i].value != b.presParams[i].value) {
      return false;
    }
  }
  return a.classNumber == b.classNumber && a.className == b.className && a.style == b.style &&
         a.id == b.id && a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy &&
         a.text == b.text;
}

void CheckDialog(const BYTE* bytes, ULONG size) {
  DialogTemplate dialog;
  std::string reason;
  if (!pmhost::ReadDialogTemplate(bytes, size, &dialog, &reason)) {
    FUZZ_CHECK(!reason.empty(), "a template was refused without a reason");
    return;
  }
  CheckItem(dialog.frame);
  for (const auto& item : dialog.items) CheckItem(item);

  const std::vector<BYTE> written = rc::EncodeDialog(dialog);
  DialogTemplate again;
  FUZZ_CHECK(pmhost::ReadDialogTemplate(written.data(), static_cast<ULONG>(written.size()), &again,
                                        &reason),
             reason.c_str());
  FUZZ_CHECK(SameItem(again.frame, dialog.frame), "the frame changed when written back");
  FUZZ_CHECK(again.items.size() == dialog.items.size(), "the items changed when written back");
  for (std::size_t i = 0; i < dialog.items.size(); ++i) {
    FUZZ_CHECK(SameItem(again.items[i], dialog.items[i]), "an item changed when written back");
  }
  FUZZ_CHECK(rc::EncodeDialog(again) == written, "the bytes change when written again");
}

// Read, written back and read again: the same entries.
template <typename Entry, typename Read, typename Encode>
void CheckTable(const BYTE* bytes, ULONG size, Read read, Encode encode) {
  std::vector<Entry> entries;
  std::string reason;
  if (!read(bytes, size, &entries, &reason)) {
    FUZZ_CHECK(!reason.empty(), "a table was refused without a reason");
    return;
  }
  const std::vector<BYTE> written = encode(entries);
  std::vector<Entry> again;
  FUZZ_CHECK(read(written.data(), static_cast<ULONG>(written.size()), &again, &reason),
             reason.c_str());
  FUZZ_CHECK(again == entries, "a table changed when written back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ULONG length = static_cast<ULONG>(size - 1);
  auto bytes = std::make_unique<BYTE[]>(length);
  if (length != 0) std::memcpy(bytes.get(), data + 1, length);
  switch (data[0] % 3) {
    case 0:
      CheckDialog(bytes.get(), length);
      break;
    case 1:
      CheckTable<pmhost::HelpTableEntry>(bytes.get(), length, pmhost::ReadHelpTable,
                                         rc::EncodeHelpTable);
      break;
    default:
      CheckTable<pmhost::HelpSubtableItem>(bytes.get(), length, pmhost::ReadHelpSubtable,
                                           rc::EncodeHelpSubtable);
      break;
  }
  return 0;
}
