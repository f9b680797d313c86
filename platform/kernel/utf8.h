// UTF-8 helpers shared by the readers of resources, the tools that write them and the platform's
// texts kept as UTF-8 (control texts, the clipboard): whether a text is well formed, and where a
// character begins and ends, so that nothing ever cuts or steps inside one.
#pragma once

#include <cstddef>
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
