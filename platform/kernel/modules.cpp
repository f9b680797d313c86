// Modules: shared objects loaded with dlopen behind checked HMODULE handles.
#include "kernel/modules.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "handle_table.h"
#include "kernel/paths.h"

using namespace pmhost::kernel;

namespace {

struct LoadedModule {
  void* library = nullptr;
  ULONG loads = 0;  // DosLoadModule calls not yet matched by DosFreeModule
};

std::mutex g_mutex;
pmhost::HandleTable<LoadedModule> g_modules{pmhost::HandleKind::kModule, pmhost::kDosHandleRules};

// One handle per library, however often it is loaded or looked up. Called with g_mutex held.
HMODULE HandleFor(void* library) {
  std::uint32_t handle =
      g_modules.FindIf([&](const LoadedModule& m) { return m.library == library; });
  if (handle == 0) handle = g_modules.Add({library, 0});
  return HMODULE{handle};
}

// A name with a drive or a directory is an OS/2 path; a bare name is left to the loader's search.
bool ToLoaderName(PCSZ name, std::string* loaderName) {
  if (std::strpbrk(name, "\\/:") == nullptr) {
    *loaderName = name;
    return true;
  }
  return ResolveOs2Path(name, loaderName) == NO_ERROR;
}

void CopyText(const char* text, char* buffer, ULONG size) {
  if (buffer == nullptr || size == 0) return;
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = '\0';
}

}  // namespace

void* pmhost::kernel::LoadedLibrary(HMODULE hmod) {
  std::lock_guard lock(g_mutex);
  const LoadedModule* module = g_modules.Find(hmod.value);
  return module != nullptr ? module->library : nullptr;
}

APIRET DosLoadModule(char* pszFailName, ULONG cbFailName, PCSZ pszModName, HMODULE* phmod) {
  if (pszModName == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
  std::string name;
  if (!ToLoaderName(pszModName, &name)) {
    CopyText(pszModName, pszFailName, cbFailName);
    return ERROR_MOD_NOT_FOUND;
  }
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    CopyText(reason != nullptr ? reason : pszModName, pszFailName, cbFailName);
    return ERROR_MOD_NOT_FOUND;
  }
  std::lock_guard lock(g_mutex);
  *phmod = HandleFor(library);
  if (!*phmod) {
    dlclose(library);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  ++g_modules.Find(phmod->value)->loads;
  return NO_ERROR;
}

APIRET DosFreeModule(HMODULE hmod) {
  std::lock_guard lock(g_mutex);
  LoadedModule* module = g_modules.Find(hmod.value);
  if (module == nullptr || module->loads == 0) return ERROR_INVALID_HANDLE;
  dlclose(module->library);
  if (--module->loads == 0) g_modules.Remove(hmod.value);
  return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, void** ppfn) {
  if (ppfn == nullptr) return ERROR_INVALID_PARAMETER;
  void* library = pmhost::kernel::LoadedLibrary(hmod);
  if (library == nullptr) return ERROR_INVALID_HANDLE;
  if (pszName == nullptr) {
    // By ordinal: through the table of ordinals that the module may export.
    const auto* table = static_cast<const MODULEORDINAL*>(dlsym(library, MODULE_ORDINALS_SYMBOL));
    for (; table != nullptr && table->name != nullptr; ++table) {
      if (table->ordinal == ordinal) {
        pszName = table->name;
        break;
      }
    }
    if (pszName == nullptr) return ERROR_PROC_NOT_FOUND;
  }
  void* address = dlsym(library, pszName);
  if (address == nullptr) return ERROR_PROC_NOT_FOUND;
  *ppfn = address;
  return NO_ERROR;
}

APIRET DosQueryModuleHandle(PCSZ pszModName, HMODULE* phmod) {
  if (pszModName == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
  std::string name;
  if (!ToLoaderName(pszModName, &name)) return ERROR_MOD_NOT_FOUND;
  // Looking a module up takes no reference: the handle stays valid while it is loaded.
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return ERROR_MOD_NOT_FOUND;
  dlclose(library);
  std::lock_guard lock(g_mutex);
  *phmod = HandleFor(library);
  return NO_ERROR;
}

APIRET DosQueryModuleFromAddress(const void* address, HMODULE* phmod) {
  if (address == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return ERROR_MOD_NOT_FOUND;
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return ERROR_MOD_NOT_FOUND;
  dlclose(library);
  std::lock_guard lock(g_mutex);
  *phmod = HandleFor(library);
  return NO_ERROR;
}

APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, char* pszName) {
  if (pszName == nullptr) return ERROR_INVALID_PARAMETER;
  void* library = pmhost::kernel::LoadedLibrary(hmod);
  if (library == nullptr) return ERROR_INVALID_HANDLE;
  // The file the loader took, also when the module was named without a directory.
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return ERROR_MOD_NOT_FOUND;
  char* real = realpath(map->l_name, nullptr);
  std::string os2;
  const bool found = real != nullptr && pmhost::LinuxToOs2Path(real, &os2);
  std::free(real);
  if (!found) return ERROR_MOD_NOT_FOUND;
  if (os2.size() + 1 > cbName) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(pszName, os2.c_str(), os2.size() + 1);
  return NO_ERROR;
}
