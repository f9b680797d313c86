// The registration tool's logic, apart from the process: the platform calls and the output are
// handed in, so that every path through it can be run against a scripted shell.
#pragma once

#include <functional>
#include <string>

#include "os2def.h"

namespace setclass {

enum class Action { kUsage, kRegister, kDeregister };

// Exactly one argument; only its first two characters count.
Action ParseAction(int argc, const char* const* argv);

struct Platform {
  std::function<BOOL(PCSZ className, PCSZ libraryPath)> registerClass;
  std::function<BOOL(PCSZ replaced, PCSZ replacing, BOOL replace)> replaceClass;
  std::function<BOOL(PCSZ className)> deregisterClass;
  // The library's full path; empty when it cannot be told (too long for the shell to take).
  std::function<std::string()> libraryPath;
  std::function<void(const char* text)> print;
};

void Run(Action action, const Platform& platform);

}  // namespace setclass
