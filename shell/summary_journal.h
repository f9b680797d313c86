// The drawing journal that --summary reads back when the shell ends: the file that
// PMSHELL_JOURNAL names, from where it ended when the shell started, or else a temporary file of
// the shell's own, removed again at the end.
#pragma once

#include <string>

namespace shell {

class SummaryJournal {
 public:
  // May set PMSHELL_JOURNAL, so it is made before any other thread starts.
  SummaryJournal();
  ~SummaryJournal();
  SummaryJournal(const SummaryJournal&) = delete;
  SummaryJournal& operator=(const SummaryJournal&) = delete;

  // The lines journaled since it was made; empty when there is no journal to read.
  std::string Read() const;

 private:
  std::string path_;
  std::size_t start_ = 0;
  bool own_ = false;
};

}  // namespace shell
