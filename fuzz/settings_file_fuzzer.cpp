// The settings file: whatever bytes it holds, the loaded record has zero-ended texts, a save
// writes exactly 546 bytes, and loading that file again gives the same record.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_machine.h"
#include "settings/library_files.h"
#include "settings/settings.h"

namespace {

const FuzzMachine& Machine() {
  static const FuzzMachine machine;
  return machine;
}

std::string ReadBack() {
  std::ifstream in(Machine().OnC("wplumars.cfg"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

LoadedSettings Load() {
  ResetSettingsForTest();
  SetClassFilePath("C:\\WPLUMARS.DLL");
  return LoadSettings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Machine().Write("wplumars.cfg", AsText(data, size));
  const LoadedSettings loaded = Load();
  FUZZ_CHECK(std::memchr(Settings.mailFile, '\0', SETTINGS_TEXT_SIZE) != nullptr,
             "the mail file text has no zero");
  FUZZ_CHECK(std::memchr(Settings.mailReader, '\0', SETTINGS_TEXT_SIZE) != nullptr,
             "the mail reader text has no zero");
  FUZZ_CHECK(loaded.clockWindowShown == ((Settings.flags.load() & (SHOW_CLOCK | WATCH_MAIL)) != 0),
             "the clock window does not follow the flags");

  FUZZ_CHECK(SaveSettings(), "the save failed");
  const std::string saved = ReadBack();
  FUZZ_CHECK(saved.size() == SETTINGS_FILE_SIZE, "a save did not write 546 bytes");
  FUZZ_CHECK(!std::filesystem::exists(Machine().OnC("wplumars.cfg.tmp")),
             "a temporary file was left");
  // What the save wrote is what a load reads: a second round gives the same bytes.
  Load();
  FUZZ_CHECK(SaveSettings(), "the second save failed");
  FUZZ_CHECK(ReadBack() == saved, "load and save do not keep the record");
  // The file as given, where it is whole and its texts end, is what the save wrote.
  if (size >= SETTINGS_FILE_SIZE && std::memchr(data + 34, '\0', SETTINGS_TEXT_SIZE) != nullptr &&
      std::memchr(data + 34 + SETTINGS_TEXT_SIZE, '\0', SETTINGS_TEXT_SIZE) != nullptr) {
    FUZZ_CHECK(std::memcmp(saved.data(), data, SETTINGS_FILE_SIZE) == 0,
               "a whole record did not come back byte for byte");
  }
  return 0;
}
