#include "header_constants.h"

#include <regex>

namespace rc {
namespace {

// Comments could hide or fake a declaration; they go first, kept as blanks.
std::string WithoutComments(const std::string& text) {
  static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
  return std::regex_replace(text, comment, " ");
}

std::int64_t ParseLiteral(const std::string& literal) {
  const bool negative = literal[0] == '-';
  const std::string digits = negative ? literal.substr(1) : literal;
  const std::uint64_t magnitude = std::stoull(digits, nullptr, 0);
  return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

bool ReadHeaderConstants(const std::string& text, Constants* constants, std::string* reason) {
  static const std::string literal = R"((-?(?:0[xX][0-9a-fA-F]+|[0-9]+))[uUlL]*)";
  static const std::regex patterns[] = {
      std::regex(R"(\bconstexpr\s+(?:[A-Za-z_][\w:]*\s+)+?([A-Za-z_]\w*)\s*=\s*)" + literal +
                 R"(\s*;)"),
      std::regex(R"(\b([A-Za-z_]\w*)\s*=\s*WinClassFromNumber\s*\(\s*)" + literal + R"(\s*\)\s*;)"),
      std::regex(R"((?:^|\n)[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)[ \t]+)" + literal +
                 R"([ \t]*(?=\n|$))"),
  };
  const std::string code = WithoutComments(text);
  for (const std::regex& pattern : patterns) {
    for (std::sregex_iterator it(code.begin(), code.end(), pattern), end; it != end; ++it) {
      const std::string name = (*it)[1];
      std::int64_t value = 0;
      try {
        value = ParseLiteral((*it)[2]);
      } catch (const std::exception&) {
        *reason = name + " is too large a number";
        return false;
      }
      const auto [known, added] = constants->emplace(name, value);
      if (!added && known->second != value) {
        *reason = name + " is defined again with another value";
        return false;
      }
    }
  }
  return true;
}

}  // namespace rc
