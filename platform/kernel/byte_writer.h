// Little-endian fields appended to, or placed into, a growing run of bytes: the writing half of
// ByteReader, for the tools that write the binary formats the platform reads.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kernel/byte_layout.h"
#include "os2def.h"

namespace pmhost {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<BYTE>* out) : out_(out) {}

  ULONG size() const { return static_cast<ULONG>(out_->size()); }

  template <class T>
  void Put(T value) {
    static_assert(std::is_integral_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      out_->push_back(static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
  }

  void PutBytes(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const BYTE*>(data);
    out_->insert(out_->end(), bytes, bytes + count);
  }

  // Appends `count` zero bytes and answers where they start: room for a record whose fields
  // PutAt fills in.
  ULONG PutZeros(std::size_t count) {
    const ULONG start = size();
    out_->resize(out_->size() + count);
    return start;
  }

  // The field of the record that starts at `record`, which must already be written; the value
  // is cut to the field's width.
  template <class T>
  void PutAt(std::uint64_t record, ByteField<T> field, std::type_identity_t<T> value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      (*out_)[record + field.at + i] =
          static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
  }

 private:
  std::vector<BYTE>* out_;
};

}  // namespace pmhost
