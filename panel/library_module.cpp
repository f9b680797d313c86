// The class library's own module.
#include "panel/library_module.h"

#include "kernel/doscalls.h"
#include "som/som.h"

HMODULE LibraryModule;

std::string LumarisClassFile() {
  const somId id = somIdFromString("WPLumaris");
  char* path = _somLocateClassFile(SOMClassMgrObject, id, 1, 2);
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
    if (!file.empty() && DosQueryModuleHandle(file.c_str(), &module) == NO_ERROR) {
      LibraryModule = module;
    }
  }
  return LibraryModule;
}
