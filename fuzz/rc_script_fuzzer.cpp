// The resource compiler's script reader: a script that is refused says "file:line: reason", and
// every resource of a script that compiles is one that its reader accepts. The real headers are
// slow to read for every input, so their constants are written once into "names.h" beside the
// script: the seeds include that one.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controls/dialog_template.h"
#include "fuzz_folder.h"
#include "header_constants.h"
#include "help/help_table.h"
#include "kernel/doscalls.h"
#include "script.h"

namespace {

class ScriptFile {
 public:
  ScriptFile() : path_((folder_.Path() / "script.rc").string()) { WriteNames(); }
  const std::string& Write(std::string_view text) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return path_;
  }

 private:
  void WriteNames() const {
    rc::Constants names;
    for (const char* header : {"platform/pm/win.h", "platform/controls/controls.h",
                               "render/render.h", "resources/resource_ids.h"}) {
      std::ifstream in(std::string(LUMARIS_SOURCE_DIR "/") + header);
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      std::string reason;
      FUZZ_CHECK(!text.empty() && rc::ReadHeaderConstants(text, &names, &reason), header);
    }
    std::ofstream out(folder_.Path() / "names.h");
    for (const auto& [name, value] : names) out << "#define " << name << " " << value << "\n";
  }

  FuzzFolder folder_;
  std::string path_;
};

void CheckReadable(const rc::CompiledResource& resource) {
  const BYTE* bytes = resource.bytes.data();
  const auto size = static_cast<ULONG>(resource.bytes.size());
  std::string reason;
  if (resource.type == RT_DIALOG) {
    pmhost::DialogTemplate dialog;
    FUZZ_CHECK(pmhost::ReadDialogTemplate(bytes, size, &dialog, &reason), reason.c_str());
  } else if (resource.type == RT_HELPTABLE) {
    std::vector<pmhost::HelpTableEntry> entries;
    FUZZ_CHECK(pmhost::ReadHelpTable(bytes, size, &entries, &reason), reason.c_str());
  } else if (resource.type == RT_HELPSUBTABLE) {
    std::vector<pmhost::HelpSubtableItem> items;
    FUZZ_CHECK(pmhost::ReadHelpSubtable(bytes, size, &items, &reason), reason.c_str());
  } else {
    FUZZ_CHECK(false, "a resource of an unknown type");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScriptFile script;
  const std::string& path = script.Write(AsText(data, size));
  try {
    const rc::CompiledScript compiled = rc::CompileScript(path, {});
    for (const auto& resource : compiled.resources) CheckReadable(resource);
  } catch (const rc::ScriptError& error) {
    FUZZ_CHECK(IsFileLineReason(error.what(), path), error.what());
  }
  return 0;
}
