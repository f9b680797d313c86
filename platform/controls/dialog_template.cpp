// Reading a dialog template (docs/resources.md): every field goes through one ByteReader, every
// offset and length is checked against the resource before anything is copied out of it.
#include "controls/dialog_template.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "controls/dialog_template_format.h"
#include "kernel/byte_reader.h"
#include "kernel/utf8.h"

namespace pmhost {
namespace {

using namespace dialog_format;

// Returns false in every case, so a check can record its reason and leave in one statement; a null
// `reason` just drops the text.
bool Fail(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
  return false;
}

// A length-prefixed UTF-8 string at `offset`; offset 0 is the empty string.
bool ReadString(const ByteReader& bytes, ULONG offset, std::string* out, std::string* reason,
                const std::string& what) {
  out->clear();
  if (offset == 0) return true;
  USHORT length = 0;
  // Summed in 64 bits, so an offset near the top of the ULONG range can't wrap round to a small
  // position that passes the check.
  const std::uint64_t start = std::uint64_t{offset} + kStringBytes;
  if (!bytes.Read(offset, kStringLength, &length) || !bytes.Has(start, length)) {
    return Fail(reason, what + " runs past the end");
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.At(start)), length);
  // A zero byte inside the text is refused because the dialog code passes these strings on with
  // c_str(), which would cut them there.
  if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) {
    return Fail(reason, what + " is not a valid UTF-8 text");
  }
  out->assign(text);
  return true;
}

// Walks entries packed end to end without padding. For a list at offset 100, the first entry is at
// 102 and its value at 108; with a length of 5, the next entry starts at 113. Offset 0 gives an
// empty list.
bool ReadPresParams(const ByteReader& bytes, ULONG offset, std::vector<DialogPresParam>* out,
                    std::string* reason, const std::string& what) {
  out->clear();
  if (offset == 0) return true;
  USHORT count = 0;
  if (!bytes.Read(offset, kParamCount, &count)) return Fail(reason, what + " run past the end");
  std::uint64_t at = std::uint64_t{offset} + kParamEntries;
  for (USHORT i = 0; i < count; ++i) {
    DialogPresParam param;
    USHORT length = 0;
    const std::uint64_t value = at + kParamValue;
    // The length has to be read before it can bound the value, so the order of these tests
    // matters.
    if (!bytes.Read(at, kParamId, &param.id) || !bytes.Read(at, kParamLength, &length) ||
        !bytes.Has(value, length)) {
      return Fail(reason, what + " run past the end");
    }
    param.value.assign(bytes.At(value), bytes.At(value) + length);
    out->push_back(std::move(param));
    at = value + length;
  }
  return true;
}

// Fills `item` in place and may leave it half filled on failure, so the caller must discard it
// then.
bool ReadItem(const ByteReader& bytes, std::uint64_t record, DialogItemTemplate* item,
              std::string* reason, const std::string& what) {
  USHORT classNumber = 0;
  ULONG classOffset = 0, textOffset = 0, presOffset = 0;
  if (!bytes.Has(record, kItemRecordSize) || !bytes.Read(record, kClassNumber, &classNumber) ||
      !bytes.Read(record, kStyle, &item->style) || !bytes.Read(record, kId, &item->id) ||
      !bytes.Read(record, kX, &item->x) || !bytes.Read(record, kY, &item->y) ||
      !bytes.Read(record, kCx, &item->cx) || !bytes.Read(record, kCy, &item->cy) ||
      !bytes.Read(record, kClassName, &classOffset) || !bytes.Read(record, kText, &textOffset) ||
      !bytes.Read(record, kPresParams, &presOffset)) {
    return Fail(reason, what + " runs past the end");
  }
  item->classNumber = classNumber;
  // Sizes are signed in the record. Zero passes, and x and y may be negative.
  if (item->cx < 0 || item->cy < 0) return Fail(reason, what + " has a negative size");
  if (!ReadString(bytes, classOffset, &item->className, reason, what + ": class name") ||
      !ReadString(bytes, textOffset, &item->text, reason, what + ": text") ||
      !ReadPresParams(bytes, presOffset, &item->presParams, reason,
                      what + ": presentation parameters")) {
    return false;
  }
  // Tested after the strings are read, so a bad class name offset refuses the template even when a
  // class number is given.
  if (classNumber == 0 && item->className.empty()) return Fail(reason, what + " has no class");
  // The number wins when a record has both, so at most one of the two is set afterwards.
  if (classNumber != 0) item->className.clear();
  return true;
}

}  // namespace

// Builds the template in a local and moves it to `out` at the end, so a refused resource leaves
// `*out` untouched.
bool ReadDialogTemplate(const BYTE* data, ULONG size, DialogTemplate* out, std::string* reason) {
  const ByteReader bytes(data, size);
  if (out == nullptr) return Fail(reason, "no template to fill");
  if (!bytes.Has(0, kHeaderSize)) return Fail(reason, "the header runs past the end");
  if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.At(0))) {
    return Fail(reason, "not a dialog template");
  }
  USHORT count = 0, recordSize = 0;
  ULONG records = 0;
  // These results need no test: the three fields end at byte 12, within the header checked above.
  bytes.Read(0, kItemCount, &count);
  bytes.Read(0, kRecordSize, &recordSize);
  bytes.Read(0, kRecords, &records);
  if (recordSize != kItemRecordSize) return Fail(reason, "unknown item record size");
  // The count includes the frame; zero would also make `count - 1u` below wrap to a huge size.
  if (count == 0) return Fail(reason, "no frame");
  if (!bytes.Has(records, std::uint64_t{count} * kItemRecordSize)) {
    return Fail(reason, "the item records run past the end");
  }
  DialogTemplate result;
  result.items.resize(count - 1u);
  for (USHORT i = 0; i < count; ++i) {
    // Record 0 is the frame and record 3 goes to items[2].
    DialogItemTemplate* item = i == 0 ? &result.frame : &result.items[i - 1u];
    const std::string what = i == 0 ? "the frame" : "item " + std::to_string(i);
    if (!ReadItem(bytes, records + std::uint64_t{i} * kItemRecordSize, item, reason, what)) {
      return false;
    }
  }
  *out = std::move(result);
  return true;
}

}  // namespace pmhost
