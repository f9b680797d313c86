// Loads the IMAP module from beside the class library, once and for good: its watchers' threads
// run its code until they are stopped, and a failure is kept, so that it is said once.
#include <string>

#include "kernel/module_beside.h"
#include "mail/imap_module.h"

namespace {

struct Loaded {
  const ImapModule* calls = nullptr;
  std::string why;
};

Loaded Load() {
  Loaded loaded;
  void* entry = pmhost::kernel::LoadEntryBeside(reinterpret_cast<const void*>(&LoadImapModule),
                                                kImapModuleFile, kImapModuleEntry,
                                                "the IMAP watcher", &loaded.why);
  if (entry != nullptr) loaded.calls = reinterpret_cast<decltype(&lumaris_imap_module)>(entry)();
  return loaded;
}

}  // namespace

const ImapModule* LoadImapModule(std::string* why) {
  static const Loaded loaded = Load();
  if (loaded.calls == nullptr && why != nullptr) *why = loaded.why;
  return loaded.calls;
}
