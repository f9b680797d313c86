// The class library's own module.
#include "panel/library_module.h"

#include "kernel/doscalls.h"
#include "panel/wplumars.h"
#include "som/som.h"

namespace {

HMODULE LibraryModule;

}  // namespace

std::string LumarisClassFile() {
  const somId id = somIdFromString(LUMARIS_CLASS_NAME);
  char* path = _somLocateClassFile(SOMClassMgrObject, id, 1, 2);
  // The id is needed only for the lookup, and the path is copied into a string before its buffer
  // is freed.
  SOMFree(id);
  if (path == nullptr) return {};
  std::string file(path);
  SOMFree(path);
  return file;
}

HMODULE EnsureLibraryModule() {
  if (!LibraryModule) {
    const std::string file = LumarisClassFile();
    HMODULE module;
    // The handle is kept only after a successful query, so the uninitialised local is never read.
    if (!file.empty() && DosQueryModuleHandle(file.c_str(), &module) == NO_ERROR) {
      LibraryModule = module;
    }
  }
  return LibraryModule;
}
