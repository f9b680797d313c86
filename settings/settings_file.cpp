// The settings file beside the class library: 546 bytes, the record's eleven fields back to back,
// integers little-endian. Its path comes from the library's files (settings/library_files.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "kernel/doscalls.h"
#include "settings/library_files.h"
#include "settings/settings.h"

namespace {

using Text = std::array<char, SETTINGS_TEXT_SIZE>;

// The record as it stands in the file, copied out of (or into) the shared record in one place.
struct SettingsImage {
  char signature[4] = {};
  ULONG version = 0;
  USHORT revision = 0;
  ULONG recordSize = 0;
  ULONG flags = 0;
  LONG mailDelayMinutes = 0;
  LONG mailLoopMinutes = 0;
  LONG mailSeenSize = 0;
  LONG mailSeenTime = 0;
  Text mailFile = {};
  Text mailReader = {};
};

constexpr char TEMPORARY_SUFFIX[] = ".tmp";
// The record takes 546 bytes; a file a hundred times larger is no settings file.
constexpr ULONG SETTINGS_FILE_LIMIT = 64 * 1024;

SettingsImage DefaultSettings() {
  SettingsImage image;
  std::memcpy(image.signature, "qxt", 4);
  image.version = 3;
  image.revision = 0;
  image.recordSize = 548;
  image.flags = DEFAULT_FLAGS;
  image.mailDelayMinutes = DEFAULT_MAIL_DELAY_MINUTES;
  image.mailLoopMinutes = DEFAULT_MAIL_LOOP_MINUTES;
  return image;
}

// The file's 32-bit size field holds a larger size as the largest it can: after a restart the
// unchanged mailbox still matches by its time, and a changed one counts as grown.
LONG FileSize(LLONG size) {
  return static_cast<LONG>(std::clamp<LLONG>(size, INT32_MIN, INT32_MAX));
}

SettingsImage CurrentSettings() {
  SettingsImage image;
  std::memcpy(image.signature, Settings.signature, sizeof image.signature);
  image.version = Settings.version;
  image.revision = Settings.revision;
  image.recordSize = Settings.recordSize;
  image.flags = Settings.flags.load(std::memory_order_relaxed);
  image.mailDelayMinutes = Settings.mailDelayMinutes.load(std::memory_order_relaxed);
  image.mailLoopMinutes = Settings.mailLoopMinutes.load(std::memory_order_relaxed);
  image.mailSeenSize = FileSize(Settings.mailSeenSize.load(std::memory_order_relaxed));
  image.mailSeenTime = Settings.mailSeenTime.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(SettingsTextLock);
  std::memcpy(image.mailFile.data(), Settings.mailFile, SETTINGS_TEXT_SIZE);
  std::memcpy(image.mailReader.data(), Settings.mailReader, SETTINGS_TEXT_SIZE);
  return image;
}

void ApplySettings(const SettingsImage& image) {
  std::memcpy(Settings.signature, image.signature, sizeof Settings.signature);
  Settings.version = image.version;
  Settings.revision = image.revision;
  Settings.recordSize = image.recordSize;
  Settings.flags.store(image.flags, std::memory_order_relaxed);
  Settings.mailDelayMinutes.store(image.mailDelayMinutes, std::memory_order_relaxed);
  Settings.mailLoopMinutes.store(image.mailLoopMinutes, std::memory_order_relaxed);
  Settings.mailSeenSize.store(image.mailSeenSize, std::memory_order_relaxed);
  Settings.mailSeenTime.store(image.mailSeenTime, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(SettingsTextLock);
  std::memcpy(Settings.mailFile, image.mailFile.data(), SETTINGS_TEXT_SIZE);
  std::memcpy(Settings.mailReader, image.mailReader.data(), SETTINGS_TEXT_SIZE);
}

// A text without its zero keeps its first 255 characters.
void TerminateText(Text* text) {
  if (std::memchr(text->data(), '\0', text->size()) == nullptr) text->back() = '\0';
}

// The file's bytes read field by field; a field that the file does not hold completely keeps
// its value, and so do all after it.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

  void Field(void* field, std::size_t size) {
    if (rest_.size() < size) {
      rest_ = {};
      return;
    }
    std::memcpy(field, rest_.data(), size);
    rest_.remove_prefix(size);
  }

  template <class Integer>
  void Read(Integer* value) {
    BYTE bytes[sizeof(Integer)];
    if (rest_.size() < sizeof bytes) {
      rest_ = {};
      return;
    }
    Field(bytes, sizeof bytes);
    using Unsigned = std::make_unsigned_t<Integer>;
    Unsigned result = 0;
    for (std::size_t i = 0; i < sizeof bytes; ++i) result |= Unsigned{bytes[i]} << (8 * i);
    *value = static_cast<Integer>(result);
  }

 private:
  std::string_view rest_;
};

bool WriteBytes(HFILE file, const void* bytes, ULONG size) {
  ULONG written = 0;
  return DosWrite(file, bytes, size, &written) == NO_ERROR && written == size;
}

template <class Integer>
bool WriteInteger(HFILE file, Integer value) {
  BYTE bytes[sizeof(Integer)];
  const auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<BYTE>(bits >> (8 * i));
  return WriteBytes(file, bytes, sizeof bytes);
}

bool WriteImage(HFILE file, const SettingsImage& image) {
  return WriteBytes(file, image.signature, sizeof image.signature) &&
         WriteInteger(file, image.version) && WriteInteger(file, image.revision) &&
         WriteInteger(file, image.recordSize) && WriteInteger(file, image.flags) &&
         WriteInteger(file, image.mailDelayMinutes) && WriteInteger(file, image.mailLoopMinutes) &&
         WriteInteger(file, image.mailSeenSize) && WriteInteger(file, image.mailSeenTime) &&
         WriteBytes(file, image.mailFile.data(), SETTINGS_TEXT_SIZE) &&
         WriteBytes(file, image.mailReader.data(), SETTINGS_TEXT_SIZE);
}

// The file that a save replaces: a symbolic link's target, so that the link stays a link and
// the temporary file is made beside the file it stands for. A file not there yet is its own
// target. Empty when the file is a link that must not be followed.
std::string SaveTarget(const std::string& settingsFile) {
  std::string target;
  return pmhost::QueryReplaceTarget(settingsFile.c_str(), &target) == NO_ERROR ? target : "";
}

enum class TemporarySave {
  saved,
  writeFailed,  // made but not written whole (a full disk): the old file must stay
  notMade,      // not made, or it could not take the file's place (a mount point of its own)
};

// The record goes to a temporary file beside the settings file, which replaces the old file
// only once every byte is written; a full disk or a crash never leaves a damaged file.
TemporarySave SaveThroughTemporaryFile(const std::string& target, const SettingsImage& image) {
  const std::string temporaryPath = target + TEMPORARY_SUFFIX;
  // One left by an interrupted save goes, and the new one is made afresh: a link put in its
  // place is removed, never written through. A folder of that name is not removed.
  DosDelete(temporaryPath.c_str());
  HFILE file;
  ULONG action = 0;
  if (DosOpen(temporaryPath.c_str(), &file, &action, 0, 0,
              OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    return TemporarySave::notMade;
  }
  const bool written = WriteImage(file, image);
  const bool closed = DosClose(file) == NO_ERROR;
  TemporarySave outcome = TemporarySave::writeFailed;
  if (written && closed) {
    if (DosMove(temporaryPath.c_str(), target.c_str()) == NO_ERROR) return TemporarySave::saved;
    outcome = TemporarySave::notMade;
  }
  DosDelete(temporaryPath.c_str());
  return outcome;
}

// For a folder where no new file can be made while the settings file itself is writable. The
// file is not truncated first: a record that is only partly written still leaves the rest.
bool RewriteInPlace(const std::string& target, const SettingsImage& image) {
  HFILE file;
  ULONG action = 0;
  if (DosOpen(target.c_str(), &file, &action, 0, 0,
              OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    return false;
  }
  const bool written = WriteImage(file, image);
  return DosClose(file) == NO_ERROR && written;
}

}  // namespace

LoadedSettings LoadSettings() {
  SettingsImage image;
  std::string bytes;
  if (CompanionFiles.settings.empty() ||
      pmhost::ReadSmallFile(CompanionFiles.settings.c_str(), SETTINGS_FILE_LIMIT, &bytes) !=
          NO_ERROR) {
    image = DefaultSettings();
  } else {
    // A short file sets the fields it holds; the others keep what the record held.
    image = CurrentSettings();
    FieldReader file(bytes);
    file.Field(image.signature, sizeof image.signature);
    file.Read(&image.version);
    file.Read(&image.revision);
    file.Read(&image.recordSize);
    file.Read(&image.flags);
    file.Read(&image.mailDelayMinutes);
    file.Read(&image.mailLoopMinutes);
    file.Read(&image.mailSeenSize);
    file.Read(&image.mailSeenTime);
    file.Field(image.mailFile.data(), SETTINGS_TEXT_SIZE);
    file.Field(image.mailReader.data(), SETTINGS_TEXT_SIZE);
    TerminateText(&image.mailFile);
    TerminateText(&image.mailReader);
  }
  ApplySettings(image);

  LoadedSettings loaded;
  loaded.mailStartDelay = static_cast<ULONG>(image.mailDelayMinutes) * MS_PER_MINUTE;
  loaded.clockWindowShown = (image.flags & (SHOW_CLOCK | WATCH_MAIL)) != 0;
  return loaded;
}

bool SaveSettings() {
  // Without a library path there is no file to write: a bare suffix would put a stray
  // temporary file into whatever directory is current.
  const std::string& settingsFile = CompanionFiles.settings;
  if (settingsFile.empty()) return false;
  const SettingsImage image = CurrentSettings();
  const std::string target = SaveTarget(settingsFile);
  if (target.empty()) {
    std::fprintf(stderr,
                 "wplumars: settings not saved: %s is a symbolic link in a folder that others "
                 "can write, so it is neither followed nor replaced\n",
                 settingsFile.c_str());
    return false;
  }
  bool saved = false;
  switch (SaveThroughTemporaryFile(target, image)) {
    case TemporarySave::saved:
      saved = true;
      break;
    case TemporarySave::writeFailed:
      // Rewriting the file in place on a full disk could leave it half written.
      break;
    case TemporarySave::notMade:
      saved = RewriteInPlace(target, image);
      break;
  }
  if (!saved) std::fprintf(stderr, "wplumars: settings not saved to %s\n", target.c_str());
  return saved;
}
