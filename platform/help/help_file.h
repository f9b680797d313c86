// The help file: panels of text in our readable tagged form (docs/help-format.md), parsed into
// headings, paragraphs, list items and their spans of plain, emphasised and link text. The parser
// stands alone (no window or kernel call) so that the build can check the help source with it.
// It reads the text only through bounds-checked views and refuses a damaged file with
// "file:line: reason".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost::help {

struct HelpSpan {
  enum class Kind { kText, kEmphasis, kLink };
  Kind kind = Kind::kText;
  std::string text;          // UTF-8, single spaces between words
  std::uint16_t target = 0;  // the panel a link leads to
  friend bool operator==(const HelpSpan&, const HelpSpan&) = default;
};

struct HelpBlock {
  enum class Kind { kParagraph, kListItem };
  Kind kind = Kind::kParagraph;
  std::vector<HelpSpan> spans;
  friend bool operator==(const HelpBlock&, const HelpBlock&) = default;
};

struct HelpPanel {
  std::uint16_t number = 0;
  std::string heading;
  std::vector<HelpBlock> blocks;
};

struct HelpDocument {
  std::vector<HelpPanel> panels;  // in file order
  // The panel with that number, or null.
  const HelpPanel* Find(std::uint16_t number) const;
};

// The largest help file accepted; a bigger one is taken as damaged.
inline constexpr std::size_t kMaxHelpFileBytes = 1 << 20;

// Parses `text`; on failure returns false with *error = "<fileName>:<line>: <reason>".
bool ParseHelpText(std::string_view text, std::string_view fileName, HelpDocument* out,
                   std::string* error);

}  // namespace pmhost::help

PMHOST_API_END
