#include "header_constants.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace rc {
namespace {

// A plain scanner rather than regular expressions: the standard library's matcher recurses once
// per character, so a long comment in a header would overflow the stack.

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsWordChar(char c) {
  return IsWordStart(c) || (c >= '0' && c <= '9');
}
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Comments could hide or fake a declaration; they go first, each kept as one blank.
std::string WithoutComments(std::string_view text) {
  std::string code;
  code.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string_view::npos) i = text.size();
      code += ' ';
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
      code += ' ';
    } else {
      code += text[i++];
    }
  }
  return code;
}

// Reads through the code from a position, each step saying whether what it wanted was there.
class Cursor {
 public:
  Cursor(std::string_view code, std::size_t at) : code_(code), at_(at) {}

  std::size_t At() const { return at_; }
  // Blanks of any kind; true when there was at least one.
  bool Blanks() {
    const std::size_t start = at_;
    while (at_ < code_.size() && IsBlank(code_[at_])) ++at_;
    return at_ > start;
  }
  // Spaces and tabs only: what may stand between the words of one line.
  bool LineBlanks() {
    const std::size_t start = at_;
    while (at_ < code_.size() && (code_[at_] == ' ' || code_[at_] == '\t')) ++at_;
    return at_ > start;
  }
  bool Char(char c) {
    if (at_ >= code_.size() || code_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool Text(std::string_view text) {
    if (code_.compare(at_, text.size(), text) != 0) return false;
    at_ += text.size();
    return true;
  }
  // A name; with `scoped`, one that may hold "::" as a type's does.
  std::string_view Word(bool scoped = false) {
    if (at_ >= code_.size() || !IsWordStart(code_[at_])) return {};
    const std::size_t start = at_;
    while (at_ < code_.size() && (IsWordChar(code_[at_]) || (scoped && code_[at_] == ':'))) ++at_;
    return code_.substr(start, at_ - start);
  }
  // An integer literal with an optional '-' and any of the suffixes u, U, l, L; the suffixes are
  // left out of what it answers.
  std::string_view Number() {
    const std::size_t start = at_;
    Char('-');
    std::size_t digits = at_;
    if ((Text("0x") || Text("0X")) && at_ < code_.size() && IsHexDigit(code_[at_])) {
      while (at_ < code_.size() && IsHexDigit(code_[at_])) ++at_;
    } else {
      at_ = digits;
      while (at_ < code_.size() && code_[at_] >= '0' && code_[at_] <= '9') ++at_;
      if (at_ == digits) {
        at_ = start;
        return {};
      }
    }
    const std::string_view literal = code_.substr(start, at_ - start);
    while (at_ < code_.size() &&
           (code_[at_] == 'u' || code_[at_] == 'U' || code_[at_] == 'l' || code_[at_] == 'L')) {
      ++at_;
    }
    return literal;
  }
  bool AtLineEnd() const { return at_ == code_.size() || code_[at_] == '\n'; }

 private:
  std::string_view code_;
  std::size_t at_;
};

struct Found {
  std::string_view name;
  std::string_view literal;
};

// `constexpr <type words> NAME = literal;` with the cursor just after "constexpr".
bool ConstexprAt(Cursor c, Found* found) {
  if (!c.Blanks()) return false;
  int typeWords = 0;
  for (;;) {
    const std::string_view word = c.Word(true);
    if (word.empty()) return false;
    const bool spaced = c.Blanks();
    if (c.Char('=')) {
      if (typeWords == 0 || word.find(':') != std::string_view::npos) return false;
      found->name = word;
      break;
    }
    if (!spaced) return false;
    ++typeWords;
  }
  c.Blanks();
  found->literal = c.Number();
  c.Blanks();
  return !found->literal.empty() && c.Char(';');
}

// `NAME = WinClassFromNumber(literal);` with `at` on "WinClassFromNumber".
bool ClassNumberAt(std::string_view code, std::size_t at, Found* found) {
  std::size_t before = at;
  while (before > 0 && IsBlank(code[before - 1])) --before;
  if (before == 0 || code[before - 1] != '=') return false;
  --before;
  while (before > 0 && IsBlank(code[before - 1])) --before;
  std::size_t start = before;
  while (start > 0 && IsWordChar(code[start - 1])) --start;
  if (start == before || !IsWordStart(code[start])) return false;
  found->name = code.substr(start, before - start);
  Cursor c(code, at + std::strlen("WinClassFromNumber"));
  c.Blanks();
  if (!c.Char('(')) return false;
  c.Blanks();
  found->literal = c.Number();
  c.Blanks();
  if (found->literal.empty() || !c.Char(')')) return false;
  c.Blanks();
  return c.Char(';');
}

// `#define NAME literal`, alone on its line, with `at` at the start of the line.
bool DefineAt(std::string_view code, std::size_t at, Found* found) {
  Cursor c(code, at);
  c.LineBlanks();
  if (!c.Char('#')) return false;
  c.LineBlanks();
  if (!c.Text("define") || !c.LineBlanks()) return false;
  found->name = c.Word();
  if (found->name.empty() || !c.LineBlanks()) return false;
  found->literal = c.Number();
  c.LineBlanks();
  return !found->literal.empty() && c.AtLineEnd();
}

enum class Literal { kRead, kTooLarge, kMalformed };

// A literal's value as a 64-bit signed number; a leading 0 makes it octal, as in C++. Values up
// to 2^64 - 1 keep their bits; below -2^63 there is no such number.
Literal ParseLiteral(std::string_view literal, std::int64_t* value) {
  const bool negative = literal.front() == '-';
  if (negative) literal.remove_prefix(1);
  int base = 10;
  if (literal.size() > 2 && (literal[1] == 'x' || literal[1] == 'X')) {
    base = 16;
    literal.remove_prefix(2);
  } else if (literal.size() > 1 && literal[0] == '0') {
    base = 8;
    literal.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(literal.data(), literal.data() + literal.size(), magnitude, base);
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;  // the magnitude of INT64_MIN
  if (error == std::errc::result_out_of_range || (negative && magnitude > kLowest)) {
    return Literal::kTooLarge;
  }
  if (error != std::errc() || end != literal.data() + literal.size()) return Literal::kMalformed;
  // Unsigned arithmetic wraps, so -2^63 comes out whole.
  *value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return Literal::kRead;
}

bool Add(const Found& found, Constants* constants, std::string* reason) {
  const std::string name(found.name);
  std::int64_t value = 0;
  switch (ParseLiteral(found.literal, &value)) {
    case Literal::kRead:
      break;
    case Literal::kTooLarge:
      *reason = name + " is too large a number";
      return false;
    case Literal::kMalformed:
      *reason = name + " is not a number: " + std::string(found.literal);
      return false;
  }
  const auto [known, added] = constants->emplace(name, value);
  if (!added && known->second != value) {
    *reason = name + " is defined again with another value";
    return false;
  }
  return true;
}

}  // namespace

bool ReadHeaderConstants(const std::string& text, Constants* constants, std::string* reason) {
  const std::string code = WithoutComments(text);
  const std::string_view view = code;
  Found found;
  for (std::size_t at = view.find("constexpr"); at != std::string_view::npos;
       at = view.find("constexpr", at + 1)) {
    if (at > 0 && IsWordChar(view[at - 1])) continue;
    if (ConstexprAt(Cursor(view, at + std::strlen("constexpr")), &found) &&
        !Add(found, constants, reason)) {
      return false;
    }
  }
  for (std::size_t at = view.find("WinClassFromNumber"); at != std::string_view::npos;
       at = view.find("WinClassFromNumber", at + 1)) {
    if (ClassNumberAt(view, at, &found) && !Add(found, constants, reason)) return false;
  }
  for (std::size_t at = 0;;) {
    if (DefineAt(view, at, &found) && !Add(found, constants, reason)) return false;
    const std::size_t end = view.find('\n', at);
    if (end == std::string_view::npos) return true;
    at = end + 1;
  }
}

}  // namespace rc
