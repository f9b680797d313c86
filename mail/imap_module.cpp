// The IMAP module's one entry: the watcher's calls, for the class library that loads it.
#include "mail/imap_module.h"

namespace {

ImapWatcher* Start(const ImapAddress& address) {
  return new ImapWatcher(address);
}

void Stop(ImapWatcher* watcher) {
  delete watcher;
}

ImapLook Latest(const ImapWatcher* watcher) {
  return watcher->Latest();
}

void LookNow(ImapWatcher* watcher) {
  watcher->LookNow();
}

constexpr ImapModule kCalls{Start, Stop, Latest, LookNow};

}  // namespace

const ImapModule* lumaris_imap_module() {
  return &kCalls;
}
