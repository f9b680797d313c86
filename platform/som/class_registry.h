// The class registry: which class libraries the shell knows and which classes replace others.
// One text file, $PMSHELL_HOME/classes:
//
//   [classes]
//   WPLumaris = c:\home\someone\lumaris\wplumars.dll
//   [replacements]
//   WPLaunchPad = WPLumaris
//
// Every change is a read-modify-write under a lock file, and the new text replaces the old one
// by rename, so a reader never sees a half-written registry.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct ClassRegistry {
  std::map<std::string, std::string> classes;       // class name -> library path (OS/2)
  std::map<std::string, std::string> replacements;  // replaced class -> replacing class
};

// Parses the registry's text. On a bad line: false, and *error reads "<file>:<line>: <why>".
bool ParseClassRegistry(std::string_view text, const std::string& fileName, ClassRegistry* registry,
                        std::string* error);
std::string FormatClassRegistry(const ClassRegistry& registry);

std::string ClassRegistryPath();

// A missing file is an empty registry; an unreadable or bad one is false with a message.
bool ReadClassRegistry(ClassRegistry* registry, std::string* error);

// Reads the registry under the lock, lets `change` edit it and writes the result. `change`
// answers false to refuse the change; the file then stays as it was. False also when the
// registry cannot be read or written (with a message).
bool UpdateClassRegistry(const std::function<bool(ClassRegistry&)>& change, std::string* error);

}  // namespace pmhost

PMHOST_API_END
