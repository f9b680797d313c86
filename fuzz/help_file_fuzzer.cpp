// The help file: a damaged file is refused with "file:line: reason", a parsed file's links all
// lead to panels that it has, and the same text always parses to the same panels.

#include "fuzz_check.h"
#include "help/help_file.h"

namespace {

using pmhost::help::HelpDocument;
using pmhost::help::HelpSpan;

bool SamePanels(const HelpDocument& a, const HelpDocument& b) {
  if (a.panels.size() != b.panels.size()) return false;
  for (std::size_t i = 0; i < a.panels.size(); ++i) {
    if (a.panels[i].number != b.panels[i].number || a.panels[i].heading != b.panels[i].heading ||
        a.panels[i].blocks != b.panels[i].blocks) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  HelpDocument document;
  std::string error;
  const bool parsed = pmhost::help::ParseHelpText(text, "wplumars.help", &document, &error);

  HelpDocument again;
  std::string againError;
  FUZZ_CHECK(pmhost::help::ParseHelpText(text, "wplumars.help", &again, &againError) == parsed,
             "a second parse decided otherwise");
  if (!parsed) {
    FUZZ_CHECK(IsFileLineReason(error, "wplumars.help"), error.c_str());
    FUZZ_CHECK(againError == error, "a second parse gave another reason");
    return 0;
  }
  FUZZ_CHECK(SamePanels(document, again), "a second parse gave other panels");
  for (const auto& panel : document.panels) {
    FUZZ_CHECK(document.Find(panel.number) != nullptr, "a panel cannot be found by its number");
    for (const auto& block : panel.blocks) {
      for (const auto& span : block.spans) {
        if (span.kind != HelpSpan::Kind::kLink) continue;
        FUZZ_CHECK(document.Find(span.target) != nullptr, "a link leads to no panel");
      }
    }
  }
  return 0;
}
