#include "shell/launchpad_class.h"

#include "kernel/doscalls.h"
#include "som/class_registry.h"
#include "wps/wps.h"

namespace shell {
namespace {

// What mends a registry without the panel's class, or one whose library has gone.
constexpr const char* kSetUpAgain = " (run lumaris-setup to set the panel up)";

constexpr long kMajorVersion = 1;
constexpr long kMinorVersion = 2;

using NewClassFn = SOMClass* (*)(long majorVersion, long minorVersion);

bool DescendsFrom(const SOMClass* cls, const SOMClass* ancestor) {
  for (; cls; cls = somGetParent(cls)) {
    if (cls == ancestor) return true;
  }
  return false;
}

NewClassFn CreationEntry(HMODULE module, const std::string& name) {
  void* entry = nullptr;
  if (DosQueryProcAddr(module, 0, name.c_str(), &entry) != NO_ERROR) return nullptr;
  return reinterpret_cast<NewClassFn>(entry);
}

SOMClass* LoadReplacement(const std::string& className, const std::string& path,
                          SOMClass* launchPad, std::string* problem) {
  char failName[512] = {};
  HMODULE module;
  APIRET rc = DosLoadModule(failName, sizeof failName, path.c_str(), &module);
  if (rc != NO_ERROR) {
    *problem = "cannot load " + path + ": " +
               (failName[0] ? std::string(failName) : "error " + std::to_string(rc));
    return nullptr;
  }
  // The library stays loaded for the life of the process: its classes and threads live in it.
  NewClassFn newMetaclass = CreationEntry(module, "M_" + className + "NewClass");
  NewClassFn newClass = CreationEntry(module, className + "NewClass");
  if (!newClass) {
    *problem = "cannot load " + path + ": it lacks the creation entry " + className + "NewClass";
    return nullptr;
  }
  // A class without a metaclass of its own answers the class methods of its parent's.
  if (newMetaclass) newMetaclass(kMajorVersion, kMinorVersion);
  SOMClass* cls = newClass(kMajorVersion, kMinorVersion);
  if (!cls || !DescendsFrom(cls, launchPad)) {
    *problem = "cannot load " + path + ": it builds no LaunchPad class " + className;
    return nullptr;
  }
  return cls;
}

}  // namespace

SOMClass* LoadLaunchPadClass(std::string* problem) {
  M_WPLaunchPadNewClass(kMajorVersion, kMinorVersion);
  SOMClass* launchPad = WPLaunchPadNewClass(kMajorVersion, kMinorVersion);
  pmhost::ClassRegistry registry;
  if (!pmhost::ReadClassRegistry(&registry, problem)) return launchPad;
  auto replacement = registry.replacements.find("WPLaunchPad");
  if (replacement == registry.replacements.end()) {
    *problem = "no class is registered to replace the LaunchPad, so it shows no panel" +
               std::string(kSetUpAgain);
    return launchPad;
  }
  const std::string& className = replacement->second;
  auto library = registry.classes.find(className);
  if (library == registry.classes.end()) {
    *problem = pmhost::ClassRegistryPath() + ": the replacement " + className +
               " of WPLaunchPad is not registered";
    return launchPad;
  }
  SOMClass* cls = LoadReplacement(className, library->second, launchPad, problem);
  if (!cls) {
    // A library that has gone is mended by setting up again; for one that is there but broken
    // the reason alone speaks.
    FILESTATUS3L status;
    if (DosQueryPathInfo(library->second.c_str(), FIL_STANDARDL, &status, sizeof status) !=
        NO_ERROR) {
      *problem += kSetUpAgain;
    }
  }
  return cls ? cls : launchPad;
}

}  // namespace shell
