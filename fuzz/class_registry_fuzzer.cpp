// The class registry ($PMSHELL_HOME/classes): a text that parses, written back and parsed again,
// is the same registry, and writing it again gives the same text.
#include "fuzz_check.h"
#include "som/class_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pmhost::ClassRegistry registry;
  std::string error;
  if (!pmhost::ParseClassRegistry(AsText(data, size), "classes", &registry, &error)) {
    FUZZ_CHECK(error.starts_with("classes:"), error.c_str());
    return 0;
  }
  const std::string written = pmhost::FormatClassRegistry(registry);
  pmhost::ClassRegistry again;
  FUZZ_CHECK(pmhost::ParseClassRegistry(written, "classes", &again, &error), error.c_str());
  FUZZ_CHECK(again.classes == registry.classes, written.c_str());
  FUZZ_CHECK(again.replacements == registry.replacements, written.c_str());
  FUZZ_CHECK(pmhost::FormatClassRegistry(again) == written, "the text changes when written again");
  return 0;
}
