// The certificates that a mail session trusts: the system's CA bundle, with LUMARIS_MAIL_CA's
// certificates added. libcurl keeps the store that it built from a CA file for the connections
// that follow on the same handle, but only when the store comes from that one file (no folder
// of hashed certificates, no blob); loading the system's bundle is most of what a new TLS
// connection costs. So the trust is one file: the system's bundle itself, or, with a private CA,
// both written once into a file of this process's own, removed when the trust is dropped.
#pragma once

#include <string>

class MailTrust {
 public:
  MailTrust() = default;
  ~MailTrust();
  MailTrust(const MailTrust&) = delete;
  MailTrust& operator=(const MailTrust&) = delete;

  // `systemFile` is the system's CA bundle as libcurl finds it (empty when it names none). False
  // with `error` when LUMARIS_MAIL_CA's file cannot be read or the bundle cannot be written.
  bool Make(const std::string& systemFile, std::string* error);
  // The CA file to name; empty: libcurl's own choice stands.
  const std::string& File() const { return file_; }
  // True when File() holds the system's certificates, so that the system's folder of hashed
  // certificates (which holds the same ones) can be left out.
  bool HoldsSystemStore() const { return holdsSystem_; }

 private:
  std::string file_;
  bool holdsSystem_ = false;
  bool written_ = false;  // file_ is ours to remove
};
