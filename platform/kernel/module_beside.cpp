#include "kernel/module_beside.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

namespace pmhost::kernel {
namespace {

// The folder, with its last slash, of the library that holds `anchor`, its file followed to where
// it lies when it is a link; empty when the loader cannot say.
std::string FolderOf(const void* anchor) {
  Dl_info info{};
  if (dladdr(anchor, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path(info.dli_fname);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (!real) return {};
    path = real.get();
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.erase(slash + 1);
}

}  // namespace

void* LoadEntryBeside(const void* anchor, const char* file, const char* entry, const char* what,
                      std::string* why) {
  const std::string folder = FolderOf(anchor);
  if (folder.empty()) {
    *why = std::string("cannot tell which folder to load ") + file + " from";
    return nullptr;
  }
  const std::string path = folder + file;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();  // names the file
    *why = std::string("cannot load ") + what + ": " + (reason != nullptr ? reason : path);
    return nullptr;
  }
  void* address = dlsym(module, entry);
  if (address == nullptr) {
    dlclose(module);  // nothing of it ran
    *why = path + " is not " + what + ": it has no " + entry;
  }
  return address;
}

}  // namespace pmhost::kernel
