// CreateWaylandDisplay of a build with the Wayland driver: loads the driver's module from the
// folder libpmhost itself was loaded from, never through a search, so that the module always
// matches the library beside it.
#include <dlfcn.h>

#include <memory>
#include <string>

#include "display/display_driver.h"
#include "display/wayland_module.h"

namespace pmhost {
namespace {

// Empty when the loader cannot say where libpmhost lies.
std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CreateWaylandDisplay), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::string path(info.dli_fname);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.erase(slash + 1) + kWaylandModuleFile;
}

}  // namespace

std::unique_ptr<DisplayDriver> CreateWaylandDisplay(InputSink* sink, std::string* error) {
  std::string why;
  const std::string path = ModulePath();
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (path.empty()) {
    why = std::string("cannot tell where libpmhost lies, to load ") + kWaylandModuleFile;
  } else if (module == nullptr) {
    const char* reason = dlerror();  // names the file
    why = "cannot load the Wayland driver: " + (reason != nullptr ? reason : path);
  } else if (void* entry = dlsym(module, kWaylandModuleEntry); entry == nullptr) {
    dlclose(module);  // nothing of it ran
    why = path + " is not the Wayland driver: it has no " + kWaylandModuleEntry;
  } else {
    // Loaded for good: a driver it makes runs its code until the process ends.
    auto create = reinterpret_cast<decltype(&pmhost_wayland_create_display)>(entry);
    return std::unique_ptr<DisplayDriver>(create(sink, error));
  }
  if (error != nullptr) *error = why;
  return nullptr;
}

}  // namespace pmhost
