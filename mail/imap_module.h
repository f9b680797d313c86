// The IMAP watcher is a module of its own, libwplumars-imap.so beside wplumars.dll, so that a panel
// that watches a file, a Maildir folder or nothing never maps libcurl, libsecret and the TLS,
// Kerberos and GLib libraries they bring. The mail watcher loads it (imap_loader.cpp, through
// kernel/module_beside.h) the first time the mailbox field names an IMAP mailbox while watching
// is on, and keeps it for the life of the process. The module exports one function, which
// answers a table of the watcher's calls.
#pragma once

#include "mail/imap_watcher.h"

inline constexpr char kImapModuleFile[] = "libwplumars-imap.so";
inline constexpr char kImapModuleEntry[] = "lumaris_imap_module";

// The watcher's calls, made from the class library. A watcher that Start answers is owned by the
// caller and ended by Stop, which joins its thread.
struct ImapModule {
  ImapWatcher* (*start)(const ImapAddress& address);
  void (*stop)(ImapWatcher* watcher);
  ImapLook (*latest)(const ImapWatcher* watcher);
  void (*lookNow)(ImapWatcher* watcher);
};

extern "C" __attribute__((visibility("default"))) const ImapModule* lumaris_imap_module();

// The module's table, loaded on the first call; null when it cannot be loaded, with `why` naming
// the file and the reason (the same words on every call). The shell thread alone calls it.
const ImapModule* LoadImapModule(std::string* why);
