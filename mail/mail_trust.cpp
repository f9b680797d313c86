// The trust file: the system's bundle named as it is, or a copy with the private CA added.
#include "mail/mail_trust.h"

#include <unistd.h>

#include <cstdlib>

#include "kernel/whole_file.h"

namespace {

// Far above any certificate bundle (the system's is a few hundred kilobytes), so that a device or
// a huge file named by mistake is refused rather than read.
constexpr std::size_t kCertificateFileLimit = std::size_t{16} << 20;

// A refused file (not a regular file, or too large) is told in `refusal`, not on standard error.
bool ReadCertificates(const std::string& path, std::string* text, std::string* refusal) {
  return pmhost::kernel::ReadWholeFile(path, text, kCertificateFileLimit, refusal) ==
         pmhost::kernel::WholeFileRead::kRead;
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
  const bool written = pmhost::kernel::WriteAll(fd, text);
  if (close(fd) != 0 || !written) {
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
  const char* extra = std::getenv("LUMARIS_MAIL_CA");
  if (extra == nullptr || *extra == '\0') {
    // The bundle as it is, named without being read; without one, libcurl's own choice (its
    // folder) stands.
    holdsSystem_ = !systemFile.empty() && access(systemFile.c_str(), R_OK) == 0;
    if (holdsSystem_) file_ = systemFile;
    return true;
  }
  std::string extraText, refusal;
  if (!ReadCertificates(extra, &extraText, &refusal)) {
    // A refusal names the file and why.
    *error = refusal.empty() ? std::string("cannot read LUMARIS_MAIL_CA's file ") + extra
                             : "LUMARIS_MAIL_CA's file " + refusal;
    return false;
  }
  std::string systemText, ignored;
  holdsSystem_ = !systemFile.empty() && ReadCertificates(systemFile, &systemText, &ignored);
  if (!WriteBundle(systemText + "\n" + extraText, &file_)) {
    *error = "cannot write the mail CA bundle in " + PrivateFolder();
    holdsSystem_ = false;
    return false;
  }
  written_ = true;
  return true;
}
