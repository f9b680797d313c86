/*
 * Scans text through views into the caller's buffer. ScanUnsigned and TakeLine move the caller's
 * view forward, so repeated calls walk through fields and lines; the views returned are valid only
 * as long as that buffer. UnescapeOctal alone builds a new string.
 */
#include "kernel/text_scan.h"

#include <limits>

namespace pmhost::kernel {

bool ScanUnsigned(std::string_view* text, std::uint64_t* value) {
  std::size_t i = 0;
  while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t')) ++i;
  if (i == text->size() || (*text)[i] < '0' || (*text)[i] > '9') return false;
  std::uint64_t v = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9') {
    const unsigned digit = static_cast<unsigned>((*text)[i] - '0');
    // Tested before multiplying, so v never wraps: after 1844674407370955161 a 5 still fits, while
    // a 6 fails. On failure neither `text` nor `value` has changed.
    if (v > (kMax - digit) / 10) return false;
    v = v * 10 + digit;
    ++i;
  }
  text->remove_prefix(i);
  *value = v;
  return true;
}

std::string_view TakeLine(std::string_view* text) {
  const std::size_t end = text->find('\n');
  std::string_view line = text->substr(0, end);
  // A last line without a newline empties the view, which ends the callers' loops.
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return line;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string UnescapeOctal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto octal = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '7'; };
    // A backslash without three octal digits after it is copied as it stands; \040 becomes 4 * 8 =
    // 32, a space.
    if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                               (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace pmhost::kernel
