// setclass's command line and its run against a scripted shell whose answers come from the
// input: only its own texts are printed, the usage touches nothing, and "REBOOT" is asked for
// exactly when the whole change went through.
#include <cstring>

#include "fuzz_check.h"
#include "setclass/library_path.h"
#include "setclass/messages.h"
#include "setclass/registration_tool.h"

namespace {

bool IsOwnText(const char* text) {
  for (const char* known :
       {setclass::kRegistrationFailed, setclass::kRegistrationDone, setclass::kReplacedLaunchPad,
        setclass::kReboot, setclass::kReplacementFailed, setclass::kDeregistered,
        setclass::kRecreationFailed, setclass::kReplacedLumaris, setclass::kDeregistrationDone,
        setclass::kDeregistrationFailed}) {
    if (std::strcmp(text, known) == 0) return true;
  }
  for (const char* piece : setclass::kUsage) {
    if (std::strcmp(text, piece) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte scripts the shell's answers; the rest is the command line.
  const std::uint8_t answers = data[0];
  std::vector<std::string> args = SplitAtZeros(AsText(data + 1, size - 1));
  args.insert(args.begin(), "setclass");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const setclass::Action action = setclass::ParseAction(static_cast<int>(args.size()), argv.data());

  // The library path is built from the input's directory text.
  const std::string path = setclass::JoinLibraryPath(3 + answers % 24, args.back());
  FUZZ_CHECK(path.size() <= setclass::kMaxLibraryPath, "a library path longer than allowed");
  FUZZ_CHECK(path.empty() || path.ends_with("wplumars.dll"), path.c_str());

  int calls = 0;
  bool registered = false, replaced = false, reboot = false, changed = true;
  setclass::Platform platform;
  platform.libraryPath = [&] { return path; };
  platform.registerClass = [&](PCSZ, PCSZ library) {
    ++calls;
    FUZZ_CHECK(path == library, "another library registered");
    registered = (answers & 1) != 0;
    changed = changed && registered;
    return registered ? TRUE : FALSE;
  };
  platform.replaceClass = [&](PCSZ, PCSZ, BOOL replace) {
    ++calls;
    const bool ok = (answers & 2) != 0;
    if (ok) replaced = replace != FALSE;
    changed = changed && ok;
    return ok ? TRUE : FALSE;
  };
  platform.deregisterClass = [&](PCSZ) {
    ++calls;
    const bool ok = (answers & 4) != 0;
    if (ok) registered = false;
    if (action == setclass::Action::kDeregister) changed = changed && ok;
    return ok ? TRUE : FALSE;
  };
  platform.print = [&](const char* text) {
    FUZZ_CHECK(IsOwnText(text), text);
    reboot = reboot || std::strcmp(text, setclass::kReboot) == 0;
  };
  setclass::Run(action, platform);

  if (action == setclass::Action::kUsage) {
    FUZZ_CHECK(calls == 0, "the usage called the shell");
    FUZZ_CHECK(!reboot, "the usage asked for a reboot");
  } else {
    const bool needsPath = action == setclass::Action::kRegister;
    FUZZ_CHECK(reboot == (changed && (!needsPath || !path.empty())),
               "a reboot asked for the wrong outcome");
  }
  if (action == setclass::Action::kRegister) {
    // A class that replaces nothing is not left registered, where the shell lets it go.
    FUZZ_CHECK(replaced || !registered || (answers & 4) == 0, "a class left replacing nothing");
  }
  return 0;
}
