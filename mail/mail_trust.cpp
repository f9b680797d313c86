// The trust file: the system's bundle named as it is, or a copy with the private CA added.
#include "mail/mail_trust.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  return !in.bad();
}

// The user's own runtime folder where there is one (private, and emptied at logout), else the
// temporary folder; mkstemp makes the file readable by its owner alone.
std::string PrivateFolder() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* folder = std::getenv(name);
    if (folder != nullptr && *folder == '/') return folder;
  }
  return "/tmp";
}

bool WriteBundle(const std::string& text, std::string* path) {
  std::string pattern = PrivateFolder() + "/lumaris-mail-ca-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  const bool whole = close(fd) == 0 && done == text.size();
  if (!whole) {
    unlink(pattern.c_str());
    return false;
  }
  *path = pattern;
  return true;
}

}  // namespace

MailTrust::~MailTrust() {
  if (written_) unlink(file_.c_str());
}

bool MailTrust::Make(const std::string& systemFile, std::string* error) {
  std::string systemText;
  const bool haveSystem = !systemFile.empty() && ReadWholeFile(systemFile, &systemText);
  const char* extra = std::getenv("LUMARIS_MAIL_CA");
  if (extra == nullptr || *extra == '\0') {
    // The bundle as it is; without one, libcurl's own choice (its folder) stands.
    if (haveSystem) file_ = systemFile;
    holdsSystem_ = haveSystem;
    return true;
  }
  std::string extraText;
  if (!ReadWholeFile(extra, &extraText)) {
    *error = std::string("cannot read LUMARIS_MAIL_CA's file ") + extra;
    return false;
  }
  if (!WriteBundle(systemText + "\n" + extraText, &file_)) {
    *error = "cannot write the mail CA bundle in " + PrivateFolder();
    return false;
  }
  written_ = true;
  holdsSystem_ = haveSystem;
  return true;
}
