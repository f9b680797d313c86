// pmshell's command line, the input's zero bytes between the arguments: either options whose
// numbers are 0 or more, or an error that names the argument at fault.
#include "fuzz_check.h"
#include "shell/shell_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = SplitAtZeros(AsText(data, size));
  args.insert(args.begin(), "pmshell");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  std::string error;
  const auto options = shell::ParseShellOptions(static_cast<int>(args.size()), argv.data(), &error);
  if (!options) {
    bool named = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      named = named || (!args[i].empty() && error.find(args[i]) != std::string::npos);
    }
    // An empty argument is an unknown option of no name.
    FUZZ_CHECK(named || error == "unknown option: ", error.c_str());
    return 0;
  }
  FUZZ_CHECK(options->seconds >= -1, "a negative running time");
  FUZZ_CHECK(options->traceLevel >= 0, "a negative trace level");
  return 0;
}
