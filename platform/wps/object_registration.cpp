// Registration and replacement of object classes in the class registry.
#include <string>
#include <string_view>

#include "kernel/doscalls.h"
#include "som/class_registry.h"
#include "wps/wps.h"

namespace {

// Classes of the shell itself: always known, never loaded from a library.
bool IsBuiltInClass(std::string_view name) {
  return name == "WPObject" || name == "WPLaunchPad";
}

// A name or path must not break the registry's one-entry-a-line format.
bool IsStorableName(PCSZ name) {
  if (!name || !*name) return false;
  for (std::string_view text = name; char c : text) {
    if (c == '\n' || c == '\r' || c == '=' || c == ' ' || c == '\t' || c == '[' || c == ']') {
      return false;
    }
  }
  return true;
}

bool IsStorablePath(PCSZ path) {
  if (!path || !*path) return false;
  std::string_view text = path;
  return text.find_first_of("\r\n") == std::string_view::npos && text.front() != ' ' &&
         text.back() != ' ';
}

// The library must load and offer the class's creation entry, or the shell could never build
// the class from it.
bool LibraryOffersClass(PCSZ className, PCSZ libraryPath) {
  char failName[260] = {};
  HMODULE module;
  if (DosLoadModule(failName, sizeof failName, libraryPath, &module) != NO_ERROR) return false;
  std::string entry = std::string(className) + "NewClass";
  void* creation = nullptr;
  bool found = DosQueryProcAddr(module, 0, entry.c_str(), &creation) == NO_ERROR && creation;
  DosFreeModule(module);
  return found;
}

bool Update(const std::function<bool(pmhost::ClassRegistry&)>& change) {
  std::string error;
  return pmhost::UpdateClassRegistry(change, &error);
}

}  // namespace

BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName) {
  if (!IsStorableName(pszClassName) || !IsStorablePath(pszModName)) return FALSE;
  if (!LibraryOffersClass(pszClassName, pszModName)) return FALSE;
  return Update([&](pmhost::ClassRegistry& registry) {
    registry.classes[pszClassName] = pszModName;
    return true;
  });
}

BOOL WinDeregisterObjectClass(PCSZ pszClassName) {
  if (!pszClassName) return FALSE;
  return Update([&](pmhost::ClassRegistry& registry) {
    if (registry.classes.erase(pszClassName) == 0) return false;
    // A replacement by or of a class that can no longer be loaded would point at nothing.
    std::erase_if(registry.replacements, [&](const auto& entry) {
      return entry.first == pszClassName || entry.second == pszClassName;
    });
    return true;
  });
}

BOOL WinReplaceObjectClass(PCSZ pszOldClassName, PCSZ pszNewClassName, BOOL fReplace) {
  if (!pszOldClassName || !pszNewClassName) return FALSE;
  std::string replaced = pszOldClassName;
  std::string replacing = pszNewClassName;
  return Update([&](pmhost::ClassRegistry& registry) {
    auto known = [&](const std::string& name) {
      return IsBuiltInClass(name) || registry.classes.contains(name);
    };
    auto current = registry.replacements.find(replaced);
    bool inForce = current != registry.replacements.end() && current->second == replacing;
    if (!fReplace) {
      if (!inForce) return false;
      registry.replacements.erase(current);
      return true;
    }
    if (!known(replaced) || !known(replacing)) return false;
    if (current != registry.replacements.end() && !inForce) return false;
    registry.replacements[replaced] = replacing;
    return true;
  });
}
