// Loads the IMAP module from the folder that the class library itself lies in, never through a
// search, so that the module always matches the library beside it. The library's own file is
// followed to where it lies: the setup command links only the library and its data files into
// the user's folder. Loaded once and for
// good: its watchers' threads run its code until they are stopped, and a failure is kept, so that
// it is said once.
#include <dlfcn.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "mail/imap_module.h"

namespace {

// Empty when the loader cannot say where the class library lies.
std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadImapModule), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  const std::unique_ptr<char, decltype(&free)> real(realpath(info.dli_fname, nullptr), &free);
  if (!real) return {};
  std::string path(real.get());
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.erase(slash + 1) + kImapModuleFile;
}

struct Loaded {
  const ImapModule* calls = nullptr;
  std::string why;
};

Loaded Load() {
  Loaded loaded;
  const std::string path = ModulePath();
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (path.empty()) {
    loaded.why =
        std::string("cannot tell where the class library lies, to load ") + kImapModuleFile;
  } else if (module == nullptr) {
    const char* reason = dlerror();  // names the file
    loaded.why = "cannot load the IMAP watcher: " + (reason != nullptr ? reason : path);
  } else if (void* entry = dlsym(module, kImapModuleEntry); entry == nullptr) {
    dlclose(module);  // nothing of it ran
    loaded.why = path + " is not the IMAP watcher: it has no " + kImapModuleEntry;
  } else {
    loaded.calls = reinterpret_cast<decltype(&lumaris_imap_module)>(entry)();
  }
  return loaded;
}

}  // namespace

const ImapModule* LoadImapModule(std::string* why) {
  static const Loaded loaded = Load();
  if (loaded.calls == nullptr && why != nullptr) *why = loaded.why;
  return loaded.calls;
}
