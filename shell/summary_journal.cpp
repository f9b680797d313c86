#include "shell/summary_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "kernel/whole_file.h"

namespace shell {

namespace {
// A journal gains a few lines a second; a day's run stays well below this, and a file beyond it
// is not a journal this shell wrote.
constexpr std::size_t kJournalLimit = std::size_t{256} << 20;
}  // namespace

SummaryJournal::SummaryJournal() {
  const char* named = std::getenv("PMSHELL_JOURNAL");
  if (named && *named) {
    path_ = named;
    struct stat st;
    if (stat(path_.c_str(), &st) == 0) start_ = static_cast<std::size_t>(st.st_size);
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmshell-journal-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return;
  close(fd);
  path_ = name;
  own_ = true;
  setenv("PMSHELL_JOURNAL", path_.c_str(), 1);
}

SummaryJournal::~SummaryJournal() {
  if (own_) unlink(path_.c_str());
}

std::string SummaryJournal::Read() const {
  std::string text;
  if (path_.empty() || pmhost::kernel::ReadWholeFile(path_, &text, kJournalLimit) !=
                           pmhost::kernel::WholeFileRead::kRead) {
    return "";
  }
  return start_ < text.size() ? text.substr(start_) : "";
}

}  // namespace shell
