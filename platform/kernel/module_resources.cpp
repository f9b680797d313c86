// Resources of a module: found in the table that the module exports under
// MODULE_RESOURCES_SYMBOL, the same way as its ordinals. The bytes stay where the module holds
// them; what DosGetResource gave out is counted, so that DosFreeResource can refuse a stranger.
#include <dlfcn.h>

#include <map>
#include <mutex>

#include "kernel/doscalls.h"
#include "kernel/modules.h"

namespace {

std::mutex g_mutex;
std::map<const void*, ULONG> g_given;  // bytes given out, and how often

APIRET FindResource(HMODULE hmod, ULONG idType, ULONG idName, const MODULERESOURCE** found) {
  void* library = pmhost::kernel::LoadedLibrary(hmod);
  if (library == nullptr) return ERROR_INVALID_HANDLE;
  const auto* table = static_cast<const MODULERESOURCE*>(dlsym(library, MODULE_RESOURCES_SYMBOL));
  for (; table != nullptr && table->type != 0; ++table) {
    if (table->type == idType && table->id == idName && table->data != nullptr) {
      *found = table;
      return NO_ERROR;
    }
  }
  return ERROR_RESOURCE_NOT_FOUND;
}

}  // namespace

APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PVOID* ppb) {
  if (ppb == nullptr) return ERROR_INVALID_PARAMETER;
  const MODULERESOURCE* resource = nullptr;
  if (const APIRET rc = FindResource(hmod, idType, idName, &resource); rc != NO_ERROR) return rc;
  std::lock_guard lock(g_mutex);
  ++g_given[resource->data];
  // Callers only read: the bytes are the module's constant data.
  *ppb = const_cast<BYTE*>(resource->data);
  return NO_ERROR;
}

APIRET DosFreeResource(PVOID pb) {
  std::lock_guard lock(g_mutex);
  const auto given = g_given.find(pb);
  if (given == g_given.end()) return ERROR_INVALID_PARAMETER;
  if (--given->second == 0) g_given.erase(given);
  return NO_ERROR;
}

APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, ULONG* pcb) {
  if (pcb == nullptr) return ERROR_INVALID_PARAMETER;
  const MODULERESOURCE* resource = nullptr;
  if (const APIRET rc = FindResource(hmod, idType, idName, &resource); rc != NO_ERROR) return rc;
  *pcb = resource->size;
  return NO_ERROR;
}
