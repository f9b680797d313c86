// lumaris_rc: compiles a resource script into a C++ source that holds each resource's bytes and
// the module's exported resource table.
//   lumaris_rc [-I folder]... script.rc -o resources.cpp [--depfile file.d]
// A mistake in the script is reported as "file:line: reason" with exit status 1, and no output
// is written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script.h"

namespace {

std::string SourceFor(const rc::CompiledScript& script) {
  std::ostringstream out;
  out << "// Written by lumaris_rc from " << script.files.front() << ".\n"
      << "#include \"kernel/doscalls.h\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < script.resources.size(); ++i) {
    out << "const BYTE kResource" << i << "[] = {";
    const std::vector<BYTE>& bytes = script.resources[i].bytes;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      out << (k % 16 == 0 ? "\n   " : "") << ' ' << static_cast<unsigned>(bytes[k]) << ',';
    }
    out << "\n};\n";
  }
  out << "}  // namespace\n\nextern \"C\" {\n"
      << "__attribute__((visibility(\"default\"))) extern const MODULERESOURCE "
         "ModuleResources[];\n"
      << "const MODULERESOURCE ModuleResources[] = {\n";
  for (std::size_t i = 0; i < script.resources.size(); ++i) {
    out << "    {" << script.resources[i].type << ", " << script.resources[i].id << ", kResource"
        << i << ", sizeof kResource" << i << "},\n";
  }
  out << "    {0, 0, nullptr, 0},\n};\n}\n";
  return out.str();
}

// Make's rule form, so the build compiles again when the script or an included header changes.
std::string DependenciesFor(const std::string& output, const rc::CompiledScript& script) {
  std::string rule = output + ":";
  for (const std::string& file : script.files) rule += " " + file;
  return rule + "\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lumaris_rc [-I folder]... script.rc -o resources.cpp [--depfile file.d]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> includeDirs;
  std::string script, output, depfile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-I" && hasValue) {
      includeDirs.push_back(argv[++i]);
    } else if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else if (arg == "--depfile" && hasValue) {
      depfile = argv[++i];
    } else if (script.empty() && !arg.empty() && arg[0] != '-') {
      script = arg;
    } else {
      return Usage();
    }
  }
  if (script.empty() || output.empty()) return Usage();
  rc::CompiledScript compiled;
  try {
    compiled = rc::CompileScript(script, includeDirs);
  } catch (const rc::ScriptError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  if (!WriteFile(output, SourceFor(compiled))) return 1;
  if (!depfile.empty() && !WriteFile(depfile, DependenciesFor(output, compiled))) return 1;
  return 0;
}
