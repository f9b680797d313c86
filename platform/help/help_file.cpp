/*
 * Turns help source text into a HelpDocument in one pass over its lines, stopping at the first
 * error. Each line is checked for clean UTF-8, then skipped, taken as a tag that opens a panel, or
 * read as body text whose spans go into the last block of the last panel. Links are collected on
 * the way and resolved at the end, when the panel numbers are known. The result is built in a
 * local document and handed over only on success.
 */
#include "help/help_file.h"

#include <charconv>
#include <set>

#include "kernel/utf8.h"

namespace pmhost::help {
namespace {

constexpr std::string_view kMagic = ":helpfile 1";

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Well-formed UTF-8 without control characters other than tab.
bool IsCleanUtf8(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return false;
  }
  return IsValidUtf8(s);
}

// A panel number: 1 to 65535, decimal digits only.
bool ParsePanelNumber(std::string_view s, std::uint16_t* number) {
  unsigned value = 0;
  // Reading into an unsigned takes no sign or leading blank, and ec reports empty input and
  // overflow. The end check refuses "12x"; "007" gives 7, and 65536 parses but fails the 0xFFFF
  // limit.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value == 0 || value > 0xFFFF) return false;
  *number = static_cast<std::uint16_t>(value);
  return true;
}

// Appends text with each run of white space made one space; spaces at the ends are kept, since
// they tell whether neighbouring spans are separate words.
void AppendCollapsed(std::string* out, std::string_view text) {
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // Looks at what is already in out, so a run split over two calls still gives one space: "a "
      // followed by " b" becomes "a b".
      if (out->empty() || out->back() != ' ') *out += ' ';
    } else {
      *out += c;
    }
  }
}

struct PendingLink {
  std::uint16_t target;
  std::size_t line;
};

class Parser {
 public:
  Parser(std::string_view fileName, HelpDocument* out, std::string* error)
      : fileName_(fileName), out_(out), error_(error) {}

  bool Run(std::string_view text) {
    if (text.size() > kMaxHelpFileBytes) return Fail(1, "the file is larger than 1 MiB");
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      // Drops the CR of a CRLF ending before the control character check, which would refuse it.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      if (!Line(line)) return false;
      pos = end + 1;
    }
    return Finish();
  }

 private:
  bool Fail(std::size_t line, std::string_view reason) {
    *error_ = std::string(fileName_) + ":" + std::to_string(line) + ": " + std::string(reason);
    return false;
  }

  bool Line(std::string_view line) {
    if (!IsCleanUtf8(line)) return Fail(line_, "not UTF-8 text, or a control character");
    // A comment needs its # in the first column. It is skipped before the blank line test and
    // leaves inBlock_ alone, so a comment inside a paragraph does not split it.
    if (!line.empty() && line[0] == '#') return true;
    if (IsBlank(line)) {
      inBlock_ = false;
      return true;
    }
    if (!sawMagic_) {
      if (Trim(line) != kMagic) return Fail(line_, "the file must begin with \":helpfile 1\"");
      sawMagic_ = true;
      return true;
    }
    if (line[0] == ':') return Tag(line);
    if (out_->panels.empty()) return Fail(line_, "text before the first :panel");
    HelpPanel& panel = out_->panels.back();
    std::string_view body = Trim(line);
    // body is trimmed, so a dash and space here are always followed by text; a lone "-" is
    // ordinary text. An item starts a new block even straight after a paragraph line.
    if (body.size() >= 2 && body[0] == '-' && body[1] == ' ') {
      panel.blocks.push_back({HelpBlock::Kind::kListItem, {}});
      body = Trim(body.substr(2));
    } else if (!inBlock_) {
      panel.blocks.push_back({HelpBlock::Kind::kParagraph, {}});
    } else {
      // A line that continues a block is a new word.
      AddSpan(&panel.blocks.back(), HelpSpan::Kind::kText, " ", 0);
    }
    inBlock_ = true;
    return Inline(body, &panel.blocks.back());
  }

  bool Tag(std::string_view line) {
    // For ":panel 12 Copying files" the name is "panel", rest becomes "12 Copying files" and
    // numberEnd is 2, which leaves "Copying files" as the heading.
    std::string_view rest = line.substr(1);
    std::size_t nameEnd = rest.find_first_of(" \t");
    std::string_view name = rest.substr(0, nameEnd);
    rest = nameEnd == std::string_view::npos ? std::string_view{} : Trim(rest.substr(nameEnd));
    if (name == "helpfile") return Fail(line_, "a second :helpfile line");
    if (name != "panel") return Fail(line_, "unknown tag :" + std::string(name));
    std::size_t numberEnd = rest.find_first_of(" \t");
    std::uint16_t number = 0;
    if (!ParsePanelNumber(rest.substr(0, numberEnd), &number)) {
      return Fail(line_, ":panel needs a panel number from 1 to 65535");
    }
    std::string_view heading =
        numberEnd == std::string_view::npos ? std::string_view{} : Trim(rest.substr(numberEnd));
    // Headings do not go through Inline, so even doubled braces are refused here.
    if (heading.find_first_of("{}") != std::string_view::npos) {
      return Fail(line_, "a heading holds no tags or braces");
    }
    if (heading.empty()) return Fail(line_, "panel " + std::to_string(number) + " has no heading");
    if (!numbers_.insert(number).second) {
      return Fail(line_, "panel " + std::to_string(number) + " is defined twice");
    }
    // Checks the previous panel, so it must run before the new one is pushed and panelLine_ moves
    // on; later, it would find the new, still empty panel and refuse it.
    if (!EndPanel()) return false;
    HelpPanel panel;
    panel.number = number;
    AppendCollapsed(&panel.heading, heading);
    out_->panels.push_back(std::move(panel));
    panelLine_ = line_;
    // The new panel has no block yet, so the next text line must open one rather than continue
    // blocks.back().
    inBlock_ = false;
    return true;
  }

  // Plain text with {em ...} and {link N ...}; {{ and }} stand for braces.
  bool Inline(std::string_view s, HelpBlock* block) {
    std::string plain;
    std::size_t i = 0;
    auto flushPlain = [&] {
      AddSpan(block, HelpSpan::Kind::kText, plain, 0);
      plain.clear();
    };
    while (i < s.size()) {
      char c = s[i];
      // Doubled braces are tested first, from left to right, so that "{{" is never taken as the
      // start of a tag.
      if ((c == '{' || c == '}') && i + 1 < s.size() && s[i + 1] == c) {
        plain += c;
        i += 2;
        continue;
      }
      if (c == '}') return Fail(line_, "a } outside a tag (write }} for a brace)");
      if (c != '{') {
        plain += c;
        ++i;
        continue;
      }
      flushPlain();
      // In "{link 12 Copy}" the name ends at index 5 and the number fills 6 and 7, so body is 8
      // and inner collects " Copy", which is trimmed before it is stored.
      std::size_t nameEnd = s.find_first_of(" \t}", i + 1);
      if (nameEnd == std::string_view::npos)
        return Fail(line_, "a { tag is not closed on its line");
      std::string_view name = s.substr(i + 1, nameEnd - i - 1);
      HelpSpan::Kind kind;
      std::uint16_t target = 0;
      std::size_t body = nameEnd;
      if (name == "em") {
        kind = HelpSpan::Kind::kEmphasis;
      } else if (name == "link") {
        kind = HelpSpan::Kind::kLink;
        std::size_t numberStart = s.find_first_not_of(" \t", nameEnd);
        std::size_t numberEnd = numberStart == std::string_view::npos
                                    ? std::string_view::npos
                                    : s.find_first_of(" \t}", numberStart);
        if (numberEnd == std::string_view::npos ||
            !ParsePanelNumber(s.substr(numberStart, numberEnd - numberStart), &target)) {
          return Fail(line_, "{link needs a panel number from 1 to 65535");
        }
        links_.push_back({target, line_});
        body = numberEnd;
      } else {
        return Fail(line_, "unknown inline tag {" + std::string(name));
      }
      std::string inner;
      i = body;
      bool closed = false;
      while (i < s.size()) {
        char d = s[i];
        // The same pairing holds inside a tag: in "{em {{x}}}" the first two closing braces give
        // one brace and the third closes the tag.
        if ((d == '{' || d == '}') && i + 1 < s.size() && s[i + 1] == d) {
          inner += d;
          i += 2;
        } else if (d == '}') {
          closed = true;
          ++i;
          break;
        } else if (d == '{') {
          return Fail(line_, "tags do not nest");
        } else {
          inner += d;
          ++i;
        }
      }
      if (!closed) return Fail(line_, "a { tag is not closed on its line");
      if (IsBlank(inner)) return Fail(line_, "{" + std::string(name) + " without text");
      AddSpan(block, kind, Trim(inner), target);
    }
    flushPlain();
    return true;
  }

  // Joins text to the block's last span when it is of the same kind, so that a span broken
  // over source lines stays one span; every link is a span of its own.
  static void AddSpan(HelpBlock* block, HelpSpan::Kind kind, std::string_view text,
                      std::uint16_t target) {
    // flushPlain runs before each tag and at the end even with nothing collected, so empty text
    // must not create a span.
    if (text.empty()) return;
    if (block->spans.empty() || block->spans.back().kind != kind || kind == HelpSpan::Kind::kLink) {
      block->spans.push_back({kind, {}, target});
    }
    AppendCollapsed(&block->spans.back().text, text);
  }

  bool EndPanel() {
    // Only the last panel is looked at, and an empty one is reported at its own :panel line rather
    // than where parsing now stands.
    if (!out_->panels.empty() && out_->panels.back().blocks.empty()) {
      return Fail(panelLine_,
                  "panel " + std::to_string(out_->panels.back().number) + " has no text");
    }
    return true;
  }

  bool Finish() {
    if (!sawMagic_) return Fail(line_ == 0 ? 1 : line_, "the file must begin with \":helpfile 1\"");
    if (out_->panels.empty()) return Fail(line_, "the file has no panels");
    if (!EndPanel()) return false;
    // Checked only now so that a link may lead to a panel further down the file.
    for (const PendingLink& link : links_) {
      if (numbers_.count(link.target) == 0) {
        return Fail(link.line, "a link to panel " + std::to_string(link.target) +
                                   ", which the file does not have");
      }
    }
    return true;
  }

  std::string_view fileName_;
  HelpDocument* out_;
  std::string* error_;
  std::size_t line_ = 0;
  std::size_t panelLine_ = 0;
  bool sawMagic_ = false;
  // True only while the last panel has a block that the next line may continue; Line relies on
  // this before it uses blocks.back().
  bool inBlock_ = false;
  std::set<std::uint16_t> numbers_;
  std::vector<PendingLink> links_;
};

}  // namespace

const HelpPanel* HelpDocument::Find(std::uint16_t number) const {
  // The pointer returned leads into panels, so it holds only until that vector changes or the
  // document goes away.
  for (const HelpPanel& panel : panels) {
    if (panel.number == number) return &panel;
  }
  return nullptr;
}

bool ParseHelpText(std::string_view text, std::string_view fileName, HelpDocument* out,
                   std::string* error) {
  HelpDocument document;
  std::string reason;
  if (!Parser(fileName, &document, &reason).Run(text)) {
    if (error != nullptr) *error = std::move(reason);
    return false;
  }
  *out = std::move(document);
  return true;
}

}  // namespace pmhost::help
