// UTF-8 helpers shared by the readers of resources, the tools that write them and the platform's
// texts kept as UTF-8 (control texts, the clipboard): whether a text is well formed, where a
// character begins and ends, so that nothing ever cuts or steps inside one, and the two other
// forms a character takes: packed into one integer as WM_CHAR carries it, and Latin-1 where a
// peer or a call takes single bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pmhost::utf8 {

// The length of the well-formed character that starts at `at`, or 0 when the bytes there are
// not one (a stray continuation byte, a truncated or overlong sequence, a surrogate).
inline std::size_t CharLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5) length = 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

// The text with every byte that does not belong to a well-formed character replaced by
// `replacement`.
inline std::string Sanitized(std::string_view text, char replacement = '?') {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = CharLength(text, at);
    if (length == 0) {
      out += replacement;
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

// The start of the character after the one at `at` (the text's end at most).
inline std::size_t NextBoundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  std::size_t length = CharLength(text, at);
  return at + (length == 0 ? 1 : length);
}

// The start of the character before `at` (0 at least).
inline std::size_t PreviousBoundary(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  std::size_t back = at - 1;
  while (back > 0 && at - back < 4 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) {
    --back;
  }
  return NextBoundary(text, back) == at ? back : at - 1;
}

// `at` moved back to the start of the character that holds it.
inline std::size_t Boundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  std::size_t back = at;
  while (back > 0 && at - back < 3 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) {
    --back;
  }
  return NextBoundary(text, back) > at ? back : at;
}

// A character packed into one integer, as WM_CHAR carries it: its UTF-8 bytes with the first in
// the lowest byte, 0 for none. Every well-formed character fits, since none is longer than four
// bytes and none contains a zero byte after its first.

// The code point's bytes packed; 0 for 0, a surrogate or anything above U+10FFFF.
inline std::uint32_t PackCodePoint(std::uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (c < 0x80) return c;
  if (c < 0x800) return (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
  if (c < 0x10000) {
    return (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
  }
  return (0xF0 | (c >> 18)) | ((0x80 | ((c >> 12) & 0x3F)) << 8) |
         ((0x80 | ((c >> 6) & 0x3F)) << 16) | ((0x80u | (c & 0x3F)) << 24);
}

// The character that starts at `at` packed; 0 when the bytes there are not a well-formed one.
inline std::uint32_t PackCharacter(std::string_view text, std::size_t at) {
  std::uint32_t packed = 0;
  const std::size_t length = CharLength(text, at);
  for (std::size_t i = 0; i < length; ++i) {
    packed |= std::uint32_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
  }
  return packed;
}

// The bytes of a packed character, up to its first zero byte (none for 0). They are not checked:
// a WM_CHAR may carry anything.
inline std::string UnpackCharacter(std::uint32_t packed) {
  std::string bytes;
  for (; packed != 0 && (packed & 0xFF) != 0; packed >>= 8) {
    bytes += static_cast<char>(packed & 0xFF);
  }
  return bytes;
}

// The code point of the well-formed character of `length` bytes (CharLength's answer) at `at`.
inline std::uint32_t CodePointAt(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) {
    return std::uint32_t{static_cast<unsigned char>(text[at + i])};
  };
  if (length <= 1) return byte(0);
  std::uint32_t code = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return code;
}

// Latin-1 text (every byte its own code point) as UTF-8.
inline std::string FromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// UTF-8 text as Latin-1: one byte per character, `replacement` for a character beyond U+00FF
// and for each byte that belongs to no well-formed character.
inline std::string ToLatin1(std::string_view text, char replacement = '?') {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharLength(text, at);
    const std::uint32_t code = length == 0 ? 0x100 : CodePointAt(text, at, length);
    out += code <= 0xFF ? static_cast<char>(code) : replacement;
    at += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace pmhost::utf8

namespace pmhost {

// True for well-formed UTF-8: no stray continuation byte, no truncated or overlong sequence, no
// surrogate and nothing above U+10FFFF.
inline bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8::CharLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace pmhost
