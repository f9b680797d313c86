// A field of a binary layout: its offset from the start of its record and, through its type, its
// width. A format describes its records once with these, and its writer (ByteWriter) and its
// reader (ByteReader) both go by that description, so they cannot disagree on where a field
// lies or how wide it is. Every number is little-endian.
#pragma once

#include <cstdint>
#include <type_traits>

namespace pmhost {

template <class T>
struct ByteField {
  static_assert(std::is_integral_v<T>);
  using Type = T;
  std::uint32_t at;
  // The offset of the byte after the field.
  constexpr std::uint32_t end() const { return at + sizeof(T); }
};

}  // namespace pmhost
