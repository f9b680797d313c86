// Bounds-checked reads of little-endian fields from bytes that nobody vouches for (resources of a
// module, files): every read says whether its field lay wholly inside, so a reader can refuse a
// damaged input instead of reading past its end. Offsets are 64-bit, so no offset + length wraps.
// ByteWriter (byte_writer.h) writes the same fields.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel/byte_layout.h"
#include "os2def.h"

namespace pmhost {

class ByteReader {
 public:
  ByteReader(const BYTE* data, ULONG size) : data_(data), size_(data != nullptr ? size : 0) {}

  ULONG size() const { return size_; }

  // True when `count` bytes from `offset` lie inside.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }

  template <class T>
  bool Read(std::uint64_t offset, T* out) const {
    static_assert(std::is_integral_v<T>);
    if (!Has(offset, sizeof(T))) return false;
    if constexpr (std::endian::native == std::endian::little && !std::is_same_v<T, bool>) {
      // The bytes are the value's own: one load instead of a loop that compilers keep.
      std::memcpy(out, data_ + offset, sizeof(T));
      return true;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value |= static_cast<std::uint64_t>(data_[offset + i]) << (8 * i);
    }
    *out = static_cast<T>(value);
    return true;
  }

  // The field of the record that starts at `record`.
  template <class T>
  bool Read(std::uint64_t record, ByteField<T> field, T* out) const {
    return Read(record + field.at, out);
  }

  // The bytes at `offset`; only after Has(offset, count) said yes.
  const BYTE* At(std::uint64_t offset) const { return data_ + offset; }

 private:
  const BYTE* data_;
  ULONG size_;
};

}  // namespace pmhost
