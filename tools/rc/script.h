// The resource script (docs/resources.md): a readable text of DIALOG, CONTROL, PRESPARAM,
// HELPTABLE, HELPITEM, HELPSUBTABLE and HELPSUBITEM statements, compiled into the bytes of each
// resource.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "os2def.h"

namespace rc {

struct CompiledResource {
  ULONG type = 0;  // RT_*
  ULONG id = 0;
  std::vector<BYTE> bytes;
};

struct CompiledScript {
  std::vector<CompiledResource> resources;  // in script order
  std::vector<std::string> files;           // the script and every header it included
};

// What is wrong with a script, as "file:line: reason".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError. Headers are searched beside the script, then in `includeDirs` in turn.
CompiledScript CompileScript(const std::string& path, const std::vector<std::string>& includeDirs);

}  // namespace rc
