#include "encode.h"

#include <string>

namespace rc {
namespace {

constexpr ULONG kHeaderSize = 12;
constexpr ULONG kRecordSize = 32;

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<BYTE>* out) : out_(out) {}
  ULONG size() const { return static_cast<ULONG>(out_->size()); }
  template <class T>
  void Put(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      out_->push_back(static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
  }
  template <class T>
  void PutAt(ULONG offset, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      (*out_)[offset + i] = static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
  }
  void PutBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    out_->insert(out_->end(), bytes, bytes + size);
  }

 private:
  std::vector<BYTE>* out_;
};

// Appends a length-prefixed string and returns its offset; 0 for the empty string.
ULONG PutString(LittleEndianWriter& out, const std::string& text) {
  if (text.empty()) return 0;
  const ULONG offset = out.size();
  out.Put(static_cast<USHORT>(text.size()));
  out.PutBytes(text.data(), text.size());
  return offset;
}

ULONG PutPresParams(LittleEndianWriter& out, const std::vector<pmhost::DialogPresParam>& params) {
  if (params.empty()) return 0;
  const ULONG offset = out.size();
  out.Put(static_cast<USHORT>(params.size()));
  for (const pmhost::DialogPresParam& param : params) {
    out.Put(param.id);
    out.Put(static_cast<USHORT>(param.value.size()));
    out.PutBytes(param.value.data(), param.value.size());
  }
  return offset;
}

}  // namespace

std::vector<BYTE> EncodeDialog(const pmhost::DialogTemplate& dialog) {
  std::vector<const pmhost::DialogItemTemplate*> items{&dialog.frame};
  for (const pmhost::DialogItemTemplate& item : dialog.items) items.push_back(&item);

  std::vector<BYTE> bytes(kHeaderSize + kRecordSize * items.size());
  LittleEndianWriter out(&bytes);
  const BYTE magic[4] = {'D', 'L', 'G', '1'};
  for (ULONG i = 0; i < 4; ++i) out.PutAt(i, magic[i]);
  out.PutAt(4, static_cast<USHORT>(items.size()));
  out.PutAt(6, static_cast<USHORT>(kRecordSize));
  out.PutAt(8, kHeaderSize);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const pmhost::DialogItemTemplate& item = *items[i];
    const ULONG record = kHeaderSize + kRecordSize * static_cast<ULONG>(i);
    out.PutAt(record, static_cast<USHORT>(item.classNumber));
    out.PutAt(record + 4, item.style);
    out.PutAt(record + 8, item.id);
    out.PutAt(record + 12, item.x);
    out.PutAt(record + 14, item.y);
    out.PutAt(record + 16, item.cx);
    out.PutAt(record + 18, item.cy);
    out.PutAt(record + 20, item.classNumber == 0 ? PutString(out, item.className) : 0);
    out.PutAt(record + 24, PutString(out, item.text));
    out.PutAt(record + 28, PutPresParams(out, item.presParams));
  }
  return bytes;
}

std::vector<BYTE> EncodeHelpTable(const std::vector<pmhost::HelpTableEntry>& entries) {
  std::vector<BYTE> bytes;
  LittleEndianWriter out(&bytes);
  for (const pmhost::HelpTableEntry& entry : entries) {
    out.Put(entry.windowId);
    out.Put(entry.subtableId);
    out.Put(USHORT{0xFFFF});
    out.Put(entry.extendedPanel);
  }
  out.Put(std::uint64_t{0});
  return bytes;
}

std::vector<BYTE> EncodeHelpSubtable(const std::vector<pmhost::HelpSubtableItem>& items) {
  std::vector<BYTE> bytes;
  LittleEndianWriter out(&bytes);
  out.Put(USHORT{2});
  for (const pmhost::HelpSubtableItem& item : items) {
    out.Put(item.windowId);
    out.Put(item.panel);
  }
  out.Put(ULONG{0});
  return bytes;
}

}  // namespace rc
